#pragma once
// The sound card's port address from the environment variable "BLASTER", one
// reading for the program and for the emulated card behind the port bus.
//
// Only the variable named BLASTER counts (in any case: "blaster" is the same
// variable); other variables whose name or value merely contain the word
// (PWD=/home/u/soundblaster) do not. Of several, the last one counts.
//
// Its value is read as the program has always read it: from just after the
// first "A" (upper or lower case) on, hexadecimal digits take the place
// values 0x100, 0x10 and 1 (further digits count nothing), blanks are
// skipped and any other character ends the number. So "A220 I5 D1" and
// "A2 20" both give 0x220, and so does "A22".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The address in a BLASTER value such as "A220 I5 D1 T4"; nothing when the
/// address field has no digits (or no "A" field at all) or gives port 0,
/// where system devices sit.
std::optional<uint16_t> blasterAddressField(std::string_view value);

struct BlasterVariable {
    bool found = false;                  ///< a variable named BLASTER is set
    std::optional<uint16_t> address;     ///< its address, when it gives one
};

/// The BLASTER variable among environment entries "NAME=value".
BlasterVariable findBlasterVariable(const std::vector<std::string>& environment);
