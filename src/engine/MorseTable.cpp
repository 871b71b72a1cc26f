#include "engine/MorseTable.h"

#include <algorithm>

MorsePattern::MorsePattern(std::string_view text)
{
    length = uint8_t(std::min<size_t>(text.size(), kMaxSymbols));
    std::copy_n(text.begin(), length, symbols.begin());
}

namespace {

struct Entry {
    uint8_t code;
    const char* pattern;
    int16_t weight;
};

// Every non-empty entry at start-up. Letters follow as a pair of rows below.
// Reproduced as they are: "!" shares the full stop's code; ( < [ { share one
// code, ) ] } another, / \ | another, = _ and ' ` one each; & keys as E S and
// ß as S S; # and ~ are the error sign and count nothing; % (VE) counts 1.
constexpr Entry kInitialEntries[] = {
    {0x13, " ", 0},        // control code 19: a word space, like the blank
    {0x20, " ", 0},
    {0x21, ".-.-.-", 2},   // !
    {0x22, ".-..-.", 2},   // "
    {0x23, "........", 0}, // #
    {0x24, "...-..-", 2},  // $
    {0x25, "...-.", 1},    // % VE
    {0x26, ".+...", 2},    // &
    {0x27, ".----.", 2},   // '
    {0x28, "-.--.", 2},    // (
    {0x29, "-.--.-", 2},   // )
    {0x2A, "...-.-", 2},   // * SK
    {0x2B, ".-.-.", 2},    // + AR
    {0x2C, "--..--", 2},   // ,
    {0x2D, "-....-", 2},   // -
    {0x2E, ".-.-.-", 2},   // .
    {0x2F, "-..-.", 2},    // /
    {0x30, "-----", 2},    // 0
    {0x31, ".----", 2},    // 1
    {0x32, "..---", 2},    // 2
    {0x33, "...--", 2},    // 3
    {0x34, "....-", 2},    // 4
    {0x35, ".....", 2},    // 5
    {0x36, "-....", 2},    // 6
    {0x37, "--...", 2},    // 7
    {0x38, "---..", 2},    // 8
    {0x39, "----.", 2},    // 9
    {0x3A, "---...", 2},   // :
    {0x3B, "-.-.-.", 2},   // ;
    {0x3C, "-.--.", 2},    // <
    {0x3D, "-...-", 2},    // =
    {0x3E, "-.-.-", 2},    // > KA
    {0x3F, "..--..", 2},   // ?
    {0x40, ".-...", 2},    // @ AS
    {0x5B, "-.--.", 2},    // [
    {0x5C, "-..-.", 2},    // backslash
    {0x5D, "-.--.-", 2},   // ]
    {0x5F, "-...-", 2},    // _
    {0x60, ".----.", 2},   // grave accent
    {0x7B, "-.--.", 2},    // {
    {0x7C, "-..-.", 2},    // |
    {0x7D, "-.--.-", 2},   // }
    {0x7E, "........", 0}, // ~ error sign
    {0x81, "..--", 1},     // ü, DOS set
    {0x84, ".-.-", 1},     // ä, DOS set
    {0x8E, ".-.-", 1},     // Ä, DOS set
    {0x94, "---.", 1},     // ö, DOS set
    {0x99, "---.", 1},     // Ö, DOS set
    {0x9A, "..--", 1},     // Ü, DOS set
    {0xC4, ".-.-", 1},     // Ä, Windows set
    {0xD6, "---.", 1},     // Ö, Windows set
    {0xDC, "..--", 1},     // Ü, Windows set
    {0xDF, "...+...", 2},  // ß, Windows set
    {0xE1, "...+...", 2},  // ß, DOS set (also á in Windows text)
    {0xE4, ".-.-", 1},     // ä, Windows set
    {0xF6, "---.", 1},     // ö, Windows set
    {0xFC, "..--", 1},     // ü, Windows set
};

// A..Z, keyed and weighted alike in both cases.
constexpr const char* kLetters[26] = {
    ".-",   "-...", "-.-.", "-..",  ".",    "..-.", "--.",  "....", "..",
    ".---", "-.-",  ".-..", "--",   "-.",   "---",  ".--.", "--.-", ".-.",
    "...",  "-",    "..-",  "...-", ".--",  "-..-", "-.--", "--..",
};

struct Umlaut {
    uint8_t codes[4];     // DOS lower, DOS upper, Windows upper, Windows lower
    const char* own;      // its own code
    const char* spelled;  // two letters with a character gap
};

constexpr Umlaut kUmlauts[] = {
    {{0x84, 0x8E, 0xC4, 0xE4}, ".-.-", ".-+."},   // ä: A E
    {{0x94, 0x99, 0xD6, 0xF6}, "---.", "---+."},  // ö: O E
    {{0x81, 0x9A, 0xDC, 0xFC}, "..--", "..-+."},  // ü: U E
};

} // namespace

MorseTables::MorseTables()
{
    for (const Entry& e : kInitialEntries) {
        MorseTable[e.code] = MorsePattern(e.pattern);
        CharWeightTable[e.code] = e.weight;
    }
    for (int i = 0; i < 26; ++i) {
        MorseTable[size_t('A' + i)] = MorsePattern(kLetters[i]);
        MorseTable[size_t('a' + i)] = MorsePattern(kLetters[i]);
        CharWeightTable[size_t('A' + i)] = 1;
        CharWeightTable[size_t('a' + i)] = 1;
    }
}

void MorseTables::ApplyUmlautSetting(bool umlautsTicked)
{
    for (const Umlaut& u : kUmlauts) {
        for (uint8_t code : u.codes) {
            MorseTable[code] = MorsePattern(umlautsTicked ? u.own : u.spelled);
            CharWeightTable[code] = umlautsTicked ? 1 : 2;
        }
    }
}

uint8_t MorseTables::findCode(std::string_view keyed) const
{
    for (int code = 32; code < 256; ++code) {
        if (!MorseTable[size_t(code)].empty() && MorseTable[size_t(code)].view() == keyed)
            return uint8_t(code);
    }
    return 0;
}

bool IsProsignCharacter(uint8_t code)
{
    return code == '>' || code == '+' || code == '*' || code == '%' || code == '@';
}

std::string ProsignNotation(uint8_t code)
{
    switch (code) {
    case '>': return "[KA]";
    case '+': return "[AR]";
    case '*': return "[SK]";
    case '%': return "[VE]";
    case '@': return "[AS]";
    default: return std::string(1, char(code));
    }
}
