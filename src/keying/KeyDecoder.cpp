#include "keying/KeyDecoder.h"

#include <algorithm>
#include <cmath>

void KeyDecoder::reset()
{
    rhythm_.reset();
    followRhythm();   // 200: the prior's unit of 100 ms, 60 letters per minute
    keyedPattern.clear();
    marksMs_.clear();
    gapsMs_.clear();
    gapSoFarMs_ = 0;
    keyed_ = false;
    lastDecoded = 32;
    decodedLine.clear();
    decodedCount = 0;
    stripFrozen = false;
}

void KeyDecoder::followRhythm()
{
    const long threshold = std::lround(2 * rhythm_.unitMs());
    dashThreshold = int16_t(std::clamp<long>(threshold, 1, INT16_MAX));
}

void KeyDecoder::pass(bool keyUp, int32_t intervalMs, bool longGap)
{
    if (longGap) {
        // The key has stayed up past the timeout: the character is over,
        // and once the pause is longer than a word gap, so is the word.
        gapSoFarMs_ += intervalMs;
        if (!marksMs_.empty() || gapSoFarMs_ > rhythm_.wordBoundaryMs())
            DecodeKeyedPattern();
        return;
    }
    if (keyUp) {
        // A mark has ended.
        keyed_ = true;
        gapSoFarMs_ = 0;
        const MarkKind kind = rhythm_.observeMark(intervalMs);
        if (marksMs_.size() < kMaxPattern) {
            marksMs_.push_back(intervalMs);
            keyedPattern += kind == MarkKind::Dash ? '-' : '.';
        }
        followRhythm();
        return;
    }
    // A gap has ended with the key going down.
    const int32_t gapMs = gapSoFarMs_ + intervalMs;
    gapSoFarMs_ = 0;
    if (!keyed_)
        return;   // the first key-down: nothing was keyed before it
    const GapKind kind = rhythm_.observeGap(gapMs);
    followRhythm();
    if (kind == GapKind::Element && !marksMs_.empty()) {
        if (marksMs_.size() < kMaxPattern)
            gapsMs_.push_back(gapMs);
        return;
    }
    if (!marksMs_.empty())
        DecodeKeyedPattern();
    if (kind == GapKind::Word)
        DecodeKeyedPattern();   // the empty pattern: the word space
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
    case 255: return DecoderDisplay::kUnreadableCode;   // no match -> ¿
    default: return code;
    }
}

int32_t KeyDecoder::speedForThreshold() const
{
    return (wpmMode ? 2400 : 12000) / dashThreshold;
}

void KeyDecoder::output(uint8_t code, const std::string& pattern)
{
    // An empty pattern after a space changes nothing that is shown: the
    // timeouts of a long pause end here again and again.
    const bool lineChanges = code != 32 || lastDecoded > 32;
    if (code != 32) {
        decodedLine += char(code);
        if (display_) {
            display_->showCharacter(code);
            if (code == DecoderDisplay::kUnreadableCode && tables_.findCode(pattern) == 0)
                display_->logUnreadable(pattern);
            else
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
}

void KeyDecoder::DecodeKeyedPattern()
{
    if (marksMs_.empty()) {
        output(codeFor(""));
        return;
    }
    // Classed again with all that is known now; a gap that has turned out
    // to be a character or word gap parts the pattern.
    std::string pattern;
    for (size_t i = 0; i < marksMs_.size(); ++i) {
        pattern += rhythm_.classifyMark(marksMs_[i]) == MarkKind::Dash ? '-' : '.';
        if (i >= gapsMs_.size())
            continue;
        const GapKind gap = rhythm_.classifyGap(gapsMs_[i]);
        if (gap == GapKind::Element)
            continue;
        output(codeFor(pattern), pattern);
        pattern.clear();
        if (gap == GapKind::Word)
            output(32);
    }
    output(codeFor(pattern), pattern);
    marksMs_.clear();
    gapsMs_.clear();
    keyedPattern.clear();
    if (dashThreshold > 0 && display_)
        display_->showSpeed(speedForThreshold());
}
