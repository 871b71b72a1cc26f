#pragma once
// Generated senders for the decoder: a text keyed as marks (positive ms) and
// gaps (negative ms) with a given fist: the length of every kind of mark and
// gap in units, a timing jitter, and a speed that may drift or jump along the
// text. Used by the decoder's tests and by the comparison bench.
//
// Jitter: every mark and gap lasts its nominal length times (1 + e), e drawn
// from a normal distribution with the given standard deviation, clipped to
// three of them; at least 1 ms.

#include "engine/MorseTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct SenderModel {
    double wpm = 20;
    double dotUnits = 1, dashUnits = 3, elementGapUnits = 1, characterGapUnits = 3, wordGapUnits = 7;
    double jitter = 0;   ///< standard deviation, a share of each length
    /// The speed as a multiple of `wpm` at the start and at the end of the
    /// text, changing linearly in between ...
    double speedAtStart = 1, speedAtEnd = 1;
    /// ... or, when `jumpAt` lies inside the text, `speedAtStart` before the
    /// character of that index and `speedAtEnd` from it on.
    size_t jumpAt = size_t(-1);
};

/// The keying of `text` (upper case, blanks between words) by `model`.
inline std::vector<int32_t> KeyText(const MorseTables& tables, const std::string& text, const SenderModel& model,
                                    uint32_t seed = 1)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, model.jitter > 0 ? model.jitter : 1.0);
    std::vector<int32_t> out;
    const double n = double(std::max<size_t>(1, text.size() - 1));
    for (size_t i = 0; i < text.size(); ++i) {
        double factor = model.speedAtStart + (model.speedAtEnd - model.speedAtStart) * double(i) / n;
        if (model.jumpAt < text.size())
            factor = i < model.jumpAt ? model.speedAtStart : model.speedAtEnd;
        const double unitMs = 1200.0 / (model.wpm * factor);
        auto length = [&](double units) {
            const double e = model.jitter > 0 ? std::clamp(noise(rng), -3 * model.jitter, 3 * model.jitter) : 0.0;
            return std::max<int32_t>(1, int32_t(std::lround(units * unitMs * (1 + e))));
        };
        const char c = text[i];
        if (c == ' ') {
            if (!out.empty())
                out.back() = -length(model.wordGapUnits);
            continue;
        }
        const MorsePattern& p = tables.pattern(uint8_t(c));
        if (p.view().empty())
            continue;
        for (char s : p.view()) {
            out.push_back(length(s == '-' ? model.dashUnits : model.dotUnits));
            out.push_back(-length(model.elementGapUnits));
        }
        out.back() = -length(model.characterGapUnits);
    }
    return out;
}

/// `groups` groups of five letters and digits, one blank between groups.
inline std::string RandomGroups(int groups, uint32_t seed)
{
    static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 rng(seed);
    std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
    std::string text;
    for (int g = 0; g < groups; ++g) {
        if (g)
            text += ' ';
        for (int i = 0; i < 5; ++i)
            text += kChars[pick(rng)];
    }
    return text;
}

/// The last row of the edit-distance table of `a` against `b`: entry j is
/// the fewest insertions, deletions and substitutions that turn `a` into the
/// first j characters of `b`.
inline std::vector<size_t> EditDistanceRow(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row;
}

/// The fewest insertions, deletions and substitutions that turn `a` into `b`.
inline size_t EditDistance(const std::string& a, const std::string& b)
{
    return EditDistanceRow(a, b).back();
}
