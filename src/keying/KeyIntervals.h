#pragma once
// Keyed intervals as text, and their decoding by send mode in virtual time
// (quillbox-cli decode, and tests that key a run without a window).
//
// The text has one interval a line: a positive number of milliseconds is a
// mark (key down), a negative one a gap (key up), fractions rounded to the
// millisecond; '#' starts a comment, and blank lines are ignored.
//
// Both go one interval at a time: the text is read line by line and each
// mark is keyed as it arrives, so the clock holds only the next key edges
// and memory stays small however long the input.

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Reads intervals one line at a time. Refused: a line that is not a
/// number, zero (after rounding), a number beyond an hour, a mark right
/// after a mark, and a line longer than kMaxLineBytes (a device that never
/// ends a line).
class KeyIntervalReader {
public:
    static constexpr size_t kMaxLineBytes = 4096;

    explicit KeyIntervalReader(std::istream& in) : in_(in) {}

    /// The next interval (marks positive, gaps negative); nothing at the end
    /// of the text or at the first bad line (then error() says which).
    std::optional<int32_t> next();
    /// "line N: ..." once a line was bad, or the system's reason when the
    /// input could not be read.
    const std::string& error() const { return error_; }
    /// The input could not be read (error() has the reason).
    bool readFailed() const { return readFailed_; }

private:
    std::istream& in_;
    std::string line_;
    std::string error_;
    int number_ = 0;
    bool lastWasMark_ = false;
    bool readFailed_ = false;
};

struct ParsedIntervals {
    std::vector<int32_t> intervals;   ///< marks positive, gaps negative
    std::string error;                ///< "line N: ..." when the text is bad
};

/// Reads all the intervals (see KeyIntervalReader).
ParsedIntervals ParseKeyIntervals(std::istream& in);

struct DecodedIntervals {
    std::string text;          ///< everything decoded, Windows-1252, as the check log gets it
    int16_t thresholdMs = 0;   ///< the decoder's threshold at the end
    int32_t speedBpm = 0;      ///< 12000 div threshold
    int32_t speedWpm = 0;      ///< 2400 div threshold
};

/// Keys intervals into send mode on a virtual clock, one at a time: the
/// first mark starts at once, gaps before it are not counted (send mode only
/// starts counting at the first key-down). Each mark is keyed when it is
/// added, so the clock never holds more than the edges of one mark besides
/// send mode's own wake-up.
class KeyIntervalDecoder {
public:
    KeyIntervalDecoder();
    ~KeyIntervalDecoder();
    KeyIntervalDecoder(const KeyIntervalDecoder&) = delete;
    KeyIntervalDecoder& operator=(const KeyIntervalDecoder&) = delete;

    /// One interval: a gap moves the next key-down on; a mark is keyed and
    /// decoded up to its key-up.
    void add(int32_t intervalMs);
    /// After the last interval the key stays up until the pause has ended
    /// the last character; then the result. Call once.
    DecodedIntervals finish();

    /// What has been decoded so far.
    const std::string& decodedSoFar() const;
    /// Events the virtual clock holds right now.
    size_t scheduledEvents() const;

private:
    struct Keying;
    std::unique_ptr<Keying> k_;
};

/// All the intervals through a KeyIntervalDecoder.
DecodedIntervals DecodeKeyIntervals(const std::vector<int32_t>& intervals);
