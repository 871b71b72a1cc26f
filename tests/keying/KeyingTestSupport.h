#pragma once
// A straight key driven by a list of intervals, for the tests of the
// sampling loop and the decoder: marks and gaps in milliseconds become key
// edges at exact times, and the loop counts its ticks from their time stamps.

#include "engine/MorseTable.h"
#include "keying/KeyDecoder.h"
#include "keying/KeyedRun.h"
#include "keying/SamplingLoop.h"

#include <cstdint>
#include <string>
#include <vector>

/// Everything the decoder shows and logs, in order.
struct RecordingDisplay : DecoderDisplay {
    void showCharacter(uint8_t code) override { characters += char(code); }
    void drawDecodedLine(const std::string& line) override { lines.push_back(line); }
    void showSpeed(int32_t speed) override
    {
        speeds.push_back(speed);
        logSizeAtSpeed.push_back(log.size());
    }
    void logDecoded(uint8_t code) override { log += char(code); }

    std::string characters;
    std::vector<std::string> lines;
    std::vector<int32_t> speeds;
    std::vector<size_t> logSizeAtSpeed;   ///< how much had been logged when each speed was shown
    std::string log;
};

/// The sound and the window as the loop sees them: counted, not played.
struct CountingHooks : SamplingHooks {
    void ToneOn() override { toneOn = true; ++toneOnCalls; }
    void ToneOff() override { toneOn = false; }
    void startTicks(TimeMs) override { ++tickStarts; }
    void liveStep() override { ++liveSteps; }
    void recordingFull() override { ++fullNotes; }

    bool toneOn = false;
    int toneOnCalls = 0;
    int tickStarts = 0;
    long liveSteps = 0;
    int fullNotes = 0;
};

/// A decoder and a sampling loop, keyed by intervals: a positive number is a
/// mark of that many milliseconds, a negative one a gap.
class TestKey {
public:
    explicit TestKey(TimeMs startMs = 1000) : nowMs(startMs)
    {
        decoder.setDisplay(&display);
        decoder.reset();
        loop.arm(false);
    }

    /// Keys the intervals from the current time on. A mark starts with a
    /// key-down and ends with a key-up; a gap leaves the key up.
    void key(const std::vector<int32_t>& intervals)
    {
        for (int32_t d : intervals) {
            if (d > 0) {
                loop.keyEdge(true, nowMs);
                nowMs += d;
                loop.keyEdge(false, nowMs);
            } else {
                nowMs += -d;
                loop.tick(nowMs);
            }
        }
    }
    /// A key-down now, to end the gap before it (the next mark follows).
    void down()
    {
        loop.keyEdge(true, nowMs);
        downPending = true;
    }
    /// Finishes a mark begun with down().
    void upAfter(int32_t markMs)
    {
        nowMs += markMs;
        loop.keyEdge(false, nowMs);
        downPending = false;
    }
    /// Lets `ms` pass with the key as it is.
    void wait(int32_t ms)
    {
        nowMs += ms;
        loop.tick(nowMs);
    }
    /// The end button, then the loop's last pass with the key up.
    void end()
    {
        loop.requestEnd();
        loop.finishPass(false);
    }

    MorseTables tables;
    KeyedRun run;
    KeyDecoder decoder{tables};
    CountingHooks hooks;
    SamplingLoop loop{run, decoder, hooks};
    RecordingDisplay display;
    TimeMs nowMs;
    bool downPending = false;
};

/// The marks and gaps of `text` at `unitMs` with standard timing: dot 1,
/// dash 3, element gap 1, character gap 3, word gap 7 units. Characters
/// without a code are skipped.
inline std::vector<int32_t> StandardKeying(const MorseTables& tables, const std::string& text, int32_t unitMs)
{
    std::vector<int32_t> out;
    for (char c : text) {
        if (c == ' ') {
            if (!out.empty())
                out.back() = -7 * unitMs;
            continue;
        }
        const MorsePattern& p = tables.pattern(uint8_t(c));
        for (char s : p.view()) {
            out.push_back(s == '-' ? 3 * unitMs : unitMs);
            out.push_back(-unitMs);
        }
        if (!out.empty())
            out.back() = -3 * unitMs;
    }
    return out;
}
