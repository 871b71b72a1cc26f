// The copy panel with real widgets: typing, scoring, the marked comparison,
// the lesson note, the progress view and clearing, in both languages.

#include "app/CopyPanel.h"
#include "app/ProgressView.h"
#include "app/TextCatalogue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Drives a real CopyPanel over a CopySession whose statistics file lies in a temporary folder. A
// test gives the session the sent text, puts a copy into memCopy and has it scored by the button,
// its handler or runFinished(); it then reads the labels, the session's statistics and, through a
// second CopySession on the same path, what reached the disk. The sent text has to be set before
// scoring, as the copy is compared with it. The language changes in two steps: the offset in
// texts, then applyTexts(). The ProgressViewPaint tests use the progress view alone, without
// session or panel.
class CopyPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path names a file that does not exist yet. The test that puts a folder in its place
        // relies on the constructor not creating it.
        session = std::make_unique<CopySession>(dir.filePath("QuillboxStats.txt"));
        texts.languageOffset = TextCatalogue::kEnglish;
        // The panel looks its texts up through this lambda, which reads the fixture's catalogue at
        // the time of the call, so a changed languageOffset counts from the next lookup on.
        panel = std::make_unique<CopyPanel>(*session, [this](uint16_t n) { return texts.LoadText(n); });
        panel->now = [] { return std::string("2026-12-20 10:00:00"); };
        // 26 letters, whatever a test sends: the progress view is expected to hold 26 bars after
        // only k, m and e were sent.
        panel->currentPool = [] { return std::string("abcdefghijklmnopqrstuvwxyz"); };
        panel->show();
    }

    void type(const QString& text) { QTest::keyClicks(panel->memCopy, text); }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // panel goes before the session it refers to and the texts its lambda reads, and the folder is
    // removed last.
    QTemporaryDir dir;
    TextCatalogue texts;
    std::unique_ptr<CopySession> session;
    std::unique_ptr<CopyPanel> panel;
};

TEST_F(CopyPanelTest, TypedCopyIsScoredAndMarked)
{
    EXPECT_EQ(panel->lblScore->text(), "No run to compare with yet.");
    // The blank and the [AR] are not counted, which leaves ten characters. In the copy X stands
    // for c (1 wrong) and h is left out (1 missed), so 8 of 10 are right.
    session->setSentText("abcde fghij [AR]", 0);
    type("abXde fgij");
    QTest::mouseClick(panel->btnScore, Qt::LeftButton);
    ASSERT_TRUE(panel->lastResult());
    EXPECT_EQ(panel->lblScore->text(), "8 of 10 characters right: 80 % (1 wrong, 1 missed, 0 extra)");
    EXPECT_EQ(panel->lblWorst->text(), "Worst characters: c 0/1   h 0/1");
    const QString html = panel->memMarked->toHtml();
    // The comparison has three rows: sent, copied and marks. The missed h gets a "_" in the copied
    // row, so that i and j stay under their originals; "#" stands under the wrong character at
    // column 2 and "-" under the missed one at column 8.
    EXPECT_TRUE(panel->memMarked->toPlainText().contains("abcde fghij\nabXde fg_ij\n  #     -"));
    EXPECT_TRUE(html.contains("#c62828")) << "wrong characters in red";
    EXPECT_TRUE(html.contains("#e65100")) << "missed characters in orange";
    // The score reached the statistics file.
    EXPECT_EQ(CopySession(session->statsFile().path()).stats().runs.size(), 1u);

    // German.
    texts.languageOffset = TextCatalogue::kGerman;
    // The new offset alone changes nothing on the screen. applyTexts() also words the score
    // already shown anew, with no second scoring.
    panel->applyTexts();
    EXPECT_EQ(panel->btnScore->text(), "&Bewerten");
    EXPECT_EQ(panel->lblScore->text(), "8 von 10 Zeichen richtig: 80 % (1 falsch, 1 fehlen, 0 zu viel)");
    EXPECT_EQ(panel->lblWorst->text(), "Schwächste Zeichen: c 0/1   h 0/1");
    EXPECT_FALSE(panel->ckbTypeCopy->toolTip().isEmpty());
}

TEST_F(CopyPanelTest, ThePercentIsRoundedAndAFaultlessCopyIsSaidPlainly)
{
    session->setSentText("abcde fghij klmno", 0);
    // The whole middle group is missing. The comparison has to find klmno again after the gap: 5
    // missed and 0 wrong, not five wrong letters and a short end. 10 of 15 is 66.7 %, shown as 67
    // %.
    panel->memCopy->setPlainText("abcde klmno");
    panel->btnScoreClick();
    EXPECT_EQ(panel->lblScore->text(), "10 of 15 characters right: 67 % (0 wrong, 5 missed, 0 extra)");

    panel->memCopy->setPlainText("abcde fghij klmno");
    panel->btnScoreClick();
    EXPECT_EQ(panel->lblWorst->text(), "Every character sent was copied right.");
    texts.languageOffset = TextCatalogue::kGerman;
    panel->applyTexts();
    EXPECT_EQ(panel->lblWorst->text(), "Jedes gesendete Zeichen richtig mitgeschrieben.");
}

TEST_F(CopyPanelTest, NothingTypedIsNotScoredAndTheLastScoreIsTakenBackOnTheButton)
{
    panel->setTypeWhatYouHear(true);
    // The order of a real run: start, sent text, finish. With the option on, runFinished() does
    // the scoring itself, so an empty field must be caught there as well as on the button.
    panel->runStarted();
    session->setSentText("paris paris +", 0);
    panel->runFinished();   // the run ended and nothing was typed
    EXPECT_FALSE(panel->lastResult());
    EXPECT_EQ(panel->lblScore->text(), "Nothing typed: this run is not scored.");
    EXPECT_TRUE(session->stats().empty());
    EXPECT_FALSE(panel->btnTakeBack->isEnabled());

    // The same run can still be scored by hand afterwards, since the session keeps its sent text.
    type("paris pxris");
    QTest::mouseClick(panel->btnScore, Qt::LeftButton);
    ASSERT_EQ(session->stats().runs.size(), 1u);
    ASSERT_TRUE(panel->btnTakeBack->isEnabled());
    EXPECT_EQ(panel->btnTakeBack->text(), "Take bac&k");
    EXPECT_FALSE(panel->btnTakeBack->toolTip().isEmpty());
    QTest::mouseClick(panel->btnTakeBack, Qt::LeftButton);
    EXPECT_TRUE(session->stats().empty());
    // A new session reads the file from the disk, so this shows that the run left the file too,
    // not just the statistics in memory.
    EXPECT_TRUE(CopySession(session->statsFile().path()).stats().empty());
    EXPECT_FALSE(panel->lastResult());
    EXPECT_EQ(panel->lblScore->text(), "The last scored run has been taken out of the statistics.");
    EXPECT_FALSE(panel->btnTakeBack->isEnabled());

    texts.languageOffset = TextCatalogue::kGerman;
    // The message about the run taken back is reworded as well, so the panel must know which state
    // it shows and not just keep the finished text.
    panel->applyTexts();
    EXPECT_EQ(panel->btnTakeBack->text(), "Zur\u00fcck&nehmen");
    EXPECT_EQ(panel->lblScore->text(), "Der zuletzt bewertete Durchgang ist zur\u00fcckgenommen.");
    panel->memCopy->clear();
    panel->btnScoreClick();
    EXPECT_EQ(panel->lblScore->text(), "Nichts getippt: dieser Durchgang wird nicht bewertet.");
    // The button keeps to the panel's row, beside the option.
    EXPECT_LE(panel->ckbTypeCopy->geometry().right(), panel->btnTakeBack->x());
    EXPECT_LE(panel->btnTakeBack->geometry().right(), panel->width());
}

TEST_F(CopyPanelTest, TypeWhatYouHearFocusesAtTheStartAndScoresAtTheEnd)
{
    // QApplication::focusWidget() gives a widget of the active window only; without this the focus
    // check below would have nothing to find.
    QApplication::setActiveWindow(panel.get());
    type("old copy");
    panel->runStarted();   // option off: nothing changes
    EXPECT_EQ(panel->memCopy->toPlainText(), "old copy");

    panel->setTypeWhatYouHear(true);
    // Leaves the progress page in front, so that index 0 below proves that runStarted() brings the
    // copy page back.
    panel->btnProgressClick();
    panel->runStarted();
    EXPECT_EQ(panel->stkCopy->currentIndex(), 0);
    EXPECT_TRUE(panel->memCopy->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), panel->memCopy);
    type("paris paris");
    // The second argument is the lesson number that the lesson note uses. The closing "+" is not
    // held against the copy: "paris paris" alone gives 100 %.
    session->setSentText("paris paris +", 2);
    panel->runFinished();
    ASSERT_TRUE(panel->lastResult());
    EXPECT_EQ(panel->lastResult()->shownPercent(), 100);
}

TEST_F(CopyPanelTest, TheLessonNoteAfterThreeGoodRunsAndAReadOnlyFileSaidOnce)
{
    for (int run = 0; run < 3; ++run) {
        session->setSentText("elvel velle", 1);
        panel->memCopy->setPlainText("elvel velle");
        panel->btnScoreClick();
        // The note must be empty after runs 0 and 1 and present after run 2, so three good runs
        // are needed and two are not enough.
        EXPECT_EQ(panel->lblNote->text().isEmpty(), run < 2) << run;
    }
    EXPECT_EQ(panel->lblNote->text(), "The last three runs of lesson 1 were at 90 % or better: on to lesson 2?");

    // The file exists by now, written by the three runs above; setPermissions() would fail on a
    // missing one.
    ASSERT_TRUE(QFile::setPermissions(session->statsFile().path(), QFileDevice::ReadOwner));
    session->setSentText("abc", 0);
    panel->memCopy->setPlainText("abc");
    panel->btnScoreClick();
    EXPECT_TRUE(panel->lblNote->text().startsWith("The statistics file cannot be written (the file is read-only)"));
    EXPECT_EQ(panel->lblScore->text(), "3 of 3 characters right: 100 % (0 wrong, 0 missed, 0 extra)");
    // The file is still read-only, so this scoring meets the same obstacle, but the note must not
    // repeat it.
    panel->btnScoreClick();
    EXPECT_FALSE(panel->lblNote->text().contains("statistics file")) << "said once";
}

TEST_F(CopyPanelTest, ProgressViewAndClearingWithConfirmation)
{
    session->setSentText("kkkk mmmm eeee", 0);
    // k is right in 2 of 4 (50 %), m in 1 of 4 (25 %) and e in 4 of 4. The weakest comes first, so
    // m is bar 0 and k is bar 1.
    panel->memCopy->setPlainText("kkxx mxxx eeee");
    panel->btnScoreClick();
    QTest::mouseClick(panel->btnProgress, Qt::LeftButton);
    EXPECT_EQ(panel->stkCopy->currentIndex(), 1);
    const ProgressData& data = panel->pbxProgress->data();
    ASSERT_EQ(data.bars.size(), 26u);
    EXPECT_EQ(data.bars[0].character, 'm');
    EXPECT_EQ(data.bars[1].character, 'k');
    EXPECT_EQ(data.scores.size(), 1u);
    // It paints without trouble, with data and without.
    EXPECT_FALSE(panel->pbxProgress->grab().isNull());

    QString asked;
    // Replacing confirm keeps the modal message box from opening and waiting for an answer. This
    // one notes the question and declines.
    panel->confirm = [&](const QString& q) { asked = q; return false; };
    QTest::mouseClick(panel->btnClearStats, Qt::LeftButton);
    EXPECT_EQ(asked, "Clear all the statistics of your copies?");
    EXPECT_FALSE(session->stats().empty()) << "declined";
    panel->confirm = [](const QString&) { return true; };
    QTest::mouseClick(panel->btnClearStats, Qt::LeftButton);
    EXPECT_TRUE(session->stats().empty());
    // The view was on show during the clearing, so its data must have been renewed at once,
    // without leaving the page and coming back.
    EXPECT_TRUE(panel->pbxProgress->data().scores.empty());
    EXPECT_TRUE(CopySession(session->statsFile().path()).stats().empty());
    EXPECT_FALSE(panel->pbxProgress->grab().isNull());
    QTest::mouseClick(panel->btnBack, Qt::LeftButton);
    EXPECT_EQ(panel->stkCopy->currentIndex(), 0);
}

// Why the statistics file cannot be written is said in the interface's
// language too.
TEST_F(CopyPanelTest, AReadOnlyFileIsReportedInGerman)
{
    texts.languageOffset = TextCatalogue::kGerman;
    panel->applyTexts();
    session->setSentText("abc", 0);
    panel->memCopy->setPlainText("abc");
    // This first scoring creates the file, which must exist before it can be made read-only.
    panel->btnScoreClick();
    ASSERT_TRUE(QFile::setPermissions(session->statsFile().path(), QFileDevice::ReadOwner));
    panel->btnScoreClick();
    EXPECT_EQ(panel->lblNote->text(), "Die Statistikdatei kann nicht geschrieben werden (die Datei ist "
                                      "schreibgesch\u00fctzt); die Bewertung geht weiter.");
}

TEST_F(CopyPanelTest, AFileThatCannotBeReplacedIsReportedWithItsReasonInGerman)
{
    texts.languageOffset = TextCatalogue::kGerman;
    panel->applyTexts();
    // The folder takes the path before anything is scored, so the first attempt to write already
    // fails.
    ASSERT_TRUE(QDir().mkdir(session->statsFile().path()));   // a folder where the file should be
    session->setSentText("abc", 0);
    panel->memCopy->setPlainText("abc");
    panel->btnScoreClick();
    EXPECT_EQ(panel->lblNote->text(), "Die Statistikdatei kann nicht geschrieben werden (die Datei kann nicht "
                                      "ersetzt werden: an ihrer Stelle steht ein Ordner); die Bewertung geht weiter.");
    // The whole note is shown, above the buttons and below the worst characters.
    const QRect note = panel->lblNote->geometry();
    // The long German reason wraps. heightForWidth() tells how tall the label must be at its
    // present width to show every line of it.
    EXPECT_GE(note.height(), panel->lblNote->heightForWidth(note.width()));
    EXPECT_LT(note.bottom(), panel->btnProgress->y());
    EXPECT_LT(panel->lblWorst->geometry().bottom(), note.top());
    EXPECT_LT(panel->memMarked->geometry().bottom(), panel->lblWorst->y());
}

// The question before clearing speaks the interface's language, its buttons too.
TEST_F(CopyPanelTest, TheClearingQuestionIsAskedInBothLanguages)
{
    session->setSentText("eeee", 0);
    panel->memCopy->setPlainText("eeee");
    panel->btnScoreClick();
    // A second panel on the same session, with its own German copy of the catalogue, so that both
    // languages exist side by side and the fixture's texts stay English.
    CopyPanel german(*session, [this](uint16_t n) {
        TextCatalogue de = texts;
        de.languageOffset = TextCatalogue::kGerman;
        return de.LoadText(n);
    });
    for (CopyPanel* p : {panel.get(), &german}) {
        QStringList seen;
        // The question blocks btnClearStatsClick() until it is answered, so the answer is queued
        // beforehand and runs in the box's own event loop. Capturing seen by reference works
        // because the call below does not return before the click on No.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            seen << box->text();
            for (QAbstractButton* b : box->buttons())
                seen << b->text();
            box->button(QMessageBox::No)->click();
        });
        p->btnClearStatsClick();
        // Both panels share the statistics, so the No of the first round also leaves the second
        // something to ask about.
        EXPECT_FALSE(session->stats().empty()) << "answered no";
        if (p == panel.get())
            EXPECT_EQ(seen, (QStringList{"Clear all the statistics of your copies?", "&Yes", "&No"}));
        else
            EXPECT_EQ(seen, (QStringList{"Die ganze Statistik der Abschriften l\u00f6schen?", "&Ja", "&Nein"}));
    }
}

// A character never copied right is the worst of all: its bar must be seen,
// not an empty place among the others.
TEST(ProgressViewPaint, ACharacterNeverCopiedRightShowsABar)
{
    ProgressView view;
    view.resize(399, 340);
    ProgressData data;
    // Each pair is right and sent: k 0 of 3, e 3 of 3. The weaker k stands first and so takes the
    // left half.
    data.bars = {{'k', {0, 3}}, {'e', {3, 3}}};
    data.scores = {50.0};
    view.setData(data);
    const QImage image = view.grab().toImage();
    // Each bar owns half of the view's width; count the pixels in each half
    // that have the colour of its share.
    auto count = [&](int x0, int x1, QColor colour) {
        // Only pixels of exactly this colour count, so blended edges are left out. The rows
        // scanned are the upper three fifths, 204 of 340.
        int n = 0;
        for (int y = 0; y < image.height() * 3 / 5; ++y)
            for (int x = x0; x < x1; ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    const int half = image.width() / 2;
    EXPECT_GT(count(half, image.width(), QColor(40, 150, 60)), 100);   // e: a full green bar
    EXPECT_GT(count(0, half, QColor(200, 40, 40)), 50);                 // k: a red stub
}

// The labels of the score line stay apart at every height of the view,
// "100 %" and "90 %" included, and clear of the caption above them.
TEST(ProgressViewPaint, TheScoreLinesLabelsNeverTouch)
{
    ProgressView view;
    const QFontMetrics fm(view.font());
    // Goes through heights from cramped to roomy, because the room between two labels shrinks with
    // the view while the font keeps its size.
    for (int height = 60; height <= 400; height += 5) {
        SCOPED_TRACE(height);
        const QRect area(6, 0, 387, height);
        const ScoreAxis axis = ProgressView::scoreAxis(area, fm);
        for (size_t i = 0; i < axis.labels.size(); ++i) {
            EXPECT_GT(axis.labels[i].place.top(), area.top() + fm.height());
            if (i > 0) {
                // Labels run from the bottom up, so label i lies above label i - 1.
                // QRect::bottom() is the last row inside, so with the extra 1 at least one empty
                // row must part the two.
                EXPECT_LT(axis.labels[i].place.bottom() + 1, axis.labels[i - 1].place.top())
                    << axis.labels[i].percent << " over " << axis.labels[i - 1].percent;
            }
        }
    }
    // In the copy panel the target line keeps its label, and so does the top.
    const ScoreAxis shown = ProgressView::scoreAxis(QRect(6, 207, 387, 129), fm);
    // The loop above would also pass with too few labels, so the exact set is checked here for one
    // size.
    std::vector<int> percents;
    for (const ScoreAxis::Label& l : shown.labels)
        percents.push_back(l.percent);
    EXPECT_EQ(percents, (std::vector<int>{0, 50, 90, 100}));
}

TEST_F(CopyPanelTest, WeakCharactersFirstReachesTheWeighting)
{
    EXPECT_FALSE(session->weighting().on);
    // The click goes through the check box as a user would, setWeakFirst() sets it from code; both
    // must arrive in the session's weighting.
    QTest::mouseClick(panel->ckbWeakFirst, Qt::LeftButton);
    EXPECT_TRUE(session->weighting().on);
    panel->setWeakFirst(false);
    EXPECT_FALSE(session->weighting().on);
}

} // namespace
