// The page "Kontrolle": what entering it shows, the refresh, and printing
// and saving the log (and the editor's text when the editor is shown).

#include "TextDialogSupport.h"
#include "WindowTestSupport.h"
#include "app/TextFields.h"
#include "controls/TSpinSliderEdit.h"
#include "support/Files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextCursor>

#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

namespace {

void logText(CheckLogBuffer& log, std::string_view text)
{
    for (char c : text)
        log.recordKeyed(uint8_t(c));
}

QString selected(const QPlainTextEdit* field)
{
    return field->textCursor().selectedText();
}

/// Logs some 4000 bytes: more than a squeezed file size lets through.
void logABigText(CheckLogBuffer& log)
{
    std::string big;
    while (big.size() < 4000)
        big += "paris ";
    logText(log, big);
}

/// A file-size limit of 1024 bytes on this process: it fails the write of a
/// bigger file as a full disk does. undo() puts back what was before.
struct FileSizeSqueeze {
    void tighten()
    {
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = before;
        tight.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    }
    void undo()
    {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }

    rlimit before{};
    void (*previousHandler)(int) = nullptr;
};

} // namespace

TEST_F(WindowTest, AnEmptyLogShowsNothingAndDisablesPrintAndSave)
{
    window->btnKontrDruck->setEnabled(true);
    clickTab(1);
    EXPECT_EQ(window->memKontrolle->toPlainText(), QString());
    EXPECT_FALSE(window->btnKontrDruck->isEnabled());
    EXPECT_FALSE(window->btnKontrSpeich->isEnabled());
    // No separator was written into the empty buffer.
    EXPECT_EQ(window->checkLog.bytes()[0], 0);
    EXPECT_EQ(window->checkLog.writeIndex(), 0);
}

TEST_F(WindowTest, EnteringTheCheckPageShowsTheLogWithABlankLineAndSelectsItsEnd)
{
    logText(window->checkLog, "cq cq de dl1abc +");
    clickTab(1);
    EXPECT_EQ(window->memKontrolle->toPlainText(), QStringLiteral("cq cq de dl1abc [AR]\n\n"));
    EXPECT_TRUE(window->btnKontrDruck->isEnabled());
    EXPECT_TRUE(window->btnKontrSpeich->isEnabled());
    EXPECT_EQ(selected(window->memKontrolle), QStringLiteral("dl1abc [AR]").right(10));
    EXPECT_EQ(window->focusWidget(), window->memKontrolle);

    // The next character overwrites the blank line the page added; shown
    // again, the log ends with a blank line after it.
    logText(window->checkLog, "k");
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(window->memKontrolle->toPlainText(), QStringLiteral("cq cq de dl1abc [AR]k\n\n"));
}

TEST_F(WindowTest, ALogEndingWithALineFeedGetsNoExtraBlankLine)
{
    window->checkLog.append("vvv\r\n");
    clickTab(1);
    EXPECT_EQ(window->memKontrolle->toPlainText(), QStringLiteral("vvv\n"));
}

TEST_F(WindowTest, AShortLogIsSelectedFromItsStart)
{
    logText(window->checkLog, "abc");
    clickTab(1);
    EXPECT_EQ(selected(window->memKontrolle), QStringLiteral("abc"));
}

TEST_F(WindowTest, AfterTheWrapTheNewestTextComesFirstThenTheRestOfTheOlder)
{
    std::string old;
    while (old.size() < 16381)
        old += "old ";
    old.resize(16381);
    window->checkLog.append(old);   // passes 16380: the index returns to 0
    ASSERT_EQ(window->checkLog.writeIndex(), 0);
    logText(window->checkLog, "new text ");
    clickTab(1);
    const QString shown = window->memKontrolle->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("new text \n\n"))) << shown.left(40).toStdString();
    // Then the older text from behind the blank line to its old end (the
    // last three bytes of the buffer were never written).
    EXPECT_EQ(shown.mid(11), QString::fromLatin1(old.substr(13)));
    EXPECT_EQ(selected(window->memKontrolle), QStringLiteral("new text "));
}

TEST_F(WindowTest, DisplayWaitsForTheCharacterBeingKeyedThenShowsTheLogUpToIt)
{
    logText(window->checkLog, "cq ");
    clickTab(1);
    // A character is being keyed; it is complete and logged at 400 ms.
    window->engine().state.betweenChars = false;
    timers.callAt(400, [this] {
        logText(window->checkLog, "d");
        window->engine().state.betweenChars = true;
    });
    window->btnAktual->click();
    EXPECT_EQ(timers.nowMs(), 400);
    EXPECT_EQ(window->memKontrolle->toPlainText(), QStringLiteral("cq d\n\n"));
}

TEST_F(WindowTest, DisplayDuringARunOnThisPageShowsTheLogUpToTheLastWholeCharacter)
{
    oneSecondOfE(*window);   // a unit of 100 ms
    clickTab(1);
    // KA ends at 1550 ms; the e's begin at 2250 and 2650 ms, and each is
    // logged when the next one is handed over. At 2700 ms the second e is
    // being keyed: Display waits until it is complete and shows the first.
    const TimeMs start = timers.nowMs();
    QString shownDuringRun;
    TimeMs shownAt = 0;
    timers.callAt(start + 2700, [&] {
        window->btnAktual->click();
        shownDuringRun = window->memKontrolle->toPlainText();
        shownAt = timers.nowMs() - start;
    });
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    EXPECT_EQ(shownAt, 2850) << "once the e and the gap after its mark are complete";
    EXPECT_EQ(shownDuringRun, QStringLiteral("e\n\n"));
}

// ---- saving ----------------------------------------------------------------------

TEST_F(WindowTest, SavingTheLogWritesItsShownLinesInWindows1252WithCrLf)
{
    // 53 characters: the field shows them as two lines of its 48 columns.
    logText(window->checkLog, "gr\xFC\xDF" "e aus m\xFCnchen = das wetter ist sch\xF6n hier ");
    logText(window->checkLog, "73 +");
    clickTab(1);
    QTemporaryDir dir;
    TextDialogs dialogs{dir.filePath("log.txt")};
    auto answering = dialogs.start();
    window->btnKontrSpeich->click();
    // The first line breaks after the blank at column 49, which hangs at its end.
    EXPECT_EQ(readAll(dir.filePath("log.txt")),
              QByteArray("gr\xFC\xDF" "e aus m\xFCnchen = das wetter ist sch\xF6n hier 73 \r\n"
                         "[AR]\r\n"
                         "\r\n"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(WindowTest, SavingOverAnOlderFileReplacesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    ASSERT_TRUE(writeAll(path, "an older and much longer file of something else\r\n"));
    logText(window->checkLog, "vvv");
    clickTab(1);
    TextDialogs dialogs{path};
    auto answering = dialogs.start();
    window->btnKontrSpeich->click();
    EXPECT_EQ(readAll(path), QByteArray("vvv\r\n\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.txt"});
}

TEST_F(WindowTest, ANameTypedWithoutEndingIsSavedAsTxt)
{
    logText(window->checkLog, "vvv");
    clickTab(1);
    QTemporaryDir dir;
    TextDialogs dialogs{dir.filePath("protokoll")};
    auto answering = dialogs.start();
    window->btnKontrSpeich->click();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"protokoll.txt"});
}

TEST_F(WindowTest, CancellingTheSaveDialogWritesNothing)
{
    logText(window->checkLog, "vvv");
    clickTab(1);
    QTemporaryDir dir;
    TextDialogs dialogs;   // no path: cancel
    auto answering = dialogs.start();
    window->btnKontrSpeich->click();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

enum class SaveFailure { DiskFull, ReadOnlyFolder };

class CheckLogSaveFailure : public WindowTest, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(CheckLogSaveFailure, LeavesTheOlderFileWholeAndSaysSoInOneLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    const QByteArray older = "the older log\r\n";
    ASSERT_TRUE(writeAll(path, older));
    logABigText(window->checkLog);
    clickTab(1);

    TextDialogs dialogs{path};
    FileSizeSqueeze squeeze;
    if (GetParam() == SaveFailure::DiskFull) {
        // A file-size limit fails the write of the new file as a full disk does.
        ASSERT_NO_FATAL_FAILURE(squeeze.tighten());
    } else {
        if (geteuid() == 0)
            GTEST_SKIP() << "root writes into read-only folders";
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    {
        auto answering = dialogs.start();
        window->btnKontrSpeich->click();
    }
    if (GetParam() == SaveFailure::DiskFull) {
        squeeze.undo();
    } else {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    EXPECT_EQ(readAll(path), older);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.txt"});   // no half file beside it
    ASSERT_EQ(dialogs.messageNames.size(), 2) << dialogs.messages.join(" / ").toStdString();   // the overwrite question, then the failure
    EXPECT_EQ(dialogs.messageNames.last(), QStringLiteral("textSaveFailed"));
    const QString line = dialogs.messages.last();
    EXPECT_FALSE(line.contains(u'\n'));
    // The reason in the window's language, as the rest of the line.
    const QString reason = GetParam() == SaveFailure::DiskFull
                               ? QStringLiteral("die Datei kann nicht geschrieben werden: die Datei wird zu groß")
                               : QStringLiteral("im Ordner kann keine Datei angelegt werden: keine Berechtigung");
    EXPECT_EQ(line, QStringLiteral("log.txt wurde nicht gespeichert (") + reason
                        + QStringLiteral("); eine ältere Datei dieses Namens ist unverändert."));
}

INSTANTIATE_TEST_SUITE_P(Table, CheckLogSaveFailure, ::testing::Values(SaveFailure::DiskFull, SaveFailure::ReadOnlyFolder));

TEST_F(WindowTest, SavingWhileTheEditorIsShownWritesTheEditorsText)
{
    logText(window->checkLog, "the log");
    window->memEdit->setPlainText(QStringLiteral("Der Hund, der Hund.\n\nStra\u00DFe"));
    clickTab(2);
    QTemporaryDir dir;
    TextDialogs dialogs{dir.filePath("text.txt")};
    auto answering = dialogs.start();
    window->btnEdiSpeich->click();
    EXPECT_EQ(readAll(dir.filePath("text.txt")), QByteArray("Der Hund, der Hund.\r\n\r\nStra\xDF" "e\r\n"));
    EXPECT_EQ(window->focusWidget(), window->memEdit);
}

namespace {

// A text with characters Windows-1252 lacks (Ł, ź, the Cyrillic letters)
// beside some it has (ó, the dash, the quotes, the euro sign).
const QString kMixedText = QStringLiteral("\u0141\u00F3d\u017A \u2014 \u201Cquotes\u201D \u20AC 5 / \u041C\u043E\u0440\u0437\u0435 CQ");

/// Answers the save dialog with `path` and the question how to save with
/// the button named `answer`, recording the question.
struct EncodingAnswer {
    EncodingAnswer(QString chosen, QString button) : path(std::move(chosen)), answer(std::move(button)) {}

    QString path;
    QString answer;
    QStringList questions;   ///< each question shown: its text, '|', its informative text
    QStringList buttons;     ///< the captions of its buttons

    std::unique_ptr<DialogAnswerer> start()
    {
        return std::make_unique<DialogAnswerer>([this](QWidget* front) {
            if (auto* files = qobject_cast<QFileDialog*>(front)) {
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                static_cast<QDialog*>(files)->accept();
                return true;
            }
            auto* box = qobject_cast<QMessageBox*>(front);
            if (!box)
                return false;
            if (box->objectName() != QStringLiteral("textEncodingQuestion")) {
                box->accept();
                return true;
            }
            questions << box->text() + u'|' + box->informativeText();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->findChild<QPushButton*>(answer)->click();
            return true;
        });
    }
};

} // namespace

TEST_F(WindowTest, SavingATextWindows1252CannotHoldAsksHowAndLosesNothingUnasked)
{
    window->memEdit->setPlainText(kMixedText);
    clickTab(2);
    QTemporaryDir dir;
    struct Row {
        const char* answer;
        QByteArray saved;   // empty: no file
    };
    const Row rows[] = {
        {"saveAsUtf8", kMixedText.toUtf8() + "\r\n"},
        {"saveAsWindows1252", "\xF3" "d \x97 \x93quotes\x94 \x80 5 /  CQ\r\n"},
        {"cancelSave", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        const QString path = dir.filePath(QString::fromLatin1(r.answer) + ".txt");
        EncodingAnswer dialogs{path, QString::fromLatin1(r.answer)};
        {
            auto answering = dialogs.start();
            window->btnEdiSpeich->click();
        }
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0],
                  QStringLiteral("Der Text enthält Zeichen, die Windows-1252 nicht kennt: \u0141 \u017A \u041C \u043E "
                                 "\u0440 \u0437 \u0435|Als UTF-8 gespeichert bleibt der ganze Text erhalten; als "
                                 "Windows-1252 fehlen diese Zeichen."));
        EXPECT_EQ(dialogs.buttons.size(), 3);
        if (r.saved.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(path));
        else
            EXPECT_EQ(readAll(path), r.saved);
        EXPECT_EQ(window->focusWidget(), window->memEdit);
    }

    // The question in English once the window speaks English; a text that
    // Windows-1252 holds whole is saved in it without a question.
    window->rbtEnglisch->click();
    clickTab(2);
    EncodingAnswer english{dir.filePath("english.txt"), QStringLiteral("saveAsUtf8")};
    {
        auto answering = english.start();
        window->btnEdiSpeich->click();
    }
    ASSERT_EQ(english.questions.size(), 1);
    EXPECT_TRUE(english.questions[0].startsWith(QStringLiteral("The text holds characters that Windows-1252 cannot hold: ")))
        << english.questions[0].toStdString();
    EXPECT_TRUE(english.buttons.contains(QStringLiteral("As &UTF-8")));
    EXPECT_TRUE(english.buttons.contains(QStringLiteral("Cancel")));
    window->memEdit->setPlainText(QStringLiteral("Stra\u00DFe \u201Cquotes\u201D \u20AC"));
    EncodingAnswer plain{dir.filePath("plain.txt"), QStringLiteral("saveAsUtf8")};
    {
        auto answering = plain.start();
        window->btnEdiSpeich->click();
    }
    EXPECT_TRUE(plain.questions.isEmpty());
    EXPECT_EQ(readAll(dir.filePath("plain.txt")), QByteArray("Stra\xDF" "e \x93quotes\x94 \x80\r\n"));
}

// ---- printing --------------------------------------------------------------------

namespace {

/// The text of a PDF, page by page, as pdftotext reads it.
QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QStringList nonEmptyLines(const QString& page)
{
    QStringList lines;
    for (const QString& line : page.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

} // namespace

TEST_F(WindowTest, PrintingTheLogPrintsOneLineForEveryShownLineOnAsManyPagesAsNeeded)
{
    // 150 numbered runs of text: 150 lines and their blank separators.
    for (int i = 1; i <= 150; ++i) {
        window->checkLog.separateRun();
        logText(window->checkLog, "zeile " + std::to_string(i) + " vvv +");
    }
    clickTab(1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("log.pdf");
    window->printer()->setOutputFormat(QPrinter::PdfFormat);
    window->printer()->setOutputFileName(pdf);
    TextDialogs dialogs;
    auto answering = dialogs.start();
    window->btnKontrDruck->click();

    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3) << "300 lines of 12 points need several pages";
    QStringList printed;
    for (const QString& page : pages)
        printed << nonEmptyLines(page);
    ASSERT_EQ(printed.size(), 150);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(printed[i], QStringLiteral("zeile %1 vvv [AR]").arg(i + 1));
    // Each page is filled before the next begins: all but the last hold as
    // many lines (a blank one included) as fit.
    const int perPage = int(nonEmptyLines(pages[0]).size());
    for (int p = 1; p + 1 < pages.size(); ++p)
        EXPECT_EQ(int(nonEmptyLines(pages[p]).size()), perPage);
}

// Many printers leave the outer 4 to 6 mm of a sheet blank: nothing printed
// comes closer to an edge than that, and a wider margin chosen stays.
TEST(PrintTextLines, KeepsTheTextOffTheEdgesAPrinterCannotReach)
{
    QTemporaryDir dir;
    for (double chosenMm : {0.0, 20.0}) {
        SCOPED_TRACE(chosenMm);
        const QString pdf = dir.filePath(QStringLiteral("margins.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (chosenMm > 0)
            printer.setPageMargins(QMarginsF(chosenMm, chosenMm, chosenMm, chosenMm), QPageLayout::Millimeter);
        ASSERT_TRUE(printTextLines(printer, {"CQ CQ CQ de test", "", "a second line of words"}, nullptr));

        // Where each word stands, in points from the top left of its page.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
        double left = 1e9, top = 1e9;
        int words = 0;
        for (auto m = word.globalMatch(boxes); m.hasNext(); ++words) {
            const QRegularExpressionMatch found = m.next();
            left = std::min(left, found.captured(1).toDouble());
            top = std::min(top, found.captured(2).toDouble());
        }
        ASSERT_GT(words, 0);
        const double edgeMm = std::max(chosenMm, 6.0);
        EXPECT_GE(left * 25.4 / 72.0, edgeMm);
        EXPECT_GE(top * 25.4 / 72.0, edgeMm);
        EXPECT_GE(printer.pageLayout().margins(QPageLayout::Millimeter).left(), std::max(chosenMm, 10.0));
    }
}

TEST_F(WindowTest, PrintingTheEditorPrintsItsTextAndCancellingPrintsNothing)
{
    window->memEdit->setPlainText(QStringLiteral("cq cq de dl1abc\nStra\u00DFe und Br\u00FCcke\n") + kMixedText);
    clickTab(2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("text.pdf");
    window->printer()->setOutputFormat(QPrinter::PdfFormat);
    window->printer()->setOutputFileName(pdf);
    {
        TextDialogs cancel;
        cancel.acceptPrint = false;
        auto answering = cancel.start();
        window->btnEdiDruck->click();
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));

    TextDialogs dialogs;
    auto answering = dialogs.start();
    window->btnEdiDruck->click();
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // Every character as it is, also those the program's code page lacks.
    EXPECT_EQ(nonEmptyLines(pages[0]), (QStringList{QStringLiteral("cq cq de dl1abc"),
                                                    QStringLiteral("Stra\u00DFe und Br\u00FCcke"), kMixedText}));
}

TEST_F(WindowTest, AFailedFirstSaveSpeaksOfNoOlderFile)
{
    // No file of the name was there: the line says only that it was not saved,
    // and why, here in English.
    QTemporaryDir dir;
    const QString path = dir.filePath("neu.txt");
    logABigText(window->checkLog);
    window->rbtEnglisch->setChecked(true);
    clickTab(1);
    TextDialogs dialogs{path};
    FileSizeSqueeze squeeze;   // fails the write as a full disk does
    ASSERT_NO_FATAL_FAILURE(squeeze.tighten());
    {
        auto answering = dialogs.start();
        window->btnKontrSpeich->click();
    }
    squeeze.undo();

    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("neu.txt was not saved (cannot write the file: the file grows too large)."));
}
