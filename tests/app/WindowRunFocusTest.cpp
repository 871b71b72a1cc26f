// The keyboard focus across a run: locking the window takes it from the
// control that had it, and the end of the run gives it back, so that no field
// is left with the focus (and a blinking cursor) that the user never chose.

#include "WindowTestSupport.h"

#include <QPushButton>
#include <QGroupBox>

#include <functional>

namespace {

class WindowRunFocusTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        oneSecondOfE(*window);
        window->spnLekt->setValue(1);
        window->rbtLektBis->setChecked(false);
        QApplication::setActiveWindow(window.get());
    }
};

} // namespace

TEST_F(WindowRunFocusTest, TheEndOfARunGivesTheFocusBackUnlessTheUserMovedIt)
{
    TfrmCW& w = *window;
    struct Case {
        const char* what;
        QWidget* focusFirst;
        std::function<void()> start;       // returns when the run or the character has ended
        std::function<void()> duringRun;   // what the user does meanwhile (may be empty)
        QWidget* focusAfter;               // none: where the lock put it
    };
    const Case cases[] = {
        // Return presses Start, the default button; the lock disables the tab strip.
        {"Start by Return from the tab strip", w.tabTabSet,
         [&] { QTest::keyClick(w.tabTabSet, Qt::Key_Return); }, {}, w.tabTabSet},
        {"a listen button held for a moment", w.tabTabSet,
         [&] {
             w.rbtLektBis->setChecked(true);
             timers.callAt(timers.nowMs() + 10, [&] { QTest::mouseRelease(w.gpbInfo, Qt::LeftButton); });
             QTest::mousePress(w.btnChr1, Qt::LeftButton);
             QTest::mouseRelease(w.btnChr1, Qt::LeftButton);
             w.rbtLektBis->setChecked(false);
         },
         {}, w.btnChr1},
        // Unlocking disables the set buttons an empty pool forbids; the
        // focus the lock put there moves on, and still goes back.
        {"a listen button, the set choice forced as the window unlocks", w.tabTabSet,
         [&] {
             w.rbtLektBis->setChecked(true);
             w.pools.pool1.clear();
             timers.callAt(timers.nowMs() + 10, [&] { QTest::mouseRelease(w.gpbInfo, Qt::LeftButton); });
             QTest::mousePress(w.btnChr1, Qt::LeftButton);
             QTest::mouseRelease(w.btnChr1, Qt::LeftButton);
             w.rbtLektBis->setChecked(false);
         },
         {}, w.btnChr1},
        {"the speed field chosen during the run", w.tabTabSet,
         [&] { QTest::keyClick(w.tabTabSet, Qt::Key_Return); },
         [&] { w.spnBpm->setFocus(Qt::MouseFocusReason); }, w.spnBpm},
        // The lock put the focus into a field, and the user took it up there.
        {"the field the lock chose, clicked during the run", w.tabTabSet,
         [&] { QTest::keyClick(w.tabTabSet, Qt::Key_Return); },
         [&] { QTest::mouseClick(w.focusWidget(), Qt::LeftButton); }, nullptr},
        {"the field the lock chose, stepped during the run", w.tabTabSet,
         [&] { QTest::keyClick(w.tabTabSet, Qt::Key_Return); },
         [&] { QTest::keyClick(w.focusWidget(), Qt::Key_Up); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.focusFirst->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(w.focusWidget(), c.focusFirst);
        QWidget* focusDuringRun = nullptr;
        timers.callAt(timers.nowMs() + 5, [&] {
            focusDuringRun = w.focusWidget();
            if (c.duringRun)
                c.duringRun();
        });
        c.start();
        ASSERT_EQ(w.runState, RunState::Idle);
        EXPECT_NE(focusDuringRun, c.focusFirst) << "the lock took the focus";
        QWidget* focus = w.focusWidget();
        QWidget* expected = c.focusAfter ? c.focusAfter : focusDuringRun;
        // A spin-slider field takes the focus into its edit line.
        while (focus && focus != expected && focus->parentWidget() != &w)
            focus = focus->parentWidget();
        EXPECT_EQ(focus, expected) << (w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "none");
    }
}
