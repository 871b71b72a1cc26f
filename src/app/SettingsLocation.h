#pragma once
// Where Quillbox.INI lives.
//
// Next to the program when a file of that name is already there and the
// program's folder may be written (an installation carried on a stick keeps
// its settings with it); otherwise in the user's configuration folder,
// $XDG_CONFIG_HOME/quillbox/, or ~/.config/quillbox/ when that is not set.

#include <QString>

/// The name of the settings file.
inline constexpr char kSettingsFileName[] = "Quillbox.INI";

/// The folder of the program's executable, with a trailing '/'.
QString ProgramDir();

/// The settings file for a program in `programDir` (with or without its
/// trailing '/'), given the values of $XDG_CONFIG_HOME and $HOME. A relative
/// $XDG_CONFIG_HOME counts as not set.
QString settingsPathFor(const QString& programDir, const QString& xdgConfigHome, const QString& home);

/// The settings file of this program run, from ProgramDir() and the environment.
QString SettingsPath();
