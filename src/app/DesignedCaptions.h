#pragma once
// The German captions the window was designed with, by text number.
//
// The window applies its captions by number, walking every control that
// carries one; until the text catalogue with both languages and the hints
// is in place, this table of the German captions stands in for it.

#include <QString>

#include <cstdint>

/// German caption of text `number`; the empty string when there is none.
QString designedCaption(uint16_t number);
