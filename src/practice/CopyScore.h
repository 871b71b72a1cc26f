#pragma once
// Marking a typed copy against the text that was sent.
//
// Both texts become sequences of characters first: letters compared without
// case (A is a, Ä is ä), every run of blanks, tabs and line breaks one word
// break, and the bracketed prosign forms ("[AR]", "[ar]", "[KA]" ...) one
// character each, the same as the prosign character itself ('+' is [AR]).
//
// The sent text is then taken as it was keyed, through the Morse table of
// the run: a character the table keys as two (ß as S S; with the umlaut
// switch off Ä as A E, Ö as O E, Ü as U E) is those two, a character without
// Morse code was not heard and is left out, and characters that share one
// code are one character as heard ("!" is heard as "."). The copy goes the
// same way, so a learner types what was heard and either of the written
// forms of a shared code counts; a typed character without Morse code stays
// as typed (it can only be a fault).
//
// The end sign [AR] standing alone at the very end closes every run; it is
// not practice text and is left out on both sides, so a learner need not type
// it. The two sequences are then aligned by edit distance: a wrong character,
// a missed one and an extra one each cost the same; a word break that is
// missing, extra or in another place costs half of that, so that characters
// line up before blanks do. A character never pairs with a word break.
//
// The score counts characters only: the characters right out of the
// characters sent. Word breaks are shown and marked, never counted.
//
// All texts are Windows-1252 bytes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class MorseTables;

/// The word break of a compared text.
inline constexpr uint8_t kCopyWordBreak = ' ';

/// A text as it is compared: characters as written (prosigns as their
/// prosign character) and word breaks.
std::vector<uint8_t> CopyCharacters(std::string_view text);

/// The character a comparison sees: letters lowered, everything else itself.
uint8_t CopyFold(uint8_t character);

/// How a character is written in an alignment: a prosign in its bracketed
/// form, anything else as itself.
std::string CopyCharacterText(uint8_t character);

enum class CopyMark : uint8_t {
    Right,      ///< sent and typed alike
    Wrong,      ///< sent one character, typed another
    Missed,     ///< sent, nothing typed for it
    Extra,      ///< typed, nothing sent there
};

/// One place of the alignment. `sent` is 0 for an extra character, `typed` 0
/// for a missed one; both keep the case they were written in. A sent place
/// shows what was heard (ß as s and s, "!" as "."), a typed one what was
/// typed, unless it is keyed as two characters.
struct CopyColumn {
    uint8_t sent = 0;
    uint8_t typed = 0;
    CopyMark mark = CopyMark::Right;

    bool isWordBreak() const { return sent == kCopyWordBreak || typed == kCopyWordBreak; }
};

/// What one sent character met in a copy.
struct CopyCharacterCounts {
    int sent = 0;
    int right = 0;
    int missed = 0;
    /// Typed instead (folded) and how often.
    std::map<uint8_t, int> typedInstead;

    int wrong() const { return sent - right - missed; }
};

struct CopyResult {
    std::vector<CopyColumn> columns;
    int sentCharacters = 0;     ///< characters sent (word breaks not counted)
    int rightCharacters = 0;
    int wrongCharacters = 0;
    int missedCharacters = 0;
    int extraCharacters = 0;
    /// Per sent character as heard, folded (a and A are one character, and
    /// so are "!" and ".").
    std::map<uint8_t, CopyCharacterCounts> perCharacter;

    /// Characters right out of characters sent, in percent; 0 when nothing
    /// was sent.
    double percent() const;
    /// The whole percent shown (ShownPercent of right out of sent).
    int shownPercent() const;
    /// Whether any character was typed: a copy of blanks alone, or of the
    /// end sign alone, is no copy.
    bool anythingTyped() const { return rightCharacters + wrongCharacters + extraCharacters > 0; }
    /// At least 90 % right (exactly, not rounded).
    bool atLeastNinetyPercent() const;
    /// The characters of this copy with faults, worst first: the lowest share
    /// right, then the most faults, then character order. At most `count`.
    std::vector<uint8_t> worstCharacters(size_t count = 5) const;
};

/// Right out of sent as the whole percent shown: rounded to the nearest,
/// halves up (10 of 15 is 67 %), except that a share short of all is never
/// shown as 100 %: that means no fault. 0 when nothing was sent.
int ShownPercent(int64_t right, int64_t sent);

/// Aligns `copy` with `sent`, as `keying` keys them, and scores it. Any
/// lengths; the time grows with the product of the two, the memory only
/// with their sum.
CopyResult ScoreCopy(std::string_view sent, std::string_view copy, const MorseTables& keying);
/// The same, keyed as the program keys at first (umlauts as their own codes).
CopyResult ScoreCopy(std::string_view sent, std::string_view copy);

/// The alignment as three lines of equal length: the sent text, the copy and
/// a mark under each place (' ' right, '#' wrong, '-' missed, '+' extra). A
/// place holds the longer of its two characters; a gap shows as '_'.
struct CopyAlignmentLines {
    std::string sent;
    std::string copy;
    std::string marks;
};
CopyAlignmentLines AlignmentLines(const CopyResult& result);

/// The mark symbols of AlignmentLines.
char CopyMarkSymbol(CopyMark mark);
