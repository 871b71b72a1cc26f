/*
 * Picks the BLASTER entry out of a list of environment strings and reads a port address from its
 * value. findBlasterVariable splits each entry at its first equals sign and hands the rest to
 * blasterAddressField.
 */
#include "platform/BlasterVariable.h"

#include <cctype>

namespace {

char upper(char c)
{
    // std::toupper is undefined for negative values, which a plain char above 0x7F may have.
    return char(std::toupper(static_cast<unsigned char>(c)));
}

bool namedBlaster(std::string_view name)
{
    constexpr std::string_view kName = "BLASTER";
    if (name.size() != kName.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (upper(name[i]) != kName[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<uint16_t> blasterAddressField(std::string_view value)
{
    size_t p = 0;
    while (p < value.size() && upper(value[p]) != 'A')
        ++p;
    if (p == value.size())
        return std::nullopt;   // no address field
    ++p;

    uint32_t place = 0x100;
    uint32_t address = 0;
    bool digits = false;
    for (; p < value.size(); ++p) {
        const char c = upper(value[p]);
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else if (c == ' ')
            continue;
        else
            break;
        digits = true;
        address += digit * place;
        // After three digits the place is 0, so "A2201" still gives 0x220 and the sum never
        // exceeds 0xFFF.
        place /= 0x10;
    }
    if (!digits || address == 0)
        return std::nullopt;
    return uint16_t(address);
}

BlasterVariable findBlasterVariable(const std::vector<std::string>& environment)
{
    BlasterVariable result;
    for (const std::string& entry : environment) {
        const size_t eq = entry.find('=');
        if (eq == std::string::npos || !namedBlaster(std::string_view(entry).substr(0, eq)))
            continue;
        result.found = true;
        // A later entry replaces the address even when it has none, leaving found true and address
        // empty.
        result.address = blasterAddressField(std::string_view(entry).substr(eq + 1));
    }
    return result;
}
