#pragma once
// The reason of a failed save as the window says it: in the interface's
// language, from the texts of the catalogue.

#include "app/TextCatalogue.h"
#include "platform/AtomicFile.h"

#include <QString>

#include <cstdint>
#include <functional>

/// What could not be done and why, for example "die Datei kann nicht
/// geschrieben werden: der Datenträger ist voll". `loadText` gives a text of
/// the catalogue by number in the present language. A kind of error without
/// a text of its own is told in the system's words.
QString saveErrorReason(const SaveError& error, const std::function<QString(uint16_t)>& loadText);

/// The same in the language `texts` is set to.
QString saveErrorReason(const SaveError& error, const TextCatalogue& texts);
