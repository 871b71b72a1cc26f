// The plain-text sources on the main page: the word list rebuilt from the
// editor at the next page change, the start word, the filter options and the
// file dialog of the file mode.

#include "TextDialogSupport.h"
#include "WindowTestSupport.h"
#include "app/PanelWidgets.h"
#include "support/Files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

using Words = std::vector<std::string>;

// The words come out in small letters with their punctuation attached, and "der" stays in twice,
// as nothing is sorted or merged here. Four words give a scroll range of 1 to 4, counted from 1,
// not from 0.
TEST_F(WindowTest, ThePageChangeAfterAnEditBuildsTheWordListFromTheFirstWord)
{
    clickTab(2);
    QTest::keyClicks(window->memEdit, QStringLiteral("Der Hund, der Hund."));
    clickTab(0);
    EXPECT_EQ(window->wordList, (Words{"der", "hund,", "der", "hund."}));
    EXPECT_EQ(window->lblWort->text(), QStringLiteral("4"));
    EXPECT_EQ(window->scrWort->minimum(), 1);
    EXPECT_EQ(window->scrWort->maximum(), 4);
    EXPECT_EQ(window->scrWort->value(), 1);
    EXPECT_EQ(window->lblWortNummer->text(), QStringLiteral("1"));
    EXPECT_EQ(window->scrWort->pageStep(), 50);

    // The start word follows the scroll bar; a rebuild starts from word 1 again.
    window->scrWort->setValue(3);
    EXPECT_EQ(window->lblWortNummer->text(), QStringLiteral("3"));
    clickTab(2);
    // The blank in front parts the new word from "hund.", which makes five words and not a longer
    // fourth one.
    QTest::keyClicks(window->memEdit, QStringLiteral(" bellt"));
    clickTab(0);
    EXPECT_EQ(window->wordList.size(), 5u);
    EXPECT_EQ(window->scrWort->value(), 1);
    EXPECT_EQ(window->lblWortNummer->text(), QStringLiteral("1"));
}

TEST_F(WindowTest, TheFilterAndItsSortingActOnTheNextRebuild)
{
    // The filter works with the characters of this box. "(xyz)" is dropped below although x, y and
    // z are among them, while "hund," and "hund." pass with their punctuation.
    window->cmbBu->setEditText(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));   // as the settings set it
    window->memEdit->setPlainText(QStringLiteral("Der Hund, der Hund. (xyz)"));
    // Cleared by hand before each change, so that a true afterwards can only come from the option
    // just switched.
    window->wordListStale = false;
    window->ckbFilter->setChecked(true);
    EXPECT_TRUE(window->wordListStale);
    window->wordListStale = false;
    // A check box reports a change only when its state really changes, so this step relies on the
    // sorting being on at the start.
    window->ckbFilterSort->setChecked(false);
    EXPECT_TRUE(window->wordListStale);

    // Called directly, without a page change. With the sorting off, the order of the text and the
    // second "der" are kept.
    window->BuildWordList();
    EXPECT_EQ(window->wordList, (Words{"der", "hund,", "der", "hund."}));
    // Sorting also merges equal words: the two "der" become one, while "hund," and "hund." differ
    // in their last character and both stay, the comma sorting before the full stop.
    window->ckbFilterSort->setChecked(true);
    window->BuildWordList();
    EXPECT_EQ(window->wordList, (Words{"der", "hund,", "hund."}));
    EXPECT_EQ(window->lblWort->text(), QStringLiteral("3"));
}

TEST_F(WindowTest, AnEmptyWordListLeavesTheScrollBarAtZero)
{
    window->memEdit->setPlainText(QStringLiteral("(((  )))"));
    window->ckbFilter->setChecked(true);
    // The filter leaves nothing, so the range must fall to 0 to 0; a minimum of 1 would offer a
    // start word that does not exist.
    window->BuildWordList();
    EXPECT_TRUE(window->wordList.empty());
    EXPECT_EQ(window->lblWort->text(), QStringLiteral("0"));
    EXPECT_EQ(window->scrWort->minimum(), 0);
    EXPECT_EQ(window->scrWort->maximum(), 0);
    EXPECT_EQ(window->lblWortNummer->text(), QStringLiteral("0"));
}

TEST_F(WindowTest, TheWordListReadsTheEditorsShownLines)
{
    // A word that the field's 48 columns split is two words, as the field shows it.
    window->memEdit->setPlainText(QString(50, u'a'));
    // The 50 letters fill one line of 48 and leave 2 for the next, hence the two words.
    window->BuildWordList();
    EXPECT_EQ(window->wordList, (Words{std::string(48, 'a'), "aa"}));
}

TEST_F(WindowTest, OpenChoosesTheFileOfTheFileModeWithoutStartingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("uebung.txt");
    ASSERT_TRUE(writeAll(path, "cq cq\r\n"));
    {
        // Made without a path, the helper cancels the dialog. It has to be started before the
        // click, which comes back only when the dialog is closed.
        TextDialogs cancel;
        auto answering = cancel.start();
        window->btnOpen->click();
    }
    EXPECT_TRUE(window->practiceFileName.isEmpty());
    EXPECT_FALSE(window->rbtDatei->isChecked());

    TextDialogs dialogs{path};
    auto answering = dialogs.start();
    window->btnOpen->click();
    // Choosing a file also selects the file mode, which the cancelled dialog left alone. The full
    // path is kept for reading, the panel shows the bare name, and no run begins.
    EXPECT_TRUE(window->rbtDatei->isChecked());
    EXPECT_EQ(window->practiceFileName, path);
    EXPECT_EQ(window->pnlDateiName->text(), QStringLiteral("uebung.txt"));
    EXPECT_EQ(window->runState, RunState::Idle);
}

TEST_F(WindowTest, TheOpenDialogOffersTextFilesAndAllFilesInTheLanguageShown)
{
    EXPECT_EQ(window->dlgOpen()->nameFilters(),
              (QStringList{QStringLiteral("Textdateien (*.txt *.pas *.ini)"), QStringLiteral("Alle Dateien (*)")}));
    EXPECT_EQ(window->dlgSave()->nameFilters(),
              (QStringList{QStringLiteral("Textdateien (*.txt)"), QStringLiteral("Alle Dateien (*)")}));
    // The filters are asked for again after the switch: the dialog must follow the language and
    // not keep the names it had first.
    window->rbtEnglisch->setChecked(true);
    EXPECT_EQ(window->dlgOpen()->nameFilters(),
              (QStringList{QStringLiteral("Text files (*.txt *.pas *.ini)"), QStringLiteral("All files (*)")}));
}

TEST_F(WindowTest, TheWordCountAndTheStartWordShowTheirWholeNumberInBothLanguages)
{
    // The labels grow with their numbers, and the language switch leaves
    // the count it does not caption.
    QString text;
    // Only ten different words, wort0 to wort9, but 2345 entries: repeated words count as long as
    // they are not sorted and merged.
    for (int i = 0; i < 2345; ++i)
        text += QStringLiteral("wort%1\n").arg(i % 10);
    window->memEdit->setPlainText(text);
    window->BuildWordList();
    window->scrWort->setValue(2345);
    // English comes first because the window starts in German; that way both steps are real
    // switches.
    for (QRadioButton* language : {window->rbtEnglisch, window->rbtDeutsch}) {
        language->setChecked(true);
        SCOPED_TRACE(language->objectName().toStdString());
        EXPECT_EQ(window->lblWort->text(), QStringLiteral("2345"));
        EXPECT_EQ(window->lblWortNummer->text(), QStringLiteral("2345"));
        for (QLabel* label : {window->lblWort, window->lblWortNummer}) {
            SCOPED_TRACE(label->objectName().toStdString());
            // The text alone could be right and still be cut off, so the label must be at least as
            // wide as its number in its own font.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_TRUE(label->isVisible());
        }
    }
}
