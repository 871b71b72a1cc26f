#pragma once
// Reads keyed Morse back from the speaker edges of a recording: the tones as
// dots and dashes, the silences as element, character and word gaps, and the
// characters through the Morse table. For tests of whole runs at a known
// unit (no jitter: the engine keys exact milliseconds).

#include "engine/MorseTable.h"
#include "support/RecordingBus.h"

#include <string>
#include <vector>

struct KeyedText {
    /// The characters, a blank for each word gap.
    std::string text;
    /// The silence before each character's first tone, in ms (first: 0).
    std::vector<TimeMs> gapBeforeMs;
};

/// Decodes edges keyed with `unitMs` dots (dashes 3 units, character gaps
/// 3 units, word gaps 7 or more: one blank per 7 units of silence). A tone
/// that is neither dot nor dash is written as '?'.
inline KeyedText DecodeKeyedText(const std::vector<SpeakerEdge>& edges, TimeMs unitMs, const MorseTables& tables)
{
    KeyedText out;
    std::string symbols;
    auto flush = [&] {
        if (symbols.empty())
            return;
        const uint8_t code = tables.findCode(symbols);
        out.text += code ? char(code) : '?';
        symbols.clear();
    };
    TimeMs lastOff = -1;
    for (size_t i = 0; i + 1 < edges.size(); i += 2) {
        const SpeakerEdge& on = edges[i];
        const SpeakerEdge& off = edges[i + 1];
        if (lastOff >= 0) {
            const TimeMs gap = on.timeMs - lastOff;
            if (gap >= 2 * unitMs) {
                flush();
                out.gapBeforeMs.push_back(gap);
                for (TimeMs g = gap; g >= 7 * unitMs; g -= 7 * unitMs)
                    out.text += ' ';
            }
        } else {
            out.gapBeforeMs.push_back(0);
        }
        const TimeMs d = off.timeMs - on.timeMs;
        symbols += d == unitMs ? '.' : d == 3 * unitMs ? '-' : '?';
        lastOff = off.timeMs;
    }
    flush();
    return out;
}
