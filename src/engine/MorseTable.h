#pragma once
// The Morse code of every character code, and how much each sent character
// counts in the speed statistics.
//
// Text reaches the key byte by byte, without case folding or code-page
// conversion: upper and lower case have their own (equal) entries, and the
// umlauts and ß are present both at their Windows-1252 and their DOS codes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// The elements of one character: '.' dot, '-' dash, '+' a character gap inside
/// the pattern (ß is keyed as S S), ' ' a word space. At most 8 symbols; an
/// empty pattern means the character has no Morse code.
struct MorsePattern {
    static constexpr int kMaxSymbols = 8;

    uint8_t length = 0;
    std::array<char, kMaxSymbols> symbols{};

    MorsePattern() = default;
    /// Builds a pattern from its symbols; anything beyond 8 symbols is cut.
    explicit MorsePattern(std::string_view text);

    std::string_view view() const { return {symbols.data(), length}; }
    bool empty() const { return length == 0; }
    /// Symbol at 1-based position `index` (the sequencer counts from 1).
    char at(int index) const { return symbols[size_t(index - 1)]; }
    bool operator==(const MorsePattern& other) const { return view() == other.view(); }
};

/// The two per-character tables. One instance lives in the engine for the
/// whole program run; only ApplyUmlautSetting changes it after construction.
class MorseTables {
public:
    /// Fills both tables with their initial contents (umlauts as their own codes).
    MorseTables();

    /// `MorseTable` entry of a character code.
    const MorsePattern& pattern(uint8_t code) const { return MorseTable[code]; }
    /// `CharWeightTable` entry: how many characters the code counts as (0, 1 or 2).
    int16_t weight(uint8_t code) const { return CharWeightTable[code]; }

    /// Rewrites the twelve umlaut entries: their own codes with weight 1 when
    /// `umlautsTicked`, else the two-letter forms AE, OE, UE with weight 2.
    void ApplyUmlautSetting(bool umlautsTicked);

    /// Reverse look-up for the keying decoder: the first code from 32 upwards
    /// whose pattern equals `keyed`; 0 when there is none.
    uint8_t findCode(std::string_view keyed) const;

    std::array<MorsePattern, 256> MorseTable;
    std::array<int16_t, 256> CharWeightTable{};
};

/// How a sent character is shown to the user: the five prosign characters in
/// their bracketed form ("[KA]", "[AR]", "[SK]", "[VE]", "[AS]"), every other
/// character as itself.
std::string ProsignNotation(uint8_t code);

/// True for the five prosign characters '>', '+', '*', '%', '@'.
bool IsProsignCharacter(uint8_t code);
