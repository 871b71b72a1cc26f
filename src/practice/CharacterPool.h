#pragma once
// The character pools that the group generator draws from and the plain-text
// filter admits: set 1 and set 2, each joined from up to five character fields
// (letters, umlauts, digits, punctuation, special signs). A character that
// occurs k times in a pool is drawn k times as often.
//
// Also the course: what a lesson puts into the fields and which fields each
// set takes, and the new characters of a lesson for the listen buttons.

#include "practice/LessonTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class RunRandom;

/// The five fields, in the order letters, umlauts, digits, punctuation, special.
enum PoolField { FieldLetters = 0, FieldUmlauts, FieldDigits, FieldPunctuation, FieldSpecial, kPoolFields };

/// Field texts and the two columns of check boxes (Windows-1252 text).
struct PoolFields {
    std::array<std::string, kPoolFields> text;
    std::array<bool, kPoolFields> set1{};
    std::array<bool, kPoolFields> set2{};
    bool operator==(const PoolFields&) const = default;

    /// The defaults that btnVorgabe restores: set 1 letters, set 2 digits and
    /// punctuation.
    static PoolFields defaults();
};

/// Pool 1 and pool 2, each at most 255 characters.
struct CharacterPools {
    static constexpr size_t kMaxLength = 255;
    std::string pool1;
    std::string pool2;
};

/// Joins the checked fields of each set; two empty pools become the defaults
/// "abcdefghijklmnopqrstuvwxyz" and "1234567890.,?/=".
CharacterPools BuildCharacterPools(const PoolFields& fields);

/// The characters written as themselves in the check log and the read-along:
/// the space, , . / 0-9 : = ? A-Z a-z and the umlauts and ß.
bool IsOrdinaryCharacter(uint8_t code);

/// Which set the group generator draws from.
struct SetSelection {
    bool useSet1 = true;
    bool mixed = false;      ///< the set is chosen for every character
    bool separate = false;   ///< the set is chosen for every group
    int32_t share = 20;      ///< percentage of set 2 (spnAnteil)

    /// Chooses the set by the share: set 2 when Random(100) <= share.
    void chooseByShare(RunRandom& random);
    /// Only one set in use, neither mixed nor separate.
    void useOnly(bool set1)
    {
        useSet1 = set1;
        mixed = false;
        separate = false;
    }
};

/// What UpdateSetSelection decides about the four set radio buttons.
struct SetButtons {
    enum Force { None, OnlySet1, OnlySet2 };
    Force force = None;
    bool enableSet1 = false, enableSet2 = false, enableBoth = false;   ///< enabling, in group mode
};

/// After the pools are rebuilt: an empty pool forces the other set; otherwise
/// the flags follow the radio buttons (`checked`: set 1, set 2, separate,
/// mixed), and with mixed or separate the first group starts with set 1 nine
/// times in ten.
SetButtons UpdateSetSelection(const CharacterPools& pools, bool groupMode,
                              const std::array<bool, 4>& checked, SetSelection& selection, RunRandom& random);

/// What a lesson choice writes into the fields and check boxes. `lesson`
/// 1..18 are the course, 19 the defaults, 20 all characters plus; with
/// `stressNew` the lesson's own characters are repeated (weight 21, a new
/// special sign 11). The umlaut field keeps `umlauts` for lessons 1..18.
PoolFields ApplyLesson(const LessonTable& table, int lesson, bool stressNew, const std::string& umlauts);

/// The new characters of a lesson: its cells followed by five spaces, cut to
/// 12 (five spaces for lessons 19 and 20).
std::string NewLessonCharacters(const LessonTable& table, int lesson);

/// The caption of a listen button for a character: the prosign notation, a
/// character as itself, a space as a blank button.
std::string ListenButtonCaption(uint8_t code);
