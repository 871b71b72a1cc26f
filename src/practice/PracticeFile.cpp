/*
 * Settles the encoding of a file or pipe in a first pass, then serves its text byte by byte as
 * Windows-1252. open() sets fromPipe_ and utf8_ and rewinds the device, so the second pass starts
 * at the first byte. From then on next() hands out buffer_ and calls refill() when it is used up;
 * refill() reads a block through device() and converts it when utf8_ is set.
 */
#include "practice/PracticeFile.h"

#include "platform/BoundedRead.h"
#include "platform/Cp1252.h"
#include "platform/FileKind.h"

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

/// How many bytes at the end of `bytes` begin a UTF-8 character that the
/// block does not complete.
size_t incompleteTail(const std::string& bytes)
{
    const size_t n = bytes.size();
    // Looks back for the lead byte of the last character and compares the length it announces with
    // the bytes present. A block ending in E2 82 gives need 3 at back 2, so 2 bytes are held over;
    // with E2 82 AC at the end, need equals back and nothing is.
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        const uint8_t b = uint8_t(bytes[n - back]);
        if ((b & 0xC0) == 0x80)
            continue;   // a continuation byte: look further back
        size_t need = 1;
        if ((b & 0xE0) == 0xC0)
            need = 2;
        else if ((b & 0xF0) == 0xE0)
            need = 3;
        else if ((b & 0xF8) == 0xF0)
            need = 4;
        return need > back ? back : 0;
    }
    return 0;
}

} // namespace

QIODevice& PracticeFile::device()
{
    if (fromPipe_)
        return piped_;
    return file_;
}

std::unique_ptr<PracticeFile> PracticeFile::open(const QString& path, OpenFailure* why)
{
    auto refuse = [why](OpenFailure failure) {
        if (why)
            *why = failure;
        return nullptr;
    };
    if (why)
        *why = OpenFailure::None;
    std::unique_ptr<PracticeFile> f(new PracticeFile);
    switch (fileKindOf(QFile::encodeName(path).toStdString())) {
    case FileKind::Regular:
        f->file_.setFileName(path);
        if (!f->file_.open(QIODevice::ReadOnly))
            return refuse(OpenFailure::CannotRead);
        break;
    case FileKind::Pipe: {
        const BoundedRead read = readAtMost(path, kMaxPipeBytes);
        if (read.outcome == BoundedRead::Outcome::TooLarge)
            return refuse(OpenFailure::PipeTooLarge);
        if (!read.ok())
            return refuse(OpenFailure::CannotRead);
        f->fromPipe_ = true;
        f->piped_.setData(read.bytes);
        f->piped_.open(QIODevice::ReadOnly);
        break;
    }
    case FileKind::Missing:
        return refuse(OpenFailure::CannotRead);
    case FileKind::Device:
    case FileKind::Directory:
    case FileKind::Other:
        return refuse(OpenFailure::NotAFileOrPipe);
    }
    // One pass over the whole file decides the encoding.
    QIODevice& in = f->device();
    bool valid = true;
    std::string carry;
    for (;;) {
        const QByteArray block = in.read(kBlockBytes);
        // A null block alone may just be the end, so the file's error state decides. A pipe's
        // bytes are already in memory and need no such check.
        if (block.isNull() && !f->fromPipe_ && f->file_.error() != QFileDevice::NoError)
            return refuse(OpenFailure::CannotRead);
        if (block.isEmpty())
            break;
        carry.append(block.constData(), size_t(block.size()));
        const size_t tail = incompleteTail(carry);
        if (!cp1252::isValidUtf8(QByteArrayView(carry.data(), qsizetype(carry.size() - tail)))) {
            valid = false;
            break;
        }
        carry.erase(0, carry.size() - tail);
    }
    // Bytes left in carry mean that the text stops inside a character, so it is read as
    // Windows-1252. An empty text counts as UTF-8.
    f->utf8_ = valid && carry.empty();
    if (!in.seek(0))
        return refuse(OpenFailure::CannotRead);
    return f;
}

bool PracticeFile::refill()
{
    buffer_.clear();
    position_ = 0;
    // A block can yield no bytes at all, for instance when none of its characters exists in
    // Windows-1252, so reading goes on until there is something to hand out or the text ends.
    while (buffer_.empty()) {
        if (atEnd_)
            return false;
        const QByteArray block = device().read(kBlockBytes);
        const bool readError = !fromPipe_ && file_.error() != QFileDevice::NoError;
        if (block.isNull() || (block.isEmpty() && readError)) {
            // A null block before the device's end counts as a failure even when the file reports
            // no error.
            if (readError || !device().atEnd())
                failed_ = true;
            atEnd_ = true;
            return false;
        }
        if (block.isEmpty()) {
            atEnd_ = true;
            return false;
        }
        if (!utf8_) {
            buffer_.assign(block.constData(), size_t(block.size()));
            continue;
        }
        pending_.append(block.constData(), size_t(block.size()));
        const size_t tail = incompleteTail(pending_);
        std::string complete = pending_.substr(0, pending_.size() - tail);
        pending_.erase(0, pending_.size() - tail);
        QString text = QString::fromUtf8(complete.data(), qsizetype(complete.size()));
        if (first_ && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        first_ = false;
        buffer_ = cp1252::encodeToString(text);
    }
    return true;
}

int PracticeFile::next()
{
    if (pendingLf_) {
        pendingLf_ = false;
        lastByte_ = '\n';
        return '\n';
    }
    if (position_ >= buffer_.size() && !refill())
        return -1;
    const char c = buffer_[position_++];
    // lastByte_ outlives a refill, so a CR LF pair split between two blocks is still recognised
    // and passes unchanged. For "a\n\nb" the result is a, CR, LF, CR, LF, b: handing out the held
    // LF sets lastByte_ to '\n', so the second line feed gets its own CR.
    if (c == '\n' && lastByte_ != '\r') {
        pendingLf_ = true;
        lastByte_ = '\r';
        return '\r';
    }
    lastByte_ = c;
    // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would look like the -1 of
    // the end.
    return uint8_t(c);
}
