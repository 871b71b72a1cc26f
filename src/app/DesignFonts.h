#pragma once
// The window was laid out for the fonts of a 16-bit Windows desktop at
// 96 pixels per inch. Here each of them maps to an installed font of the
// same kind (DejaVu, Liberation), sized so that the designed texts fit the
// designed boxes:
//
//   System, bold      -> Liberation Sans Bold (metrics of Arial); the window's
//                        17-pixel font becomes 13 px, the tab strip's 11-pixel
//                        font 11 px. Its strokes and widths come close to the
//                        old bold system font: "(BpM)" fits its 38-pixel box.
//   Fixedsys          -> DejaVu Sans Mono; 17 px becomes 13 px (7.8 px per
//                        column, so a 399-pixel memo holds 50 columns), 13 px
//                        becomes 11 px.
//   Times New Roman   -> Liberation Serif (same metrics)
//   Courier New       -> Liberation Mono (same metrics)
//   Arial             -> Liberation Sans (same metrics)
//
// The sizes of Times New Roman, Courier New and Arial are taken as the
// height of a line of text, so a font of "64 pixels" gets the largest pixel
// size whose line height is at most 64.

#include <QFont>

enum class DesignFont { System, Fixedsys, TimesNewRoman, CourierNew, Arial };

/// The installed font that stands for `family` designed at `designPx` pixels.
QFont designFont(DesignFont family, int designPx, bool bold = false, bool italic = false);

/// The family name that stands for a design font.
QString designFamily(DesignFont family);
