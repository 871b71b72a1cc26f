// The keyboard key and the mouse on the key picture, through the real window:
// what reaches the hub, when, and what does not.

#include "WindowTestSupport.h"

#include "app/KeyInputs.h"
#include "app/KeyPicture.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

struct Edge {
    bool down;
    TimeMs atMs;
    bool operator==(const Edge&) const = default;
};

void PrintTo(const Edge& e, std::ostream* os) { *os << (e.down ? "down@" : "up@") << e.atMs; }

class WindowKeyInputTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QObject::connect(&window->keyInputHub(), &KeyInputHub::keyEdge,
                         [this](bool d, TimeMs t) { edges.push_back({d, t}); });
    }

    QWindow* nativeWindow() { return window->windowHandle(); }

    /// A key event as the window system delivers it to the native window,
    /// with its own time stamp (0: none, as from a synthetic source; the
    /// events of QTest carry stamps of the real clock, which the virtual
    /// clock of these tests does not follow).
    void sendKey(QWindow* to, QEvent::Type type, int key, bool autoRepeat = false, quint64 stampMs = 0)
    {
        QKeyEvent event(type, key, key == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier, QString(),
                        autoRepeat);
        event.setTimestamp(stampMs);
        QCoreApplication::sendEvent(to, &event);
    }

    /// The left button at `onPicture` (a point of the key picture), as the
    /// window system delivers it to the native window, with its own stamp.
    void sendMouse(QEvent::Type type, quint64 stampMs = 0, QPoint onPicture = {50, 30})
    {
        const QPointF at = window->Image1->mapTo(window.get(), QPointF(onPicture));
        QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(stampMs);
        QCoreApplication::sendEvent(nativeWindow(), &event);
    }

    /// Runs `action` at virtual time `atMs`.
    void at(TimeMs atMs, std::function<void()> action)
    {
        timers.runUntil(atMs);
        action();
        pump();
    }
    void pump()
    {
        while (timers.processPending()) {
        }
    }

    std::vector<Edge> edges;
};

} // namespace

TEST_F(WindowKeyInputTest, EitherCtrlKeysAndAutoRepeatIsIgnored)
{
    at(1000, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Control); });
    for (TimeMs t = 1030; t < 1200; t += 30)
        at(t, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Control, true); });
    at(1200, [&] { sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Control); });
    at(1300, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_A); sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_A); });   // not the key

    EXPECT_EQ(edges, (std::vector<Edge>{{true, 1000}, {false, 1200}}));
    EXPECT_FALSE(window->keyInputHub().keyDown());
}

TEST_F(WindowKeyInputTest, AHeldPlainKeyIsOneMarkThoughItsRepeatsAreNotMarked)
{
    KeyInputSettings settings;
    settings.keyboardKey = QStringLiteral("Space");
    window->keyInputs().apply(settings);
    // Held for a second: the window system repeats it as a release and a
    // press at the same time stamp, marked as repeats or not.
    at(1000, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Space, false, 700'000); });
    for (TimeMs t = 1500; t < 2000; t += 40) {
        const bool marked = t % 80 == 0;
        at(t, [&] {
            sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Space, marked, 699'000 + quint64(t));
            sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Space, marked, 699'000 + quint64(t));
        });
    }
    at(2000, [&] { sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Space, false, 701'000); });
    // Then two quick dots: a release and a press at different stamps, even
    // when they arrive together, are two marks.
    at(2100, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Space, false, 701'100); });
    at(2200, [&] {
        sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Space, false, 701'160);
        sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Space, false, 701'200);
    });
    at(2300, [&] { sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Space, false, 701'260); });
    EXPECT_EQ(edges, (std::vector<Edge>{{true, 1000}, {false, 2000}, {true, 2100}, {false, 2160}, {true, 2200},
                                        {false, 2260}}));
    EXPECT_FALSE(window->keyInputHub().keyDown());
}

TEST_F(WindowKeyInputTest, APlainKeyHeldAsAPaddleLeverIsOneLeverEdgeThoughItsRepeatsAreNotMarked)
{
    KeyInputSettings settings;
    settings.keyboardPaddle = true;
    settings.ditKey = QStringLiteral("Z");
    settings.dahKey = QStringLiteral("X");
    window->keyInputs().apply(settings);
    std::vector<std::pair<KeyChannel, Edge>> levers;
    QObject::connect(&window->keyInputHub(), &KeyInputHub::leverEdge,
                     [&](KeyChannel lever, bool down, TimeMs atMs) { levers.push_back({lever, {down, atMs}}); });
    at(1000, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Z, false, 700'000); });
    for (TimeMs t = 1500; t < 2000; t += 40) {
        const bool marked = t % 80 == 0;
        at(t, [&] {
            sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Z, marked, 699'000 + quint64(t));
            sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Z, marked, 699'000 + quint64(t));
        });
    }
    at(2000, [&] { sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Z, false, 701'000); });
    at(2100, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_X, false, 701'100); });
    at(2200, [&] { sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_X, false, 701'200); });
    at(3000, [] {});
    ASSERT_EQ(levers.size(), 4u);
    EXPECT_EQ(levers[0], (std::pair<KeyChannel, Edge>{KeyChannel::Dit, {true, 1000}}));
    EXPECT_EQ(levers[1], (std::pair<KeyChannel, Edge>{KeyChannel::Dit, {false, 2000}}));
    EXPECT_EQ(levers[2], (std::pair<KeyChannel, Edge>{KeyChannel::Dah, {true, 2100}}));
    EXPECT_EQ(levers[3], (std::pair<KeyChannel, Edge>{KeyChannel::Dah, {false, 2200}}));
    window->keyInputs().apply(KeyInputSettings{});
}

TEST_F(WindowKeyInputTest, EdgesCarryTheTimeOfTheEventNotOfItsArrival)
{
    // The window system stamps on its own clock; the first press arrives
    // promptly, the release after the window was busy for 150 ms.
    at(1000, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Control, false, 700'000); });
    at(1240, [&] { sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Control, false, 700'090); });
    EXPECT_EQ(edges, (std::vector<Edge>{{true, 1000}, {false, 1090}}));
}

TEST_F(WindowKeyInputTest, KeysOfAnotherWindowDoNotKeyAndLosingTheFocusReleasesTheKey)
{
    at(1000, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Control); });

    QWidget other;
    other.resize(100, 100);
    at(1100, [&] {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    });
    ASSERT_EQ(edges, (std::vector<Edge>{{true, 1000}, {false, 1100}})) << "the key stayed down";

    at(1200, [&] { sendKey(other.windowHandle(), QEvent::KeyPress, Qt::Key_Control); });
    at(1300, [&] { sendKey(other.windowHandle(), QEvent::KeyRelease, Qt::Key_Control); });
    EXPECT_EQ(edges.size(), 2u) << "a key typed into another window keyed";
}

TEST_F(WindowKeyInputTest, AChosenPlainKeyIsTakenFromTheWindowAModifierIsNot)
{
    KeyInputSettings settings;
    settings.keyboardKey = QStringLiteral("Space");
    window->keyInputs().apply(settings);
    window->btnResetRhythm->setFocus();
    QSignalSpy clicked(window->btnResetRhythm, &QPushButton::clicked);

    at(1000, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Space); });
    at(1060, [&] { sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Space); });
    at(1100, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Control); sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Control); });   // no longer the key

    EXPECT_EQ(edges, (std::vector<Edge>{{true, 1000}, {false, 1060}}));
    EXPECT_EQ(clicked.count(), 0) << "Space also pressed the focused button";
}

TEST_F(WindowKeyInputTest, AChosenPlainKeyStillTypesIntoTextFields)
{
    // With Space (or a letter) as the key, the editor and the set fields
    // still get it: nobody keys while typing, and the key must not become a
    // key that cannot be typed any more.
    struct Field {
        const char* name;
        QWidget* widget;
        std::function<QString()> text;
    };
    const Field fields[] = {
        {"memEdit", window->memEdit, [this] { return window->memEdit->toPlainText(); }},
        {"cmbBu", window->cmbBu, [this] { return window->cmbBu->currentText(); }},
    };
    for (const char* key : {"Space", "E"}) {
        KeyInputSettings settings;
        settings.keyboardKey = QString::fromLatin1(key);
        window->keyInputs().apply(settings);
        const int qtKey = window->keyInputs().keyboard().key();
        const QString typed = qtKey == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("e");
        for (const Field& f : fields) {
            clickTab(f.widget == window->memEdit ? 2 : 3);
            f.widget->setFocus();
            ASSERT_TRUE(f.widget->hasFocus()) << f.name;
            const QString before = f.text();
            edges.clear();
            QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, typed);
            QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, typed);
            at(timers.nowMs() + 10, [&] { QCoreApplication::sendEvent(nativeWindow(), &press); });
            at(timers.nowMs() + 50, [&] { QCoreApplication::sendEvent(nativeWindow(), &release); });
            EXPECT_EQ(f.text(), before + typed) << key << " was not typed into " << f.name;
            EXPECT_TRUE(edges.empty()) << key << " keyed while typing into " << f.name;
        }
    }
}

TEST_F(WindowKeyInputTest, ASpinEditWhoseTypingIsOffDoesNotHoldTheKeyBack)
{
    // In send mode typing is off in every spin edit; one that has the focus
    // (the zoom, clicked while keying) takes no text, so Space keys.
    KeyInputSettings settings;
    settings.keyboardKey = QStringLiteral("Space");
    window->keyInputs().apply(settings);
    clickTab(4);
    window->spnZoomOszi->setEditorEnabled(false);
    window->spnZoomOszi->setFocus();
    ASSERT_TRUE(window->spnZoomOszi->hasFocus());
    const QString before = window->spnZoomOszi->text();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    at(1000, [&] { QCoreApplication::sendEvent(nativeWindow(), &press); });
    at(1070, [&] { QCoreApplication::sendEvent(nativeWindow(), &release); });
    EXPECT_EQ(edges, (std::vector<Edge>{{true, 1000}, {false, 1070}}));
    EXPECT_EQ(window->spnZoomOszi->text(), before);
}

TEST_F(WindowKeyInputTest, TheMouseOnTheKeyPictureKeysAndMergesWithTheKeyboard)
{
    // Stamped by the window system: the release arrives 40 ms late.
    at(1000, [&] { sendMouse(QEvent::MouseButtonPress, 90'000); });
    at(1120, [&] { sendMouse(QEvent::MouseButtonRelease, 90'080); });
    // Ctrl held while the mouse presses and lets go: one long mark.
    at(1200, [&] { sendKey(nativeWindow(), QEvent::KeyPress, Qt::Key_Control); });
    at(1250, [&] { sendMouse(QEvent::MouseButtonPress); });
    at(1300, [&] { sendMouse(QEvent::MouseButtonRelease); });
    at(1400, [&] { sendKey(nativeWindow(), QEvent::KeyRelease, Qt::Key_Control); });
    // A press beside the picture keys nothing; one on it that is let go
    // beside it keys until then.
    at(1500, [&] { sendMouse(QEvent::MouseButtonPress, 0, {-20, 30}); });
    at(1550, [&] { sendMouse(QEvent::MouseButtonRelease, 0, {-20, 30}); });
    at(1600, [&] { sendMouse(QEvent::MouseButtonPress); });
    at(1650, [&] { sendMouse(QEvent::MouseButtonRelease, 0, {200, 200}); });
    // The real click of QTest on the native window reaches the hub too.
    at(1700, [&] {
        QTest::mouseClick(nativeWindow(), Qt::LeftButton, {}, window->Image1->mapTo(window.get(), QPoint(50, 30)));
    });

    ASSERT_EQ(edges.size(), 8u);
    EXPECT_EQ(std::vector<Edge>(edges.begin(), edges.begin() + 4),
              (std::vector<Edge>{{true, 1000}, {false, 1080}, {true, 1200}, {false, 1400}}));
    EXPECT_EQ(edges[4], (Edge{true, 1600}));
    EXPECT_EQ(edges[5], (Edge{false, 1650}));
    EXPECT_TRUE(edges[6].down);
    EXPECT_FALSE(edges[7].down);
}

TEST(KeyboardKeyNames, NamesReadBackAsTheirKeys)
{
    for (int key : {int(Qt::Key_Control), int(Qt::Key_Shift), int(Qt::Key_Alt), int(Qt::Key_Space),
                    int(Qt::Key_F12), int(Qt::Key_Insert), int(Qt::Key_Pause)})
        EXPECT_EQ(KeyboardKeyInput::keyFromName(KeyboardKeyInput::keyName(key)), key)
            << KeyboardKeyInput::keyName(key).toStdString();
    EXPECT_EQ(KeyboardKeyInput::keyFromName(QStringLiteral("ctrl")), Qt::Key_Control);
    EXPECT_EQ(KeyboardKeyInput::keyFromName(QStringLiteral("Ctrl+A")), 0) << "a shortcut is not a key";
    EXPECT_EQ(KeyboardKeyInput::keyFromName(QStringLiteral("no such key")), 0);
    EXPECT_EQ(KeyboardKeyInput::keyFromName(QString()), 0);
}
