// Send mode keyed the way a user keys it: a keyboard key and the mouse on the
// key picture through the real window, and an adapter chosen on the page.
// The keyed run shows exactly the marks and gaps that were keyed.

#include "WindowTestSupport.h"

#include "app/KeyInputs.h"
#include "app/KeyPicture.h"
#include "app/PanelWidgets.h"
#include "keying/KeyedRun.h"
#include "platform/keyinput/KeyInputDevice.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace {

using namespace Qt::StringLiterals;

// E (100 ms mark), T (300 ms mark) at 60 BpM, then a pause of 900 ms (below
// the cap of seven thresholds the decoder has adapted to by then).
const std::vector<int32_t> kEandT{0, 100, 300, 300, 900, 900};

class KeyedSendModeTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        clickTab(4);
    }

    void key(QEvent::Type type, int qtKey)
    {
        QKeyEvent event(type, qtKey, qtKey == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &event);
    }
    /// The left button on the key picture, through the native window (the
    /// picture's panel is disabled in send mode).
    void mouse(QEvent::Type type)
    {
        const QPointF at = window->Image1->mapTo(window.get(), QPointF(50, 30));
        QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &event);
    }
    /// Runs send mode from now: `keying` is scheduled from `startMs` on, the
    /// end button is clicked at `endMs`.
    void runSendMode(TimeMs endMs)
    {
        timers.callAt(endMs, [this] { QTest::mouseClick(window->btnEndGeben, Qt::LeftButton); });
        QTest::mouseClick(window->btnStartGeben, Qt::LeftButton);
    }
    std::vector<int32_t> entries() const { return window->keyedRun().entries(); }
    /// Chooses `s` with a scripted adapter behind it and waits until it is open;
    /// the adapter's receiver, or nullptr when it did not open.
    KeyInputReceiver* openScriptedAdapter(const KeyInputSettings& s);

    KeyInputReceiver* adapter = nullptr;
};

// A device that only reports what the test tells it, on the GUI thread.
class ScriptedAdapter final : public KeyInputDevice {
public:
    explicit ScriptedAdapter(KeyInputReceiver** receiver) : receiver_(receiver) {}
    bool open(KeyInputReceiver& r, std::string&) override
    {
        *receiver_ = &r;
        return true;
    }
    void close() override { *receiver_ = nullptr; }
    std::string description() const override { return "scripted"; }

private:
    KeyInputReceiver** receiver_;
};

KeyInputReceiver* KeyedSendModeTest::openScriptedAdapter(const KeyInputSettings& s)
{
    window->keyInputs().setDeviceFactory([this](const KeyInputSettings&, const KeyInputClock&) {
        return std::make_unique<ScriptedAdapter>(&adapter);
    });
    window->keyInputs().apply(s);
    QElapsedTimer opened;
    opened.start();
    while (window->keyInputs().connection().state() != KeyInputState::Open && opened.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return adapter;
}

} // namespace

TEST_F(KeyedSendModeTest, CtrlOnTheKeyboardKeysSendMode)
{
    const TimeMs t0 = timers.nowMs() + 500;
    timers.callAt(t0, [this] { key(QEvent::KeyPress, Qt::Key_Control); });
    timers.callAt(t0 + 100, [this] { key(QEvent::KeyRelease, Qt::Key_Control); });
    timers.callAt(t0 + 400, [this] { key(QEvent::KeyPress, Qt::Key_Control); });
    for (TimeMs t = t0 + 430; t < t0 + 700; t += 33)   // the keyboard repeats
        timers.callAt(t, [this] {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, QString(), true);
            QCoreApplication::sendEvent(window->windowHandle(), &repeat);
        });
    timers.callAt(t0 + 700, [this] { key(QEvent::KeyRelease, Qt::Key_Control); });
    runSendMode(t0 + 1600);

    EXPECT_EQ(entries(), kEandT);
    EXPECT_EQ(window->pnlGebeZeichen->text(), u"T"_s);
}

TEST_F(KeyedSendModeTest, SpaceAsTheKeyKeysWithoutPressingTheFocusedEndButton)
{
    KeyInputSettings s;
    s.keyboardKey = u"Space"_s;
    window->keyInputs().apply(s);
    const TimeMs t0 = timers.nowMs() + 500;
    // The end button has the focus in send mode: Space would press it.
    timers.callAt(t0, [this] { key(QEvent::KeyPress, Qt::Key_Space); });
    timers.callAt(t0 + 100, [this] { key(QEvent::KeyRelease, Qt::Key_Space); });
    timers.callAt(t0 + 400, [this] { key(QEvent::KeyPress, Qt::Key_Space); });
    timers.callAt(t0 + 700, [this] { key(QEvent::KeyRelease, Qt::Key_Space); });
    runSendMode(t0 + 1600);

    EXPECT_EQ(entries(), kEandT) << "send mode ended early, or a mark was lost";
}

TEST_F(KeyedSendModeTest, MouseKeyboardAndAnAdapterKeyOneKeyTogether)
{
    KeyInputSettings s;
    s.adapter = KeyAdapter::Serial;
    ASSERT_NE(openScriptedAdapter(s), nullptr);

    const TimeMs t0 = timers.nowMs() + 500;
    // E on the mouse; T begun on the adapter, held on through Ctrl, ended on Ctrl.
    timers.callAt(t0, [this] { mouse(QEvent::MouseButtonPress); });
    timers.callAt(t0 + 100, [this] { mouse(QEvent::MouseButtonRelease); });
    timers.callAt(t0 + 400, [this, t0] { adapter->keyChanged(true, t0 + 400); });
    timers.callAt(t0 + 500, [this] { key(QEvent::KeyPress, Qt::Key_Control); });
    timers.callAt(t0 + 600, [this, t0] { adapter->keyChanged(false, t0 + 600); });
    timers.callAt(t0 + 700, [this] { key(QEvent::KeyRelease, Qt::Key_Control); });
    runSendMode(t0 + 1600);

    EXPECT_EQ(entries(), kEandT);
    window->keyInputs().apply(KeyInputSettings{});
}

namespace {

/// A side of a Ctrl key as X reports it: the key symbol tells left from right.
void sidedCtrl(QWindow* window, QEvent::Type type, bool right)
{
    QKeyEvent event(type, Qt::Key_Control, type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier,
                    right ? 105 : 37, right ? 0xffe4 : 0xffe3, 0);
    QCoreApplication::sendEvent(window, &event);
}

/// The marks and gaps of a keyed run without its first and last entries.
std::vector<int32_t> Elements(const std::vector<int32_t>& entries)
{
    if (entries.size() < 3)
        return {};
    return {entries.begin() + 1, entries.end() - 2};
}

} // namespace

// Left Ctrl is the dit lever and right Ctrl the dah lever, as a Vail adapter
// sends them: both squeezed from a dot on and let go during the dash, each
// keyer mode keys its own elements, timed by the program at 60 BpM, and the
// decoder reads them.
TEST_F(KeyedSendModeTest, TheKeyboardAsAPaddleKeysThroughTheKeyerInEveryMode)
{
    struct Case {
        KeyerMode mode;
        bool swap;
        std::vector<int32_t> elements;
        const char* decoded;
    };
    const Case cases[] = {
        {KeyerMode::IambicA, false, {100, 100, 300}, "A"},
        {KeyerMode::IambicB, false, {100, 100, 300, 100, 100}, "R"},
        {KeyerMode::Ultimatic, false, {100, 100, 300}, "A"},
        {KeyerMode::SingleLever, false, {100, 100, 100}, "I"},
        {KeyerMode::IambicA, true, {300, 100, 100}, "N"},
    };
    window->spnBpm->setValue(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KeyerModeName(c.mode)) + (c.swap ? ", levers swapped" : ""));
        KeyInputSettings s;
        s.keyboardPaddle = true;
        s.keyerMode = c.mode;
        s.swapLevers = c.swap;
        window->keyInputs().apply(s);
        QWindow* native = window->windowHandle();
        const TimeMs t0 = timers.nowMs() + 500;
        timers.callAt(t0, [native] { sidedCtrl(native, QEvent::KeyPress, false); });
        timers.callAt(t0 + 50, [native] { sidedCtrl(native, QEvent::KeyPress, true); });
        timers.callAt(t0 + 250, [native] { sidedCtrl(native, QEvent::KeyRelease, false); });
        timers.callAt(t0 + 250, [native] { sidedCtrl(native, QEvent::KeyRelease, true); });
        runSendMode(t0 + 2500);
        EXPECT_EQ(Elements(entries()), c.elements);
        EXPECT_EQ(window->pnlGebeZeichen->text(), QString::fromLatin1(c.decoded));
    }
    window->keyInputs().apply(KeyInputSettings{});
}

TEST_F(KeyedSendModeTest, AnAdapterAsAPaddleKeysThroughTheKeyer)
{
    KeyInputSettings s;
    s.adapter = KeyAdapter::Midi;
    s.adapterPaddle = true;
    s.keyerMode = KeyerMode::IambicB;
    window->spnBpm->setValue(60);
    ASSERT_NE(openScriptedAdapter(s), nullptr);

    // The dah lever held, the dit lever squeezed during the dash and both let
    // go during the dot: mode B adds the dash, "-.-" is K.
    const TimeMs t0 = timers.nowMs() + 500;
    timers.callAt(t0, [this, t0] { adapter->leverChanged(KeyChannel::Dah, true, t0); });
    timers.callAt(t0 + 100, [this, t0] { adapter->leverChanged(KeyChannel::Dit, true, t0 + 100); });
    timers.callAt(t0 + 450, [this, t0] {
        adapter->leverChanged(KeyChannel::Dit, false, t0 + 450);
        adapter->leverChanged(KeyChannel::Dah, false, t0 + 450);
    });
    runSendMode(t0 + 2500);
    EXPECT_EQ(Elements(entries()), (std::vector<int32_t>{300, 100, 100, 100, 300}));
    EXPECT_EQ(window->pnlGebeZeichen->text(), u"K"_s);
    window->keyInputs().apply(KeyInputSettings{});
}

TEST_F(KeyedSendModeTest, TheMouseAsAPaddleKeysDitsWithTheLeftButtonAndDahsWithTheRight)
{
    KeyInputSettings s;
    s.mousePaddle = true;
    s.keyerMode = KeyerMode::IambicA;
    window->keyInputs().apply(s);
    window->spnBpm->setValue(60);
    auto button = [this](QEvent::Type type, Qt::MouseButton which, Qt::MouseButtons held) {
        const QPointF at = window->Image1->mapTo(window.get(), QPointF(50, 30));
        QMouseEvent event(type, at, window->mapToGlobal(at), which, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &event);
    };
    const TimeMs t0 = timers.nowMs() + 500;
    // The right button held for a dash, the left tapped during it: "-." is N.
    timers.callAt(t0, [&] { button(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton); });
    timers.callAt(t0 + 50, [&] {
        button(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
    });
    timers.callAt(t0 + 80, [&] { button(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton); });
    timers.callAt(t0 + 150, [&] { button(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton); });
    runSendMode(t0 + 2000);
    EXPECT_EQ(Elements(entries()), (std::vector<int32_t>{300, 100, 100}));
    EXPECT_EQ(window->pnlGebeZeichen->text(), u"N"_s);
    window->keyInputs().apply(KeyInputSettings{});
}
