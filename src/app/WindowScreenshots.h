#pragma once
// Pictures of the main window's six pages, for the documentation.

#include <QString>

class TfrmCW;

/// Shows the window at its designed size, selects each page in turn and
/// saves it as <folder>/page-<index>-<name>.png. Returns false when a file
/// could not be written.
bool saveWindowScreenshots(TfrmCW& window, const QString& folder);
