// The fast spin button of the oscillogram: layout, keyboard, focus marks and
// its 200/20 ms repeats.
#include "controls/TSpinButtonFast.h"

#include "ControlsTestSupport.h"
#include "platform/VirtualTimerService.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Puts the strip beside a line edit that holds the focus at the start, so that a test can see the
// focus arrive and leave. The strip's repeats run on the virtual clock, so a test decides with
// runUntil how many of them fire.
class SpinButtonFastTest : public ::testing::Test {
protected:
    SpinButtonFastTest()
    {
        spf = new TSpinButtonFast(&host);
        spf->setGeometry(10, 10, 74, 26);   // spfOszi
        spf->setTabStop(true);
        spf->setTimerService(&clock);
        other = new QLineEdit(&host);
        other->setGeometry(100, 10, 60, 26);
        spf->show();
        other->show();
        other->setFocus();
    }

    TTimerSpeedButton* left() const { return spf->upButton(); }
    TTimerSpeedButton* right() const { return spf->downButton(); }

    VirtualTimerService clock;   // outlives the controls on the host
    TestHost host;
    TSpinButtonFast* spf = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(SpinButtonFastTest, ButtonsShareTheirMiddleLine)
{
    // The left button takes half the width, 74 / 2 = 37, and the right one starts on its last
    // column, 36, and is 38 wide: 37 + 38 - 1 = 74. The width of 8 asked for below is raised to 15
    // and split in the same way into 7 and 9.
    EXPECT_EQ(left()->geometry(), QRect(0, 0, 37, 26));
    EXPECT_EQ(right()->geometry(), QRect(36, 0, 38, 26));
    spf->resize(8, 20);
    EXPECT_EQ(spf->size(), QSize(15, 20));
    EXPECT_EQ(left()->geometry(), QRect(0, 0, 7, 20));
    EXPECT_EQ(right()->geometry(), QRect(6, 0, 9, 20));
}

TEST_F(SpinButtonFastTest, KeyboardClicksAndMovesTheFocusMark)
{
    QSignalSpy upClicks(spf, &SpinButtonStrip::upClicked);
    QSignalSpy downClicks(spf, &SpinButtonStrip::downClicked);
    EXPECT_FALSE(left()->focusRect());
    spf->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spf->hasFocus());
    EXPECT_TRUE(left()->focusRect());
    EXPECT_FALSE(right()->focusRect());

    // An arrow key both clicks its button and moves the mark there, while Space clicks the marked
    // button. So Down and then Space make two down clicks, and Up leaves that count alone.
    QTest::keyClick(spf, Qt::Key_Down);
    EXPECT_EQ(downClicks.count(), 1);
    EXPECT_TRUE(right()->focusRect());
    EXPECT_FALSE(left()->focusRect());
    QTest::keyClick(spf, Qt::Key_Space);
    EXPECT_EQ(downClicks.count(), 2);
    QTest::keyClick(spf, Qt::Key_Up);
    EXPECT_EQ(upClicks.count(), 1);
    EXPECT_TRUE(left()->focusRect());
    EXPECT_EQ(downClicks.count(), 2);

    other->setFocus();
    EXPECT_FALSE(left()->focusRect());
    EXPECT_FALSE(right()->focusRect());
}

TEST_F(SpinButtonFastTest, PressingAButtonFocusesTheStripAndMarksThatButton)
{
    QSignalSpy downClicks(spf, &SpinButtonStrip::downClicked);
    QTest::mouseClick(right(), Qt::LeftButton, {}, centreOf(right()));
    EXPECT_TRUE(spf->hasFocus());
    EXPECT_EQ(spf->focusedButton(), right());
    EXPECT_TRUE(right()->focusRect());
    EXPECT_FALSE(left()->focusRect());
    EXPECT_EQ(downClicks.count(), 1);
}

TEST_F(SpinButtonFastTest, PressingFocusesTheFocusControlWhenThereIsOne)
{
    // The line edit holds the focus from the fixture. It is taken away first, or the check below
    // would pass without the press moving anything.
    spf->setFocusControl(other);
    spf->setFocus();
    QTest::mouseClick(left(), Qt::LeftButton, {}, centreOf(left()));
    EXPECT_TRUE(other->hasFocus());
    EXPECT_FALSE(left()->focusRect());
}

TEST_F(SpinButtonFastTest, WithoutTabStopNeitherFocusNorMark)
{
    spf->setTabStop(false);
    QTest::mouseClick(right(), Qt::LeftButton, {}, centreOf(right()));
    EXPECT_FALSE(spf->hasFocus());
    // The right button was clicked, yet the strip still names the left one, where it started.
    EXPECT_EQ(spf->focusedButton(), left());
}

TEST_F(SpinButtonFastTest, HoldingTheLeftButtonRepeatsEveryTwentyMilliseconds)
{
    std::vector<TimeMs> at;
    QObject::connect(spf, &SpinButtonStrip::upClicked, [&] { at.push_back(clock.nowMs()); });
    QTest::mousePress(left(), Qt::LeftButton, {}, centreOf(left()));
    clock.runUntil(270);
    // The first repeat comes 200 ms after the press, the next ones 20 ms apart, and 270 lies
    // between those at 260 and 280. The release over the button then adds a click of its own, the
    // fifth.
    EXPECT_EQ(at, (std::vector<TimeMs>{200, 220, 240, 260}));
    QTest::mouseRelease(left(), Qt::LeftButton, {}, centreOf(left()));
    EXPECT_EQ(at.size(), 5u);
}

TEST_F(SpinButtonFastTest, DefaultGlyphsAreRedArrows)
{
    QImage l = spf->UpGlyph().toImage();
    QImage r = spf->DownGlyph().toImage();
    ASSERT_EQ(spf->UpGlyph().deviceIndependentSize().toSize(), QSize(32, 16));
    // The limits leave room for shades of red and slightly transparent pixels. Columns 8 and 23
    // mirror each other in the 32 pixel width, 31 - 8 = 23, so both arrows are probed at matching
    // places.
    auto red = [](const QImage& img, int x, int y) {
        QColor c = img.pixelColor(x, y);
        return c.alpha() > 200 && c.red() > 180 && c.green() < 60 && c.blue() < 60;
    };
    EXPECT_TRUE(red(l, 8, 8));     // the head of the left arrow ...
    EXPECT_TRUE(red(r, 23, 8));    // ... and of the right one
    EXPECT_FALSE(red(l, 23, 3));   // beside the shaft: transparent
    EXPECT_EQ(qAlpha(l.pixel(23, 2)), 0);
    EXPECT_EQ(qAlpha(r.pixel(8, 2)), 0);
}

} // namespace
