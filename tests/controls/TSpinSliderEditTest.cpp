// The spin-slider edit through its widget: reading and clamping, typing,
// the keys, the strip's buttons and slider, and its layout.
#include "controls/TSpinSliderEdit.h"

#include "ControlsTestSupport.h"
#include "controls/TSpinSliderButton.h"
#include "platform/VirtualTimerService.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <map>

namespace {

// The edit starts focused, with 200 in a range of 10 to 1500, a typing limit of four characters
// and a slider that takes two pixels per step. The line edit beside it is there to take the focus
// away, and the strip's repeats run on the virtual clock.
class SpinSliderEditTest : public ::testing::Test {
protected:
    SpinSliderEditTest()
    {
        edit = new TSpinSliderEdit(&host);
        edit->setGeometry(34, 114, 64, 26);
        edit->setMinValue(10);
        edit->setMaxValue(1500);
        edit->setSliderSpeed(-2);
        edit->setMaxLength(4);
        edit->setValue(200);
        edit->setTimerService(&clock);
        other = new QLineEdit(&host);
        other->setGeometry(150, 10, 60, 26);
        edit->show();
        other->show();
        edit->setFocus();
    }

    // Losing the focus is what makes the edit correct its text.
    void leaveField() { other->setFocus(); }
    // Sends key presses to an emptied field, so the text passes the character filter, which
    // setText in other tests goes round.
    void type(const QString& keys)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, keys);
    }

    TSpinSliderButton* strip() const { return edit->button(); }
    QWidget* slider() const { return strip()->sliderButton(); }

    // Drags the slider from `fromY` through each of `toY`, in its coordinates.
    void drag(int fromY, std::initializer_list<int> toY)
    {
        // Column 7 is the middle of the 15 pixel wide strip. The press sets the reference row from
        // which the first move is counted.
        QTest::mousePress(slider(), Qt::LeftButton, {}, QPoint(7, fromY));
        for (int y : toY)
            QTest::mouseMove(slider(), QPoint(7, y));
        // Releases at the last row, so that the release brings no movement of its own. toY must
        // not be empty, as its last element is read here.
        QTest::mouseRelease(slider(), Qt::LeftButton, {}, QPoint(7, *(toY.end() - 1)));
    }

    VirtualTimerService clock;   // outlives the controls on the host
    TestHost host;
    TSpinSliderEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(SpinSliderEditTest, ReadingAValueAboveTheMaximumReplacesTheText)
{
    edit->setText("2000");
    // The read itself rewrites the text, so the check of the text has to come after it.
    EXPECT_EQ(edit->Value(), 1500);
    EXPECT_EQ(edit->text(), "1500");
}

TEST_F(SpinSliderEditTest, WritingClampsAndIsNotCutByMaxLength)
{
    edit->setValue(5);
    EXPECT_EQ(edit->text(), "10");
    // The maximum goes up first, or 30000 would be clamped to 1500.
    edit->setMaxValue(30000);
    edit->setValue(30000);   // five digits into a field typed to four
    EXPECT_EQ(edit->text(), "30000");
    EXPECT_EQ(edit->Value(), 30000);
}

TEST_F(SpinSliderEditTest, LeavingTheFieldCorrectsItsText)
{
    // `value` is what a read gives while the field still has the focus, shownAfter the text once
    // it has lost it. For "-5" the read gives -5, and it takes leaving the field to raise the text
    // to 10.
    struct Case { const char* text; int32_t value; const char* shownAfter; };
    const Case cases[] = {
        {"", 10, "10"}, {"-", 10, "10"}, {"+", 10, "10"}, {"5-", 10, "10"},
        {"-5", -5, "10"}, {"5", 5, "10"}, {"2000", 1500, "1500"}, {"700", 700, "700"},
        {"12a", 10, "12a"},   // pasted text stays until it is edited
    };
    for (const Case& c : cases) {
        edit->setFocus();
        edit->setText(c.text);
        EXPECT_EQ(edit->Value(), c.value) << '"' << c.text << '"';
        leaveField();
        EXPECT_EQ(edit->text(), c.shownAfter) << '"' << c.text << '"';
    }
}

// Steps go to the next multiple of 10, not by 10: 305 goes up to 310 or down to 300, and 310 on to
// 320. At 1500 the maximum holds the value.
TEST_F(SpinSliderEditTest, ArrowKeysStepToMultiplesOfTheIncrement)
{
    edit->setIncrement(10);
    edit->setValue(305);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Value(), 310);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Value(), 320);
    edit->setValue(305);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->Value(), 300);
    edit->setValue(1500);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Value(), 1500);
}

// A refused character is skipped and the typing goes on, so "1.5" ends as 15 and "3 4" as 34.
TEST_F(SpinSliderEditTest, TypingTakesDigitsAndSignsOnly)
{
    struct Case { const char* keys; const char* text; };
    const Case cases[] = {
        {"12", "12"}, {"1a2", "12"}, {"-5", "-5"}, {"+7", "+7"}, {"1.5", "15"}, {"3 4", "34"},
        {"12345", "1234"},   // four characters at most
    };
    for (const Case& c : cases) {
        type(c.keys);
        EXPECT_EQ(edit->text(), c.text) << c.keys;
    }
}

TEST_F(SpinSliderEditTest, EnterIsNeverInserted)
{
    edit->setValue(200);
    QSignalSpy changes(edit, &TSpinSliderEdit::changed);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(edit->text(), "200");
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SpinSliderEditTest, WithTheEditorDisabledOnlySteppingChangesTheValue)
{
    edit->setValue(200);
    edit->setEditorEnabled(false);
    // The caret goes to the end for Backspace and to the start for Delete, so that both have a
    // digit to remove; otherwise an unchanged text would prove nothing. Three digits also leave
    // room for a fourth under the limit.
    edit->setCursorPosition(3);
    QTest::keyClicks(edit, "7");
    QTest::keyClick(edit, Qt::Key_Backspace);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QGuiApplication::clipboard()->setText("9");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "200");

    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Value(), 201);
    QTest::mouseClick(strip()->downButton(), Qt::LeftButton);
    EXPECT_EQ(edit->Value(), 200);
    drag(3, {-1});   // 4 pixels up at one step per 2
    EXPECT_EQ(edit->Value(), 202);

    edit->setEditorEnabled(true);
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "20");
}

TEST_F(SpinSliderEditTest, PasteTakesTheFirstLineUpToMaxLength)
{
    QGuiApplication::clipboard()->setText("123456\n78");
    edit->clear();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "1234");
    QGuiApplication::clipboard()->setText("abc");
    // The field is full with "1234". The selection makes the paste replace that text instead of
    // finding no room.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "abc");   // pasting is not filtered ...
    EXPECT_EQ(edit->Value(), 10);     // ... but such text reads as the minimum
}

TEST_F(SpinSliderEditTest, ContextMenuOffersNoEditingWhileTheEditorIsDisabled)
{
    // Opens the menu with a context menu event, notes the enabled state of its named actions by
    // object name, then closes and deletes it so that the next call finds its own menu. If no menu
    // is found the map stays empty.
    auto menuActions = [&] {
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &request);
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menu = m;
        std::map<QString, bool> enabled;
        if (menu) {
            for (QAction* a : menu->actions())
                if (!a->objectName().isEmpty())
                    enabled[a->objectName()] = a->isEnabled();
            menu->close();
            delete menu;
        }
        return enabled;
    };
    // QLineEdit offers Paste only with text on the clipboard and Cut only with a selection. Both
    // are provided, so that the editor switch is what decides.
    QGuiApplication::clipboard()->setText("42");
    edit->selectAll();
    auto on = menuActions();
    EXPECT_TRUE(on["edit-paste"]);
    EXPECT_TRUE(on["edit-cut"]);
    edit->setEditorEnabled(false);
    edit->selectAll();
    auto off = menuActions();
    EXPECT_FALSE(off["edit-paste"]);
    EXPECT_FALSE(off["edit-cut"]);
    // This also proves that a menu came up: on an empty map operator[] would give false, and the
    // two checks above would pass anyway.
    EXPECT_TRUE(off["edit-copy"]);
}

// Tries a key, a strip button, the slider and a direct call. On a writable field the drag alone
// would add six steps, 12 pixels at two per step.
TEST_F(SpinSliderEditTest, ReadOnlyBlocksEveryStep)
{
    edit->setValue(200);
    edit->setReadOnly(true);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::mouseClick(strip()->upButton(), Qt::LeftButton);
    drag(3, {-9});
    edit->StepDown();
    EXPECT_EQ(edit->Value(), 200);
}

TEST_F(SpinSliderEditTest, ChangedFiresWhenTheTextChanges)
{
    QSignalSpy changes(edit, &TSpinSliderEdit::changed);
    edit->setValue(300);
    EXPECT_EQ(changes.count(), 1);
    edit->setValue(300);
    EXPECT_EQ(changes.count(), 1) << "same text, no change";
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(changes.count(), 2);
    edit->selectAll();
    // "4" replaces the selected text and "5" is appended: two changes of the text and so two
    // signals.
    QTest::keyClicks(edit, "45");
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(SpinSliderEditTest, SliderStepsPerPixelsAndDropsTheRest)
{
    edit->setSliderSpeed(-5);
    edit->setValue(200);
    drag(3, {-9});   // 12 up: two steps, reference now at -9
    EXPECT_EQ(edit->Value(), 202);

    edit->setValue(200);
    QTest::mousePress(slider(), Qt::LeftButton, {}, QPoint(7, 3));
    QTest::mouseMove(slider(), QPoint(7, 0));
    EXPECT_EQ(edit->Value(), 200);   // 3 pixels: not yet a step
    // The move to 0 left the reference at 3, so this one counts 6 pixels: one step of 5, and the
    // odd pixel is dropped as the reference jumps to -3.
    QTest::mouseMove(slider(), QPoint(7, -3));
    EXPECT_EQ(edit->Value(), 201);
    EXPECT_EQ(strip()->SliderPressedY(), -3);
    QTest::mouseMove(slider(), QPoint(7, 40));   // far below the slider, still held
    // 43 pixels from the reference at -3 make 8 whole steps down, 201 - 8 = 193.
    EXPECT_EQ(edit->Value(), 193);
    QTest::mouseRelease(slider(), Qt::LeftButton, {}, QPoint(7, 40));
    EXPECT_FALSE(strip()->SliderPressed());

    edit->setSliderSpeed(3);
    edit->setValue(200);
    drag(3, {5});    // 2 pixels down, three steps per pixel
    EXPECT_EQ(edit->Value(), 194);
}

TEST_F(SpinSliderEditTest, HeldUpButtonRepeatsEveryHundredMilliseconds)
{
    edit->setValue(200);
    QTest::mousePress(strip()->upButton(), Qt::LeftButton, {}, centreOf(strip()->upButton()));
    // The first repeat comes 400 ms after the press, the next ones 100 ms apart, which makes seven
    // by 1000. The release over the button clicks once more and gives 208.
    clock.runUntil(1000);
    EXPECT_EQ(edit->Value(), 207);   // at 400, 500, ..., 1000
    QTest::mouseRelease(strip()->upButton(), Qt::LeftButton, {}, centreOf(strip()->upButton()));
    EXPECT_EQ(edit->Value(), 208);
}

TEST_F(SpinSliderEditTest, PressingTheStripFocusesTheEdit)
{
    leaveField();
    edit->setValue(200);
    QTest::mouseClick(strip()->downButton(), Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->hasSelectedText()) << "a click does not select the text";
    EXPECT_FALSE(strip()->hasFocus());
    // The edit's strip is no tab stop: it never moves or shows a focus mark.
    EXPECT_EQ(strip()->focusedButton(), strip()->upButton());
    EXPECT_FALSE(strip()->downButton()->focusRect());
}

TEST_F(SpinSliderEditTest, GainingTheFocusByKeyboardSelectsAll)
{
    leaveField();
    // Shift+Tab goes back to the edit, which was created before the line edit and so precedes it
    // in the tab order. Unlike a click on the strip, this selects the text.
    QTest::keyClick(other, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
}

TEST_F(SpinSliderEditTest, DoubleClickIsReported)
{
    QSignalSpy dbl(edit, &TSpinSliderEdit::doubleClicked);
    QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(10, 13));
    EXPECT_EQ(dbl.count(), 1);
}

// Neighbours share one line: 11 + 6 + 11 - 2 = 26, and 13 + 7 + 13 - 2 = 31 for the taller edit.
// The strip stays 15 wide, so it starts at the edit's width less 15, as in 64 - 15 = 49.
TEST_F(SpinSliderEditTest, StripSitsAtTheRightEdgeOverTheFullHeight)
{
    EXPECT_EQ(strip()->geometry(), QRect(49, 0, 15, 26));
    EXPECT_EQ(strip()->upButton()->geometry(), QRect(0, 0, 15, 11));
    EXPECT_EQ(strip()->sliderButton()->geometry(), QRect(0, 10, 15, 6));
    EXPECT_EQ(strip()->downButton()->geometry(), QRect(0, 15, 15, 11));

    edit->resize(43, 26);   // spnLekt
    EXPECT_EQ(strip()->geometry(), QRect(28, 0, 15, 26));
    edit->resize(40, 31);   // spnAttack
    EXPECT_EQ(strip()->geometry(), QRect(25, 0, 15, 31));
    EXPECT_EQ(strip()->upButton()->geometry(), QRect(0, 0, 15, 13));
    EXPECT_EQ(strip()->sliderButton()->geometry(), QRect(0, 12, 15, 7));
    EXPECT_EQ(strip()->downButton()->geometry(), QRect(0, 18, 15, 13));
}

TEST_F(SpinSliderEditTest, TooLowAHeightIsRaisedToTheFont)
{
    edit->resize(64, 5);
    EXPECT_EQ(edit->height(), edit->MinimumHeight());
    EXPECT_GT(edit->MinimumHeight(), edit->fontMetrics().height());
}

TEST(SpinSliderButtonTest, StripLayout)
{
    TestHost host;
    // `raised` is the size the strip ends up with, since 10 by 10 grows to 15 by 15. `b` is the
    // height of the up and down buttons; the slider gets the rest plus a shared line at each end,
    // 17 - 2 * 6 + 2 = 7.
    struct Case { QSize size; QSize raised; int b; };
    // The strip's own first size, the one it is created with, and too small ones.
    for (const Case& c : {Case{{15, 17}, {15, 17}, 6}, Case{{20, 25}, {20, 25}, 10},
                          Case{{10, 10}, {15, 15}, 5}}) {
        TSpinSliderButton strip(&host);
        strip.show();
        strip.resize(c.size);
        int w = c.raised.width(), h = c.raised.height();
        EXPECT_EQ(strip.size(), c.raised);
        EXPECT_EQ(strip.upButton()->geometry(), QRect(0, 0, w, c.b));
        EXPECT_EQ(strip.sliderButton()->geometry(), QRect(0, c.b - 1, w, h - 2 * c.b + 2));
        EXPECT_EQ(strip.downButton()->geometry(), QRect(0, h - c.b, w, c.b));
    }
}

TEST(SpinSliderButtonTest, DefaultGlyphsAreBlackTriangles)
{
    TSpinSliderButton strip;
    QImage up = strip.UpGlyph().toImage();
    QImage down = strip.DownGlyph().toImage();
    ASSERT_EQ(strip.UpGlyph().deviceIndependentSize().toSize(), QSize(9, 6));
    // The point of the triangle is at the top of "up", the base at its bottom.
    auto opaque = [](const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) > 128; };
    // Column 4 is the middle of the nine. Near the point it is filled while column 0 is still
    // clear; in the base row both outer columns are filled.
    EXPECT_TRUE(opaque(up, 4, 1));
    EXPECT_FALSE(opaque(up, 0, 1));
    EXPECT_TRUE(opaque(up, 0, 5) && opaque(up, 8, 5));
    EXPECT_TRUE(opaque(down, 0, 0) && opaque(down, 8, 0));
    EXPECT_TRUE(opaque(down, 4, 4));
    EXPECT_FALSE(opaque(down, 0, 4));
    EXPECT_EQ(qGray(up.pixel(4, 5)), 0);

    strip.setUpGlyph(QPixmap());   // nothing: the built-in glyph again
    EXPECT_FALSE(strip.UpGlyph().isNull());
}

} // namespace

namespace {

// The slider strip shares the keyboard and focus rules of the fast pair; as
// a tab stop of its own (never inside the edit) it shows them too.
TEST(SpinSliderButtonTest, KeyboardOfAStripThatIsATabStop)
{
    TestHost host;
    TSpinSliderButton strip(&host);
    strip.setGeometry(10, 10, 15, 26);
    strip.setTabStop(true);
    strip.show();
    QSignalSpy ups(&strip, &SpinButtonStrip::upClicked);
    QSignalSpy downs(&strip, &SpinButtonStrip::downClicked);
    strip.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(strip.hasFocus());
    EXPECT_TRUE(strip.upButton()->focusRect());

    QTest::keyClick(&strip, Qt::Key_Space);
    EXPECT_EQ(ups.count(), 1);
    QTest::keyClick(&strip, Qt::Key_Down);
    QTest::keyClick(&strip, Qt::Key_Space);
    EXPECT_EQ(downs.count(), 2);
    EXPECT_TRUE(strip.downButton()->focusRect());
    EXPECT_FALSE(strip.upButton()->focusRect());

    // Pressing the slider moves the mark to it; Space then clicks nothing.
    QTest::mouseClick(strip.sliderButton(), Qt::LeftButton, {}, QPoint(7, 3));
    EXPECT_TRUE(strip.sliderButton()->focusRect());
    QTest::keyClick(&strip, Qt::Key_Space);
    // One up and two down clicks came before, so the Space on the slider added none.
    EXPECT_EQ(ups.count() + downs.count(), 3);
}

} // namespace
