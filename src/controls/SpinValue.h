#pragma once
// The arithmetic of the spin-slider edit, free of any widget: reading a typed
// text as a number, keeping a value in its range, stepping to the next
// multiple of the increment and turning slider movement into steps.

#include <cstdint>
#include <string_view>

/// What reading the text of a spin edit gives.
struct SpinParse {
    int32_t value = 0;          ///< the value the text stands for
    bool textInvalid = false;   ///< empty or badly signed: rewrite it when the field is left
    bool replaceText = false;   ///< above the maximum: the text becomes the maximum at once
};

/// Range, step and slider speed of one spin edit.
struct SpinValue {
    int32_t minValue = 0;
    int32_t maxValue = 0;      ///< equal to minValue: clamping does nothing
    int32_t increment = 1;     ///< never 0; a 0 given is taken as 1
    int32_t sliderSpeed = 1;   ///< n > 0: n steps per pixel; −n: one step per n pixels; 0 acts as 1

    /// Reads a text: an optional sign and decimal digits that fit 32 bits.
    /// Anything else reads as minValue; a number above maxValue reads as
    /// maxValue (and asks for the text to be replaced); a number below
    /// minValue is returned as it is (it is corrected on leaving the field).
    SpinParse parse(std::u16string_view text) const;

    /// v limited to minValue..maxValue; unchanged when the two are equal.
    int32_t clamp(int32_t v) const;

    /// One step up from v: to the next multiple of the increment, or by a
    /// whole increment when v is a multiple already (or at the maximum).
    /// The result is clamped.
    int32_t stepUp(int32_t v) const;

    /// One step down from v, the mirror image of stepUp.
    int32_t stepDown(int32_t v) const;

    /// Steps for a slider move from pressedY to y (pixels, y grows
    /// downwards): positive means up. Zero while the movement is still below
    /// one step.
    int32_t sliderSteps(int32_t pressedY, int32_t y) const;

    /// Whether a typed character may enter the text: '+', '-', digits and
    /// control characters except carriage return; with the editor disabled
    /// only the control characters other than backspace.
    static bool acceptsChar(char16_t ch, bool editorEnabled);

    int32_t effectiveIncrement() const { return increment == 0 ? 1 : increment; }
    int32_t effectiveSliderSpeed() const { return sliderSpeed == 0 ? 1 : sliderSpeed; }
};
