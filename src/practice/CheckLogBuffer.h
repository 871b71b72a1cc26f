#pragma once
// The check log: everything keyed in practice runs and decoded in send mode
// since program start, as the check page shows, prints and saves it.
//
// 16384 bytes, all 0 at program start and never cleared. Text is written at
// a write index that returns to 0 once it passes 16380, so the oldest text is
// overwritten in place; the shown text is everything up to the first 0 byte
// (or all of the buffer when it holds none).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CheckLogBuffer {
public:
    static constexpr int kSize = 16384;
    /// The write index returns to 0 once it is above this.
    static constexpr int kWrapAbove = 16380;
    /// The run separator is written from 0 when the index is above this.
    static constexpr int kSeparatorWrapAbove = 16377;
    /// A line that holds more characters than this ends at the next space.
    static constexpr int32_t kLineBreakAfter = 800;

    /// Records one keyed character of a practice run: the five prosign
    /// characters as "[KA]", "[AR]", "[SK]", "[AS]", "[VE]", every other
    /// character as itself; a CR LF follows the first space once the line
    /// holds more than 800 characters.
    void recordKeyed(uint8_t code);

    /// Separates a run from the one before: CR LF CR LF unless the buffer is
    /// still empty (write index 0); the line count restarts.
    void separateRun();

    /// Appends bytes as they are (send mode: its template, decoded characters
    /// and spaces), with the same return to the start as the practice runs.
    void append(std::string_view bytes);
    void append(uint8_t byte);

    /// Appends the "¿" of a character decoded in send mode whose keyed
    /// pattern has no code, and remembers the pattern beside the text, so
    /// that the check page can show what was keyed there. The text itself
    /// holds the "¿" alone, as it is shown, printed and saved.
    void appendUnreadable(std::string_view keyedPattern);

    /// A "¿" of the shown text and the pattern keyed for it.
    struct UnreadableMark {
        size_t index;   ///< its byte in text()
        std::string keyedPattern;
    };
    /// The remembered patterns of the "¿" still in text(), in text order.
    /// A mark goes once its byte is overwritten.
    std::vector<UnreadableMark> unreadableMarks() const;

    /// What the check page does before it copies the text: unless the buffer
    /// is empty or nearly full, or the text already ends with a line feed,
    /// CR LF CR LF is stored at the write index without moving it, so the shown
    /// text ends with a complete line and a blank line. The next recorded
    /// character overwrites them.
    void closeShownText();

    /// The text as the check page shows it: up to the first 0 byte.
    std::string text() const;

    /// closeShownText(), then text(): what entering the check page shows.
    std::string textForCheckPage()
    {
        closeShownText();
        return text();
    }

    uint16_t writeIndex() const { return writeIndex_; }
    int32_t lineLength() const { return lineLength_; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

private:
    /// One byte at the write index; the index and the line length advance.
    void put(uint8_t byte);
    void wrapIfPastEnd();

    std::array<uint8_t, kSize> bytes_{};
    /// The keyed patterns of the logged "¿", by their byte.
    std::map<uint16_t, std::string> unreadable_;
    uint16_t writeIndex_ = 0;
    int32_t lineLength_ = 0;
};
