#pragma once
// The sending template: what the user is asked to key in send mode, twenty
// groups of five characters from the character pools or twenty
// pseudo-callsigns in lower case, each followed by one blank.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// A uniform integer 0..n-1 from the run's random generator.
using RandomDraw = std::function<int32_t(int32_t n)>;

/// The set choice of the group generator, used and updated as it does.
struct TemplateSetChoice {
    bool useSet1 = true;
    bool mixed = false;      ///< a new draw of the set before every character
    bool separate = false;   ///< a new draw after every group
    int32_t share = 20;      ///< percent of set 2

    /// Set 1 when the share is less than a uniform 0..99, else set 2.
    void draw(const RandomDraw& random) { useSet1 = share < random(100); }
};

/// The 27 patterns of pseudo-callsigns: 'B' a letter but never Q, 'b' any
/// letter, 'z' a digit 0-9, '1' a digit 1-9; anything else stands for itself.
std::string_view PseudoCallsignPattern(int index);

/// Twenty pseudo-callsigns, lower case.
std::string BuildCallsignTemplate(const RandomDraw& random);

/// Twenty groups of five from `pool1` and `pool2` (neither empty when it is
/// chosen; an empty pool is never chosen by the set choice it comes with).
std::string BuildGroupTemplate(std::string_view pool1, std::string_view pool2, TemplateSetChoice& choice,
                               const RandomDraw& random);
