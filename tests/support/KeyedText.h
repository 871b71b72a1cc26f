#pragma once
// Reads keyed Morse back from the speaker edges of a recording: the tones as
// dots and dashes, the silences as element, character and word gaps, and the
// characters through the Morse table. For tests of whole runs at a known
// unit (no jitter: the engine keys exact milliseconds).

#include "engine/MorseTable.h"
#include "support/RecordingBus.h"

#include <algorithm>
#include <string>
#include <vector>

struct KeyedText {
    /// The characters, a blank for each word gap.
    std::string text;
    /// The silence before each character's first tone, in ms (first: 0).
    std::vector<TimeMs> gapBeforeMs;
};

/// Decodes edges keyed with `unitMs` dots: a tone under 2 units is a dot,
/// longer a dash; a silence under 2 units separates elements, under 6
/// characters, and longer ones are word gaps, one blank per 7 units (rounded).
/// The read-back of rendered audio is a few milliseconds off; these bounds
/// leave room for that.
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
                if (gap >= 6 * unitMs) {
                    const TimeMs blanks = std::max<TimeMs>(1, (2 * gap + 7 * unitMs) / (14 * unitMs));
                    out.text.append(size_t(blanks), ' ');
                }
            }
        } else {
            out.gapBeforeMs.push_back(0);
        }
        const TimeMs d = off.timeMs - on.timeMs;
        symbols += d < 2 * unitMs ? '.' : '-';
        lastOff = off.timeMs;
    }
    flush();
    return out;
}
