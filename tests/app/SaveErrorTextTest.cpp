// The reason of a failed save in the window's language.

#include "app/SaveErrorText.h"
#include "app/TextCatalogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using Step = SaveError::Step;

TEST(SaveErrorText, TellsWhatFailedAndWhyInEitherLanguageAndTheSystemsWordsForOtherKinds)
{
    // EBUSY stands for the codes without a wording of their own. Taking the expected words from
    // strerror, in both languages, keeps the test independent of the C library and locale at hand.
    const QString busy = QString::fromLocal8Bit(std::strerror(EBUSY));
    struct Case {
        SaveError error;
        QString german, english;
    };
    // FileReadOnly expects no colon and no second half although it carries EACCES, because the
    // step already tells the reason. The other steps join step and reason with a colon.
    const Case cases[] = {
        {{Step::WriteFile, ENOSPC}, QStringLiteral("die Datei kann nicht geschrieben werden: der Datenträger ist voll"),
         QStringLiteral("cannot write the file: the disk is full")},
        {{Step::ReplaceFile, EROFS}, QStringLiteral("die Datei kann nicht ersetzt werden: das Dateisystem ist nur lesbar"),
         QStringLiteral("cannot replace the file: the file system is read-only")},
        {{Step::FileReadOnly, EACCES}, QStringLiteral("die Datei ist schreibgeschützt"),
         QStringLiteral("the file is read-only")},
        {{Step::CreateInFolder, EBUSY}, QStringLiteral("im Ordner kann keine Datei angelegt werden: ") + busy,
         QStringLiteral("cannot create a file in the folder: ") + busy},
    };
    TextCatalogue texts;
    // texts is captured by reference, so changing languageOffset between the two expectations
    // reaches the next lookup through the same loader.
    const auto load = [&texts](uint16_t n) { return texts.LoadText(n); };
    for (const Case& c : cases) {
        texts.languageOffset = TextCatalogue::kGerman;
        EXPECT_EQ(saveErrorReason(c.error, load), c.german);
        texts.languageOffset = TextCatalogue::kEnglish;
        EXPECT_EQ(saveErrorReason(c.error, load), c.english);
    }
}

} // namespace
