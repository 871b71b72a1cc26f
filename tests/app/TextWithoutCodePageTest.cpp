// Characters that Windows-1252 cannot hold (Ω, →, Cyrillic letters, an
// emoji): one rule in the window and on the command line alike. They are
// neither keyed nor logged: adjusting removes them, text and file runs leave
// them out, and no saved log holds a '?' or any other byte for them.

#include "TextDialogSupport.h"
#include "WindowTestSupport.h"

#include "support/Files.h"
#include "support/KeyedText.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

struct Case {
    const char* text;       ///< UTF-8, as typed or as a file holds it
    const char* words;      ///< what is keyed and logged, its words parted by one blank
};

const Case kCases[] = {
    {"\xCE\xA9mega ok", "mega ok"},                                  // Ω at a word's start
    {"\xCE\xA9mega \xE2\x86\x92 ok", "mega ok"},                     // → standing alone
    {"\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB7\xD0\xB5 cq", "cq"},             // a word of Cyrillic letters
    {"cq \xF0\x9F\x98\x80 de", "cq de"},                             // an emoji (two UTF-16 units)
    {"a\xE2\x86\x92" "b ok", "ab ok"},                                // → inside a word
};

/// The words of `text`, lowered, parted by one blank.
std::string words(const QString& text)
{
    return text.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(u' ').toStdString();
}

std::string words(const std::string& bytes)
{
    return words(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
}

/// The text of the last run in the check log.
std::string lastRun(const std::string& log)
{
    const size_t separator = log.rfind("\r\n\r\n");
    return separator == std::string::npos ? log : log.substr(separator + 4);
}

bool holdsNoStandIn(const QByteArray& bytes)
{
    return !bytes.contains('?') && !bytes.contains('\x7F');
}

class TextWithoutCodePage : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        oneSecondOfE(*window);
        window->spnGruppenZahl->setValue(3600);   // the text ends the run
        window->ckbFilter->setChecked(false);
    }

    /// What a run from the window keyed, read back from the speaker, without
    /// KA and AR.
    std::string keyedSince(size_t from) const
    {
        MorseTables tables;
        std::string keyed = DecodeKeyedText(bus.speakerEdges(from), 100, tables).text;
        std::erase(keyed, '>');
        std::erase(keyed, '+');
        return words(keyed);
    }

    void textRun(const QString& text)
    {
        window->memEdit->setPlainText(text);
        window->rbtKlartext->setChecked(true);
        window->rbtNormal->setChecked(true);
        clickTab(2);
        clickTab(0);   // leaving the editor builds the word list
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
    }

    void fileRun(const QString& path)
    {
        window->practiceFileName = path;
        window->rbtDatei->setChecked(true);
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
    }
};

TEST_F(TextWithoutCodePage, IsNeitherKeyedNorLoggedInTheWindow)
{
    QTemporaryDir dir;
    std::string allRuns;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);

        window->memEdit->setPlainText(text);
        clickTab(2);
        window->btnEdiAnpass->click();
        EXPECT_EQ(words(window->memEdit->toPlainText()), c.words) << "adjusted";
        clickTab(0);

        size_t from = bus.writes.size();
        textRun(text);
        EXPECT_EQ(words(lastRun(window->checkLog.text())), c.words) << "logged by a text run";
        EXPECT_EQ(keyedSince(from), c.words) << "keyed by a text run";

        const QString path = dir.filePath("text.txt");
        ASSERT_TRUE(writeAll(path, QByteArray(c.text) + "\r\n"));
        from = bus.writes.size();
        fileRun(path);
        EXPECT_EQ(words(lastRun(window->checkLog.text())), c.words) << "logged by a file run";
        EXPECT_EQ(keyedSince(from), c.words) << "keyed by a file run";
        allRuns += std::string(allRuns.empty() ? "" : " ") + c.words + " " + c.words;
    }

    // The check page saves the log of all those runs with nothing in their place.
    clickTab(1);
    const QString saved = dir.filePath("log.txt");
    TextDialogs dialogs{saved};
    auto answering = dialogs.start();
    window->btnKontrSpeich->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "the log holds nothing to ask about";
    const QByteArray log = readAll(saved);
    EXPECT_TRUE(holdsNoStandIn(log)) << log.toStdString();
    EXPECT_EQ(words(QString::fromLatin1(log)), allRuns);
}

#ifdef QUILLBOX_CLI
TEST(TextWithoutCodePageCli, IsNeitherKeyedNorLoggedByTheTextAndFileModes)
{
    QTemporaryDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const QString text = dir.filePath("text.txt"), log = dir.filePath("log.txt");
        ASSERT_TRUE(writeAll(text, QByteArray(c.text) + "\r\n"));
        for (const QStringList& mode : {QStringList{"--mode", "text", "--text-file", text},
                                        QStringList{"--mode", "file", "--file", text}}) {
            SCOPED_TRACE(mode[1].toStdString());
            QProcess cli;
            cli.start(QStringLiteral(QUILLBOX_CLI), QStringList{"render"} + mode
                                                        + QStringList{"--seed", "1", "--bpm", "300", "--out",
                                                                      dir.filePath("run.wav"), "--log", log});
            ASSERT_TRUE(cli.waitForFinished(60000));
            ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
            const QByteArray saved = readAll(log);
            EXPECT_TRUE(holdsNoStandIn(saved)) << saved.toStdString();
            EXPECT_EQ(words(QString::fromLatin1(saved)), c.words);
        }
    }
}
#endif

} // namespace
