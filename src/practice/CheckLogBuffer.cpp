#include "practice/CheckLogBuffer.h"

#include "engine/MorseTable.h"
#include "platform/Cp1252.h"

#include <cstring>

namespace {
constexpr uint8_t kUnreadable = cp1252::kUnreadableSign;
}

void CheckLogBuffer::put(uint8_t byte)
{
    // The index never leaves the buffer: the rules below return it to 0 well
    // before the end, and a stray write beyond would start over as well.
    if (writeIndex_ >= kSize)
        writeIndex_ = 0;
    if (!unreadable_.empty())
        unreadable_.erase(writeIndex_);
    bytes_[writeIndex_] = byte;
    ++writeIndex_;
}

void CheckLogBuffer::wrapIfPastEnd()
{
    if (writeIndex_ > kWrapAbove)
        writeIndex_ = 0;
}

void CheckLogBuffer::recordKeyed(uint8_t code)
{
    if (IsProsignCharacter(code)) {
        for (char c : ProsignNotation(code))
            put(uint8_t(c));
        lineLength_ += 4;
    } else {
        put(code);
        lineLength_ += 1;
    }
    if (lineLength_ > kLineBreakAfter && code == ' ') {
        lineLength_ = 0;
        put('\r');
        put('\n');
    }
    wrapIfPastEnd();
}

void CheckLogBuffer::separateRun()
{
    if (writeIndex_ == 0)
        return;
    if (writeIndex_ > kSeparatorWrapAbove)
        writeIndex_ = 0;
    for (uint8_t b : {uint8_t('\r'), uint8_t('\n'), uint8_t('\r'), uint8_t('\n')})
        put(b);
    lineLength_ = 0;
}

void CheckLogBuffer::append(uint8_t byte)
{
    put(byte);
    wrapIfPastEnd();
}

void CheckLogBuffer::append(std::string_view bytes)
{
    for (char c : bytes)
        append(uint8_t(c));
}

void CheckLogBuffer::appendUnreadable(std::string_view keyedPattern)
{
    const uint16_t index = writeIndex_ >= kSize ? 0 : writeIndex_;
    append(kUnreadable);
    unreadable_[index] = std::string(keyedPattern);
}

std::vector<CheckLogBuffer::UnreadableMark> CheckLogBuffer::unreadableMarks() const
{
    // The shown text ends at the first 0 byte, and the lines that close it
    // for the check page may cover a mark of older text: only a "¿" that is
    // still there and shown keeps its pattern.
    const size_t shown = text().size();
    std::vector<UnreadableMark> marks;
    for (const auto& [index, pattern] : unreadable_)
        if (index < shown && bytes_[index] == kUnreadable)
            marks.push_back({index, pattern});
    return marks;
}

void CheckLogBuffer::closeShownText()
{
    if (writeIndex_ > 0 && writeIndex_ < kSeparatorWrapAbove && bytes_[writeIndex_ - 1] != '\n') {
        bytes_[writeIndex_] = '\r';
        bytes_[writeIndex_ + 1] = '\n';
        bytes_[writeIndex_ + 2] = '\r';
        bytes_[writeIndex_ + 3] = '\n';
    }
}

std::string CheckLogBuffer::text() const
{
    const void* zero = std::memchr(bytes_.data(), 0, bytes_.size());
    const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - bytes_.data()) : bytes_.size();
    return std::string(reinterpret_cast<const char*>(bytes_.data()), length);
}
