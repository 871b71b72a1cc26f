#pragma once
// The word list of the plain-text practice modes: the words of the editor's
// text, in text order or (filtered and sorted) alphabetically, that the
// PlainText and RandomPlainText runs send word by word.

#include <string>
#include <string_view>
#include <vector>

struct WordListOptions {
    /// Admit only words made of characters of the two pools (and of the
    /// characters keyed like them or as a combination of them).
    bool filter = false;
    /// With the filter on: keep the list sorted and drop duplicates.
    bool sortFiltered = false;
    /// The umlaut setting: true when umlauts have Morse codes of their own,
    /// false when they are keyed as two letters (ä as a e, ...).
    bool umlautsOwnCodes = true;
};

/// The longest string the list and the lines it is built from hold.
inline constexpr size_t kWordListMaxChars = 255;

/// The characters a filtered word may consist of: the space, the characters of
/// pool 1 followed by pool 2 (joined, cut at 255) with A-Z lowered, and the
/// additions: 'ß' when 's' is allowed, '!' when '.' is, and with umlauts keyed
/// as two letters 'ä'/'ö'/'ü' when 'e' and 'a'/'o'/'u' are. Indexed by byte.
std::vector<bool> AllowedWordCharacters(std::string_view pool1, std::string_view pool2,
                                        bool umlautsOwnCodes);

/// Builds the word list from the editor's lines (Windows-1252, each as the
/// editor presents it). Letters are lowered (A-Z and the umlauts Ä Ö Ü); words
/// are separated by spaces only, punctuation stays part of the word; a word
/// that begins with a control character (a tab, say) is dropped. pool1/pool2
/// are the pools as BuildCharacterPools made them.
std::vector<std::string> BuildWordList(const std::vector<std::string>& lines,
                                       std::string_view pool1, std::string_view pool2,
                                       const WordListOptions& options);
