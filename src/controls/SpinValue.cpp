/*
 * Calculates in 64 bits and returns to 32 bits only through a range check or saturate, so no sum,
 * product or negation overflows on the way. The steps then pass through clamp, while parse handles
 * its limits itself and reports through flags what the edit has to rewrite.
 */
#include "controls/SpinValue.h"

#include <algorithm>
#include <limits>

SpinParse SpinValue::parse(std::u16string_view text) const
{
    SpinParse out;
    // A text that is empty, only a sign, or has a sign anywhere but in front
    // is one the user has not finished: it reads as the minimum and is
    // rewritten when the field is left.
    size_t minus = text.find(u'-');
    size_t plus = text.find(u'+');
    bool loneSign = text.size() == 1 && (text[0] == u'-' || text[0] == u'+');
    // "5-" and "+-5" are invalid, as a sign stands behind the first place. "12a" is not flagged;
    // it only reads as minValue.
    out.textInvalid = text.empty() || loneSign
        || (minus != std::u16string_view::npos && minus > 0)
        || (plus != std::u16string_view::npos && plus > 0);

    bool ok = !text.empty();
    size_t i = 0;
    bool negative = false;
    if (ok && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i >= text.size())
        ok = false;
    int64_t n = 0;
    for (; ok && i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9') {
            ok = false;
            break;
        }
        n = n * 10 + (c - u'0');
        // One above the maximum is let through for "-2147483648"; the sign is applied below and
        // the range tested again. Stopping here also keeps a long row of digits from overflowing
        // n.
        if (n > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            ok = false;
    }
    if (ok) {
        if (negative)
            n = -n;
        if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min())
            ok = false;
    }
    if (!ok) {
        out.value = minValue;
        return out;
    }
    if (n > maxValue) {
        out.value = maxValue;
        out.replaceText = true;
        return out;
    }
    out.value = int32_t(n);
    return out;
}

int32_t SpinValue::clamp(int32_t v) const
{
    if (minValue == maxValue)
        return v;
    if (v < minValue)
        return minValue;
    if (v > maxValue)
        return maxValue;
    return v;
}

namespace {

int32_t saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

} // namespace

// With increment 5, 12 has remainder 2 and goes to 15, and 10 goes to 15. -12 has remainder -2, so
// removing it already moves up to -10.
int32_t SpinValue::stepUp(int32_t v) const
{
    int64_t inc = effectiveIncrement();
    int64_t r = int64_t(v) % inc;   // remainder with the sign of v
    int64_t next;
    if (r != 0 && v < maxValue)
        next = int64_t(v) - r + (v >= 0 ? inc : 0);
    else
        next = int64_t(v) + inc;
    // Saturated first because clamp takes 32 bits and does not limit when the two bounds are
    // equal.
    return clamp(saturate(next));
}

// With increment 5, 12 drops its remainder and gives 10; -12 gives -10 and needs another 5 to
// reach -15.
int32_t SpinValue::stepDown(int32_t v) const
{
    int64_t inc = effectiveIncrement();
    int64_t r = int64_t(v) % inc;
    int64_t next;
    if (r != 0 && v > minValue)
        next = int64_t(v) - r - (v < 0 ? inc : 0);
    else
        next = int64_t(v) - inc;
    return clamp(saturate(next));
}

int32_t SpinValue::sliderSteps(int32_t pressedY, int32_t y) const
{
    int64_t speed = effectiveSliderSpeed();
    int64_t moved = int64_t(pressedY) - y;   // upwards is positive
    // Speed 3 turns 10 pixels into 30 steps; speed -4 turns them into 2, and 3 pixels either way
    // into 0.
    int64_t steps = speed < 0 ? moved / -speed : moved * speed;   // truncating toward zero
    return saturate(steps);
}

bool SpinValue::acceptsChar(char16_t ch, bool editorEnabled)
{
    // Carriage return (13) is left out here and so is refused in both modes.
    bool control = ch < 32 && ch != 13;
    if (!editorEnabled)
        return control && ch != 8;
    return control || ch == u'+' || ch == u'-' || (ch >= u'0' && ch <= u'9');
}
