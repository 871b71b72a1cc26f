// The page "Editor": its buttons follow the text, its options mirror the
// main page's, loading counts lines and can be cancelled, adjusting rewrites
// the text for keying, and typing ends a run.

#include "TextDialogSupport.h"
#include "WindowTestSupport.h"
#include "app/PanelWidgets.h"
#include "controls/TSpinSliderEdit.h"
#include "practice/TextFileLines.h"
#include "support/Files.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>

#include <unistd.h>

#include <functional>
#include <vector>

namespace {

class EditorPageTest : public WindowTest {
protected:
    std::vector<QPushButton*> textButtons() const
    {
        return {window->btnEdiLoesch, window->btnEdiAnpass, window->btnEdiSpeich, window->btnEdiDruck};
    }
    bool allEnabled(bool on) const
    {
        for (QPushButton* b : textButtons())
            if (b->isEnabled() != on)
                return false;
        return true;
    }

    /// Runs `step(k)` at the k-th message pump from now on (k = 1, 2, ...):
    /// the loading and adjusting loops pump once a line, so this is what a
    /// user sees and does while they work, line by line.
    void atEveryPump(std::function<bool(int)> step) { postPumpStep(std::move(step), 1); }

    /// Each pump posts the next one afresh: nothing holds a step but the
    /// posted action, so the last step is freed once it has run.
    void postPumpStep(std::function<bool(int)> step, int k)
    {
        timers.post([this, step = std::move(step), k] {
            if (step(k))
                postPumpStep(step, k + 1);
        });
    }

    /// Loads `path` through the open dialog.
    void load(const QString& path)
    {
        TextDialogs dialogs{path};
        auto answering = dialogs.start();
        window->btnEdiLaden->click();
    }
};

QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "zeile " + QByteArray::number(i) + "\r\n";
    return text;
}

} // namespace

TEST_F(EditorPageTest, TheButtonsAndTheLineCountFollowTheText)
{
    clickTab(2);
    EXPECT_TRUE(allEnabled(false)) << "an empty field: Clear, Adjust, Save and Print are off";
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("0"));

    QTest::keyClicks(window->memEdit, QStringLiteral("cq cq de dl1abc"));
    EXPECT_TRUE(window->editorChangedMark);
    EXPECT_TRUE(allEnabled(true));
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("1"));

    // A paragraph longer than the field's 48 columns counts as its lines.
    window->memEdit->setPlainText(QString(30, u'x') + QStringLiteral(" ") + QString(30, u'y') + QStringLiteral("\nz\n"));
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("3"));

    window->btnEdiLoesch->click();
    EXPECT_EQ(window->memEdit->toPlainText(), QString());
    EXPECT_TRUE(allEnabled(false));
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("0"));
    EXPECT_EQ(window->focusWidget(), window->memEdit);
}

TEST_F(EditorPageTest, TheLineCountShowsItsWholeNumber)
{
    clickTab(2);
    window->memEdit->setPlainText(QString(123456, u'\n'));   // 123456 empty lines
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("123456"));
    EXPECT_GE(window->lblZlZahl->width(), window->lblZlZahl->fontMetrics().horizontalAdvance(QStringLiteral("123456")));
    EXPECT_LT(window->lblZlZahl->geometry().right(), window->lblZlZl->x()) << "the count ends before its caption";
    EXPECT_EQ(window->lblZlZahl->x(), 409);
    window->btnEdiLoesch->click();
    EXPECT_EQ(window->lblZlZl->x(), 448) << "a short count leaves the caption in its place";
}

TEST_F(EditorPageTest, EnteringThePageMirrorsThePlainTextOptions)
{
    window->rbtZufallsKlartext->setChecked(true);
    window->ckbFilter->setChecked(true);
    window->rbtNormal->setEnabled(false);
    clickTab(2);
    EXPECT_TRUE(window->rbtEdiZufall->isChecked());
    EXPECT_FALSE(window->rbtEdiNormal->isChecked());
    EXPECT_TRUE(window->ckbEdiFilter->isChecked());
    EXPECT_FALSE(window->rbtEdiNormal->isEnabled());
    EXPECT_TRUE(window->rbtEdiZufall->isEnabled());
    EXPECT_EQ(window->focusWidget(), window->memEdit);
}

TEST_F(EditorPageTest, TheEditorsOptionsSetTheMainPagesOptions)
{
    clickTab(2);
    window->wordListStale = false;
    QTest::mouseClick(window->rbtEdiZufall, Qt::LeftButton);
    EXPECT_TRUE(window->rbtZufallsKlartext->isChecked());
    QTest::mouseClick(window->rbtEdiNormal, Qt::LeftButton);
    EXPECT_TRUE(window->rbtNormal->isChecked());

    QTest::mouseClick(window->ckbEdiFilter, Qt::LeftButton);
    EXPECT_TRUE(window->ckbFilter->isChecked());
    EXPECT_TRUE(window->wordListStale) << "the filter's own handler ran";
    QTest::mouseClick(window->ckbEdiFilter, Qt::LeftButton);
    EXPECT_FALSE(window->ckbFilter->isChecked());
}

TEST_F(EditorPageTest, LoadingWrapsLongLinesAndMakesTheFileThePracticeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lang.txt");
    ASSERT_TRUE(writeAll(path, "kurz\r\n" + QByteArray(300, 'x') + "\r\nM\xFCnchen\r\n"));
    clickTab(2);
    load(path);
    // Windows-1252 umlauts (the file is not UTF-8); the word of 300
    // characters comes as a line of 255 and one of 45, which the field shows
    // as six lines of 48 and one of 15, and one more.
    EXPECT_EQ(window->memEdit->toPlainText(), QStringLiteral("kurz\n") + QString(255, u'x') + QStringLiteral("\n")
                                                  + QString(45, u'x') + QStringLiteral("\nM\u00FCnchen"));
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("9"));
    EXPECT_EQ(window->practiceFileName, path);
    EXPECT_EQ(window->pnlDateiName->text(), QStringLiteral("lang.txt"));
    EXPECT_FALSE(window->lblQRX->isVisible());
    EXPECT_FALSE(window->btnEdiAbbruch->isEnabled());
    EXPECT_TRUE(window->tabTabSet->isEnabled());
    EXPECT_TRUE(window->btnStart->isEnabled());
    EXPECT_TRUE(window->btnExit->isEnabled());
    EXPECT_TRUE(window->rbtKlartext->isEnabled()) << "the run controls are unlocked again";
    EXPECT_TRUE(allEnabled(true));
}

TEST_F(EditorPageTest, ALongParagraphLoadedAndSavedKeepsAllItsWords)
{
    QByteArray paragraph;
    for (int i = 1; paragraph.size() < 664; ++i)
        paragraph += "wort" + QByteArray::number(i) + ' ';
    paragraph.truncate(664);
    ASSERT_GT(paragraph.size(), 2 * TextFileLines::kMaxLineChars);
    QTemporaryDir dir;
    const QString in = dir.filePath("absatz.txt"), out = dir.filePath("gespeichert.txt");
    ASSERT_TRUE(writeAll(in, paragraph + "\r\nende\r\n"));
    clickTab(2);
    load(in);
    {
        TextDialogs dialogs{out};
        auto answering = dialogs.start();
        window->btnEdiSpeich->click();
    }
    const auto words = [](const QByteArray& text) { return QString::fromLatin1(text).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts); };
    EXPECT_EQ(words(readAll(out)), words(paragraph + " ende"));
    for (const QString& line : window->memEdit->toPlainText().split(u'\n'))
        EXPECT_LE(line.size(), TextFileLines::kMaxLineChars);
}

TEST_F(EditorPageTest, WhileLoadingTheCounterMovesAndEscCancelsKeepingTheText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.txt");
    ASSERT_TRUE(writeAll(path, numberedLines(100)));
    window->memEdit->setPlainText(QStringLiteral("the text before"));
    clickTab(2);

    // Pump 1 is the one before the first line; pump k + 1 follows line k.
    std::vector<QString> counts;
    bool lockedWhileLoading = false;
    atEveryPump([&](int pump) {
        counts.push_back(window->lblZlZahl->text());
        if (pump == 2)
            lockedWhileLoading = window->lblQRX->isVisible() && !window->tabTabSet->isEnabled()
                                 && !window->btnStart->isEnabled() && window->btnEdiAbbruch->isEnabled();
        if (pump == 26) {   // after line 25
            QTest::keyClick(window.get(), Qt::Key_Escape);
            return false;
        }
        return true;
    });
    load(path);

    EXPECT_TRUE(lockedWhileLoading);
    // counts[k] is what the counter showed after line k: the old count
    // until the tenth line, then every ten lines the lines read.
    EXPECT_EQ(counts[9], QStringLiteral("1"));
    EXPECT_EQ(counts[10], QStringLiteral("10"));
    EXPECT_EQ(counts[19], QStringLiteral("10"));
    EXPECT_EQ(counts[20], QStringLiteral("20"));
    EXPECT_EQ(window->memEdit->toPlainText(), QStringLiteral("the text before"));
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("20"));
    EXPECT_FALSE(window->editorCancelMark);
    EXPECT_FALSE(window->lblQRX->isVisible());
    EXPECT_TRUE(window->tabTabSet->isEnabled());
    EXPECT_TRUE(window->btnStart->isEnabled());
    EXPECT_FALSE(window->btnEdiAbbruch->isEnabled());
}

TEST_F(EditorPageTest, ATenMegabyteFileKeepsTheWindowAliveAndCanBeCancelled)
{
    // 10 MB in 220 000 lines; cancelled after 150 000 of them.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    QByteArray line = "the quick brown fox jumps over the lazy dog 0123\r\n";
    QByteArray big;
    big.reserve(220000 * line.size());
    for (int i = 0; i < 220000; ++i)
        big += line;
    ASSERT_GE(big.size(), 10 * 1000 * 1000);
    ASSERT_TRUE(writeAll(path, big));
    clickTab(2);

    int pumps = 0;
    int countRises = 0;
    QString lastCount = window->lblZlZahl->text();
    atEveryPump([&](int pump) {
        pumps = pump;
        if (window->lblZlZahl->text() != lastCount) {
            lastCount = window->lblZlZahl->text();
            ++countRises;
        }
        if (pump == 150001) {
            window->btnEdiAbbruch->click();
            return false;
        }
        return true;
    });
    load(path);
    EXPECT_EQ(pumps, 150001) << "the window pumped once a line";
    EXPECT_EQ(countRises, 15000) << "the counter moved every ten lines";
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("150000"));
    EXPECT_EQ(window->memEdit->toPlainText(), QString());
}

TEST_F(EditorPageTest, WhileLoadingOrAdjustingTheFieldRefusesTypingAndTakesItAgainAfter)
{
    // What the user types while the new text is being built would be lost
    // when it replaces the field: the field stays readable but takes no
    // typing until the operation is over, however it ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("drei.txt");
    ASSERT_TRUE(writeAll(path, "eins\r\nzwei\r\ndrei\r\n"));
    const QString before = QStringLiteral("a=b\nc;d\ne_f");
    struct Case {
        const char* name;
        bool adjust;
        bool cancel;
        QString after;
    };
    const Case cases[] = {
        {"load", false, false, QStringLiteral("eins\nzwei\ndrei")},
        {"load cancelled", false, true, before},
        {"adjust", true, false, QStringLiteral("a = b\nc, d\ne = f")},
        {"adjust cancelled", true, true, before},
    };
    clickTab(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->memEdit->setPlainText(before);
        bool readOnlyMeanwhile = false;
        atEveryPump([&](int pump) {
            if (pump == 2) {   // after the first line
                readOnlyMeanwhile = window->memEdit->isReadOnly() && window->memEdit->isEnabled();
                QTest::keyClicks(window->memEdit, QStringLiteral("typed"));
            }
            if (pump == 3 && c.cancel)
                window->btnEdiAbbruch->click();
            return pump < 3;
        });
        if (c.adjust)
            window->btnEdiAnpass->click();
        else
            load(path);
        EXPECT_TRUE(readOnlyMeanwhile);
        EXPECT_EQ(window->memEdit->toPlainText(), c.after);
        EXPECT_FALSE(window->memEdit->isReadOnly());
        window->memEdit->moveCursor(QTextCursor::End);
        QTest::keyClicks(window->memEdit, QStringLiteral("!"));
        EXPECT_EQ(window->memEdit->toPlainText(), c.after + u'!') << "the field takes typing again";
    }
}

TEST_F(EditorPageTest, ALoadedFileIsSavedBackByteForByte)
{
    // Every byte of the code page that is a character of a text, the
    // no-break space (0xA0) among them, comes back as it was.
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    const QByteArray bytes = "Preis:\xA0" "10\xA0\x80, Stra\xDF" "e \xE4\r\n"
                             "\xA0\xA0 zwei vorn\r\n"
                             + high.left(32) + "\r\n" + high.mid(32, 32) + "\r\n" + high.mid(64, 32) + "\r\n"
                             + high.mid(96) + "\r\n";
    QTemporaryDir dir;
    ASSERT_TRUE(writeAll(dir.filePath("hin.txt"), bytes));
    clickTab(2);
    load(dir.filePath("hin.txt"));
    TextDialogs dialogs{dir.filePath("her.txt")};
    {
        auto answering = dialogs.start();
        window->btnEdiSpeich->click();
    }
    EXPECT_EQ(readAll(dir.filePath("her.txt")).toHex(' ').toStdString(), bytes.toHex(' ').toStdString());
}

TEST_F(EditorPageTest, AFileThatDoesNotExistIsTakenAsNameOnly)
{
    QTemporaryDir dir;
    window->memEdit->setPlainText(QStringLiteral("stays"));
    clickTab(2);
    // The dialog only offers existing files; a name that vanished in between
    // is what reaches the handler then.
    TextDialogs dialogs{dir.filePath("gone.txt")};
    ASSERT_TRUE(writeAll(dir.filePath("gone.txt"), "x"));
    QObject::connect(window->dlgOpen(), &QFileDialog::accepted, [&] { QFile::remove(dir.filePath("gone.txt")); });
    auto answering = dialogs.start();
    window->btnEdiLaden->click();
    EXPECT_EQ(window->memEdit->toPlainText(), QStringLiteral("stays"));
    EXPECT_EQ(window->pnlDateiName->text(), QStringLiteral("gone.txt"));
    EXPECT_TRUE(window->tabTabSet->isEnabled());
}

TEST_F(EditorPageTest, AnUnreadableFileLeavesTheTextAndUnlocksTheWindow)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files without read permission";
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.txt");
    ASSERT_TRUE(writeAll(path, "secret\r\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    window->memEdit->setPlainText(QStringLiteral("stays"));
    clickTab(2);
    load(path);
    EXPECT_EQ(window->memEdit->toPlainText(), QStringLiteral("stays"));
    EXPECT_FALSE(window->memEdit->isReadOnly()) << "the field takes typing again";
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("1"));
    EXPECT_FALSE(window->lblQRX->isVisible());
    EXPECT_TRUE(window->tabTabSet->isEnabled());
    EXPECT_TRUE(window->btnStart->isEnabled());
    EXPECT_FALSE(window->btnEdiAbbruch->isEnabled());
}

TEST_F(EditorPageTest, AdjustRewritesEveryLineForKeying)
{
    // A no-break space (as a loaded file may hold it) parts two words as a
    // blank does.
    window->memEdit->setPlainText(QStringLiteral("a=b;c_d\n\n(((\nHallo, wie geht's? -- Gut!\naaaa    bbbb\n"
                                                 "10\u00A0km, z.\u00A0B."));
    clickTab(2);
    window->btnEdiAnpass->click();
    EXPECT_EQ(window->memEdit->toPlainText(),
              QStringLiteral("a = b, c = d\nHallo,  wie gehts?  =  =  Gut. \naa  bb\n10 km,  z.  B. "));
    EXPECT_EQ(window->lblZlZahl->text(), QStringLiteral("4"));
    EXPECT_FALSE(window->lblQRX->isVisible());
    EXPECT_TRUE(window->btnStart->isEnabled());
    EXPECT_TRUE(window->rbtKlartext->isEnabled());
    EXPECT_FALSE(window->btnEdiAbbruch->isEnabled());
}

TEST_F(EditorPageTest, CancellingAdjustLeavesTheText)
{
    const QString text = QStringLiteral("a=b\nc;d\ne_f");
    window->memEdit->setPlainText(text);
    clickTab(2);
    atEveryPump([&](int pump) {
        if (pump == 3) {   // the loop's second line
            window->btnEdiAbbruch->click();
            return false;
        }
        return true;
    });
    window->btnEdiAnpass->click();
    EXPECT_EQ(window->memEdit->toPlainText(), text);
    EXPECT_FALSE(window->editorCancelMark);
    EXPECT_FALSE(window->btnEdiAbbruch->isEnabled());
    EXPECT_TRUE(window->btnStart->isEnabled());
}

TEST_F(EditorPageTest, TypingInTheEditorStopsAPlainTextRun)
{
    window->frameMarks.ready = true;
    window->spnBpm->setValue(60);
    window->spnGruppenZahl->setValue(60);
    window->ckbBlaster->setChecked(false);
    clickTab(2);
    QTest::keyClicks(window->memEdit, QStringLiteral("eee eee eee eee eee"));
    window->rbtKlartext->setChecked(true);
    const TimeMs start = timers.nowMs();
    timers.callAt(start + 4000, [this] { QTest::keyClicks(window->memEdit, QStringLiteral("x")); });
    QTest::mouseClick(window->btnStart, Qt::LeftButton);
    // The run ends with the element being keyed, not after its 60 seconds.
    EXPECT_GE(timers.nowMs() - start, 4000);
    EXPECT_LE(timers.nowMs() - start, 4300) << "the run ended when the text changed";
    EXPECT_EQ(window->runState, RunState::Idle);
    EXPECT_TRUE(window->btnStart->isEnabled());
    const std::string log = window->checkLog.text();
    EXPECT_EQ(log.rfind("eee e", 0), 0u) << "[" << log << "]";   // keyed from the first word
    EXPECT_EQ(log.find("[AR]"), std::string::npos) << "stopped, not ended";
}
