#pragma once
// What the program's own controls tell a screen reader: the spin-slider
// edit is a spin box with its value and range, the key picture a button
// that is pressed while the key is down, the oscillogram and the progress
// view are charts whose value says in words what they draw, the announcer
// is a notification. Qt's own controls speak for themselves.

#include <QString>

/// Registers the interfaces above with Qt's accessibility (once; later
/// calls do nothing).
void installAccessibleControls();

/// `text` as a screen reader should say it: access-key marks dropped ("&&"
/// stays one "&"), line breaks as blanks, no blanks at either end.
QString spokenText(const QString& text);
