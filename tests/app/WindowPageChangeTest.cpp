// Changing pages: the notebook follows the tab strip, entering and leaving
// the character-set page marks the pools for rebuilding, an edited editor
// text selects plain-text practice at the next change.

#include "WindowTestSupport.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

// Drives the real window by tab clicks and checks what each page change leaves behind in its
// public fields. Most tests follow one path: a click reaches the tab-change handler, which updates
// the marks and recorded texts before the notebook turns to the new page. The marks live in the
// window between clicks, so the order of visits within a test decides the result.
TEST_F(WindowTest, TheNotebookShowsThePageOfTheClickedTab)
{
    // Each index differs from the one before, and the first from the opening page 0, so every
    // click is a real change.
    for (int index : {3, 1, 5, 0, 4, 2}) {
        clickTab(index);
        EXPECT_EQ(window->tabTabSet->currentIndex(), index);
        EXPECT_EQ(window->nbkNotebook->currentIndex(), index);
    }
}

TEST_F(WindowTest, EnteringTheCharacterSetPageRecordsTheFieldsAndMarksThePools)
{
    ASSERT_FALSE(window->poolsRebuildMark);
    clickTab(3);
    EXPECT_TRUE(window->poolsRebuildMark);
    EXPECT_EQ(window->characterSetReference[1], QString());
    EXPECT_EQ(window->characterSetReference[2], QStringLiteral("äöü"));
    EXPECT_EQ(window->characterSetReference[3], QStringLiteral("0123456789"));
    EXPECT_EQ(window->characterSetReference[4], QStringLiteral(".,?/="));
    EXPECT_EQ(window->characterSetReference[5], QStringLiteral("~"));

    // Editing a field does not touch the recorded text; leaving clears the mark.
    window->cmbUml->setEditText(QStringLiteral("äö"));
    clickTab(0);
    EXPECT_FALSE(window->poolsRebuildMark);
    // The reference is written on entry only, so it still holds the text from before the edit.
    EXPECT_EQ(window->characterSetReference[2], QStringLiteral("äöü"));

    // Coming back records the edited text.
    clickTab(3);
    EXPECT_EQ(window->characterSetReference[2], QStringLiteral("äö"));
}

TEST_F(WindowTest, LeavingTheCharacterSetPageForAnyPageClearsTheMark)
{
    for (int target : {0, 1, 2, 4, 5}) {
        clickTab(3);
        ASSERT_TRUE(window->poolsRebuildMark);
        clickTab(target);
        EXPECT_FALSE(window->poolsRebuildMark) << "to page " << target;
    }
}

TEST_F(WindowTest, CalledWithTabThreeAtStartUpTheMarkIsSetWithoutChangingPage)
{
    // Calling the handler directly bypasses the tab strip, which is why the notebook stays on page
    // 0.
    window->tabTabSetChange(3);
    EXPECT_TRUE(window->poolsRebuildMark);
    EXPECT_EQ(window->nbkNotebook->currentIndex(), 0);
    // The first real tab change acts on it.
    clickTab(2);
    EXPECT_FALSE(window->poolsRebuildMark);
}

struct EditorChangeCase {
    PracticeMode mode;
    bool selectsPlainText;
};

class EditorChangeTest : public WindowTest, public ::testing::WithParamInterface<EditorChangeCase> {};

TEST_P(EditorChangeTest, AnEditedTextSelectsPlainTextAtTheNextChange)
{
    const EditorChangeCase c = GetParam();
    // Only the mode field is set; the radio buttons keep their state, so a later switch to plain
    // text must come from the page change.
    window->practiceMode = c.mode;
    clickTab(2);
    QTest::keyClicks(window->memEdit, QStringLiteral("cq de"));
    EXPECT_TRUE(window->editorChangedMark);
    ASSERT_TRUE(window->rbtGruppen->isChecked());

    clickTab(0);
    EXPECT_FALSE(window->editorChangedMark);
    // With RandomPlainText the edit mark is used up all the same, but the group button stays
    // selected.
    EXPECT_EQ(window->rbtKlartext->isChecked(), c.selectsPlainText);
}

INSTANTIATE_TEST_SUITE_P(Modes, EditorChangeTest,
                         ::testing::Values(EditorChangeCase{PracticeMode::CharacterGroups, true},
                                           EditorChangeCase{PracticeMode::PlainText, true},
                                           EditorChangeCase{PracticeMode::RandomPlainText, false}));

TEST_F(WindowTest, WithoutEditingTheModeStaysAsItIs)
{
    clickTab(2);
    clickTab(0);
    EXPECT_TRUE(window->rbtGruppen->isChecked());
    EXPECT_FALSE(window->rbtKlartext->isChecked());
}

TEST_F(WindowTest, TheSendPageFocusesItsStartButton)
{
    // Without an active window, focusWidget() would return null.
    QApplication::setActiveWindow(window.get());
    clickTab(4);
    EXPECT_EQ(QApplication::focusWidget(), window->btnStartGeben);
}

TEST_F(WindowTest, ThePageChangesOnlyAfterTheTabChangeWork)
{
    // When the notebook shows the new page, entering it has been handled.
    bool markedWhenShown = false;
    // The slot runs inside clickTab, at the moment the page turns. Had the page turned first, it
    // would have read the mark's initial false.
    QObject::connect(window->nbkNotebook, &QStackedWidget::currentChanged, window.get(),
                     [&] { markedWhenShown = window->poolsRebuildMark; });
    clickTab(3);
    EXPECT_TRUE(markedWhenShown);
}
