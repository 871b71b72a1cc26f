#pragma once
// Keyed intervals as text, and their decoding by send mode in virtual time
// (quillbox-cli decode, and tests that key a run without a window).
//
// The text has one interval a line: a positive number of milliseconds is a
// mark (key down), a negative one a gap (key up); '#' starts a comment, and
// blank lines are ignored.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct ParsedIntervals {
    std::vector<int32_t> intervals;   ///< marks positive, gaps negative
    std::string error;                ///< "line N: ..." when the text is bad
};

/// Reads the intervals. Refused: a line that is not a whole number, zero,
/// a number beyond an hour, and a mark right after a mark.
ParsedIntervals ParseKeyIntervals(std::istream& in);

struct DecodedIntervals {
    std::string text;          ///< everything decoded, Windows-1252, as the check log gets it
    int16_t thresholdMs = 0;   ///< the decoder's threshold at the end
    int32_t speedBpm = 0;      ///< 12000 div threshold
    int32_t speedWpm = 0;      ///< 2400 div threshold
};

/// Keys the intervals into send mode on a virtual clock: the first mark
/// starts at once, gaps before it are not counted (send mode only starts
/// counting at the first key-down). After the last interval the key stays up
/// until the pause has ended the last character.
DecodedIntervals DecodeKeyIntervals(const std::vector<int32_t>& intervals);
