#include "keying/KeyDecoder.h"

#include <algorithm>

void KeyDecoder::reset()
{
    dashThreshold = 200;
    unitSum = 100;   // a prior of one unit of 100 ms: 60 letters per minute
    unitCount = 1;
    keyedPattern.clear();
    lastDecoded = 32;
    decodedLine.clear();
    decodedCount = 0;
    stripFrozen = false;
}

void KeyDecoder::pass(bool keyUp, int32_t intervalMs, bool longGap)
{
    if (intervalMs <= dashThreshold) {
        if (longGap)
            return;
        // A short mark is a dot; a short gap, like a dot, counts as one unit.
        if (keyUp && keyedPattern.size() < kMaxPattern)
            keyedPattern += '.';
        unitSum += intervalMs;
        unitCount = int16_t(unitCount + 1);
        return;
    }
    if (keyUp && !longGap) {
        if (keyedPattern.size() < kMaxPattern)
            keyedPattern += '-';
        unitSum += intervalMs / 3;
        unitCount = int16_t(unitCount + 1);
        return;
    }
    DecodeKeyedPattern(longGap);
}

uint8_t KeyDecoder::codeFor(const std::string& pattern) const
{
    if (pattern.empty())
        return 32;
    uint8_t code = tables_.findCode(pattern);
    if (code == 0)
        code = 255;
    // The lowest code wins, so letters come out in upper case and umlauts in
    // their DOS codes; the page shows Windows-1252.
    switch (code) {
    case 33: return 46;     // "!" and "." share .-.-.-
    case 132: return 196;   // ä (DOS) -> Ä
    case 148: return 214;   // ö (DOS) -> Ö
    case 129: return 220;   // ü (DOS) -> Ü
    case 255: return 191;   // no match -> ¿
    default: return code;
    }
}

int32_t KeyDecoder::speedForThreshold() const
{
    return (wpmMode ? 2400 : 12000) / dashThreshold;
}

void KeyDecoder::DecodeKeyedPattern(bool longGap)
{
    const uint8_t code = codeFor(keyedPattern);
    // An empty pattern after a space changes nothing that is shown: the
    // timeouts of a long pause end here every 4 units.
    const bool lineChanges = code != 32 || lastDecoded > 32;
    if (code != 32) {
        decodedLine += char(code);
        if (display_) {
            display_->showCharacter(code);
            display_->logDecoded(code);
        }
    } else if (lastDecoded > 32) {
        // At most one space follows a character, however long the pause.
        decodedLine += ' ';
        if (display_)
            display_->logDecoded(' ');
    }
    lastDecoded = code;
    if (decodedLine.size() > kShownCharacters)
        decodedLine.erase(0, decodedLine.size() - kShownCharacters);
    if (!stripFrozen && display_ && lineChanges)
        display_->drawDecodedLine(decodedLine);
    if (code != 32 && ++decodedCount > kFreezeAfter) {
        decodedCount = 0;
        stripFrozen = true;
    }
    keyedPattern.clear();
    if (longGap)
        return;   // a timeout: the sums are carried into the next update
    if (unitCount > 0) {
        // Computed wide and kept within the 16 bits of the threshold.
        const int32_t threshold = (2 * unitSum) / unitCount;
        dashThreshold = int16_t(std::clamp<int32_t>(threshold, INT16_MIN, INT16_MAX));
    }
    if (dashThreshold > 0 && display_)
        display_->showSpeed(speedForThreshold());
    unitSum = 0;
    unitCount = 0;
}
