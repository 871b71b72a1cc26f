#pragma once
// The decoder of send mode: every processed key event ends one interval of
// the key, which is classed as short or long against an adaptive threshold;
// the dots and dashes build the pattern of the character being keyed, and a
// finished pattern becomes a character through the Morse table.
//
// The sender's unit and proportions are learned from every mark and every
// gap (RhythmTracker), so the decoder locks onto a sender of any speed within
// the first characters and follows a change of speed as it happens; the
// threshold is twice the unit. A character ends when the key goes down after
// a gap longer than the character boundary, or, while the key stays up, by
// the timeout of the sampling loop (a gap longer than twice the threshold).
//
// The marks and gaps of the character being keyed are kept as measured and
// classed again when it ends: what was learned from its later elements (the
// first characters of a sender, a sudden change of speed) then also decides
// its earlier ones, and a gap that turns out to have been a character gap
// parts it into two characters.

#include "engine/MorseTable.h"
#include "keying/RhythmTracker.h"
#include "platform/Cp1252.h"

#include <cstdint>
#include <string>
#include <vector>

/// Where the decoder's results go: the page "Geben" and the check log.
class DecoderDisplay {
public:
    virtual ~DecoderDisplay() = default;
    /// The big character panel: the last decoded character (Windows-1252).
    virtual void showCharacter(uint8_t code) = 0;
    /// The running text strip, redrawn with `line`.
    virtual void drawDecodedLine(const std::string& line) = 0;
    /// The keyed speed, in the unit shown (letters or words per minute).
    virtual void showSpeed(int32_t speed) = 0;
    /// One byte for the check log: a decoded character or a single space.
    virtual void logDecoded(uint8_t code) = 0;
    /// A character whose keyed pattern has no code: the check log gets its
    /// "¿" as from logDecoded(), and a display that keeps the pattern can
    /// show the learner what was keyed there.
    virtual void logUnreadable(const std::string& keyedPattern)
    {
        (void)keyedPattern;
        logDecoded(kUnreadableCode);
    }
    /// What a pattern without a code decodes to: "¿" in Windows-1252.
    static constexpr uint8_t kUnreadableCode = cp1252::kUnreadableSign;
};

class KeyDecoder {
public:
    /// The running text shows at most this many characters.
    static constexpr size_t kShownCharacters = 58;
    /// A keyed pattern longer than this is cut.
    static constexpr size_t kMaxPattern = 255;
    /// After this many decoded characters the running text stops being drawn.
    static constexpr int32_t kFreezeAfter = 200;

    explicit KeyDecoder(const MorseTables& tables) : tables_(tables) {}

    void setDisplay(DecoderDisplay* display) { display_ = display; }

    /// The start values of every period of send mode.
    void reset();

    /// One processed event: the interval of `intervalMs` that has just ended.
    /// `keyUp` is the key state now (so a mark has ended when it is set);
    /// `longGap` tells that the sampling loop's timeout made the pass.
    void pass(bool keyUp, int32_t intervalMs, bool longGap);

    /// The end of a character: class its elements, look up, show, log.
    void DecodeKeyedPattern();

    /// The character code a keyed pattern decodes to: 32 for an empty
    /// pattern; the lowest code whose table entry equals it; 255 when none
    /// does; then the remaps of the DOS umlauts, '!' and "no match" to what
    /// the page shows (Windows-1252).
    uint8_t codeFor(const std::string& pattern) const;

    /// The speed shown for the current threshold: 12000 div threshold in
    /// letters per minute, 2400 div threshold in words per minute.
    int32_t speedForThreshold() const;

    /// The rhythm learned so far.
    const RhythmTracker& rhythm() const { return rhythm_; }

    // Decoder state; times in milliseconds.
    /// Twice the unit: the dot / dash boundary of standard proportions.
    int16_t dashThreshold = 200;
    /// The '.' and '-' of the character being keyed, as classed so far.
    std::string keyedPattern;
    uint16_t lastDecoded = 32;
    std::string decodedLine;
    int32_t decodedCount = 0;
    bool stripFrozen = false;
    /// Speeds shown in words per minute.
    bool wpmMode = false;

private:
    /// Shows and logs one decoded code (a character, or 32 for a space);
    /// `pattern` is what was keyed for it.
    void output(uint8_t code, const std::string& pattern = {});
    void followRhythm();

    const MorseTables& tables_;
    DecoderDisplay* display_ = nullptr;
    RhythmTracker rhythm_;
    /// The character being keyed as measured: its marks, and the gaps
    /// between them (one fewer).
    std::vector<int32_t> marksMs_;
    std::vector<int32_t> gapsMs_;
    /// The key-up time so far of the gap in progress (timeout passes split it).
    int32_t gapSoFarMs_ = 0;
    /// A mark has been keyed since send mode started.
    bool keyed_ = false;
};
