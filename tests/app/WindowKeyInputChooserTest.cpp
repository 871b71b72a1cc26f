// The key-input chooser on the page "Geben": the adapter choice opens the
// adapter in the background, the state line says what the key is on (and,
// once, that an adapter went away), the dialog sets keyboard key and serial
// port, and the choice lives in the settings file's own section "Taste".

#include "WindowTestSupport.h"

#include "app/KeyInputs.h"
#include "app/PaddleKeying.h"
#include "app/TfrmCWSettings.h"
#include "app/TfrmKeyInput.h"
#include "platform/IniFile.h"
#include "platform/keyinput/KeyInputDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <mutex>

namespace {

using namespace Qt::StringLiterals;

// The adapter behind the chooser, plugged in and out by the test.
struct Adapter {
    // Taken because devices are opened in the background while the test plugs the adapter in and
    // out.
    std::mutex mutex;
    bool present = true;
    // Set by a successful open and cleared by close. While it is null, unplug() and key() report
    // nothing.
    KeyInputReceiver* receiver = nullptr;
    // The settings last handed to the device factory, so a test can check what the choice in the
    // window led to.
    KeyInputSettings openedWith;
    // Counts the factory's calls. A further search with the same device leaves it alone, while a
    // newly made device raises it.
    int made = 0;

    void unplug()
    {
        // The lock is held while the receiver is told, so close() cannot clear the pointer in
        // between. std::mutex is not recursive, so deviceLost must not call the device's close()
        // on this same thread.
        std::lock_guard lock(mutex);
        present = false;
        if (receiver)
            receiver->deviceLost("unplugged");
    }
    // The time comes from the caller, who takes it from the window's virtual clock.
    void key(bool down, TimeMs t)
    {
        std::lock_guard lock(mutex);
        if (receiver)
            receiver->keyChanged(down, t);
    }
};

// A thin device whose state lives in the Adapter. The test can therefore steer it after the window
// has taken ownership, and the state carries over when another device is made.
class AdapterDevice final : public KeyInputDevice {
public:
    AdapterDevice(Adapter& a, std::string name) : a_(a), name_(std::move(name)) {}
    bool open(KeyInputReceiver& r, std::string& reason) override
    {
        std::lock_guard lock(a_.mutex);
        // A failed open leaves the receiver alone and gives a reason, which the window shows as
        // the state line's tooltip.
        if (!a_.present) {
            reason = "not plugged in";
            return false;
        }
        a_.receiver = &r;
        return true;
    }
    void close() override
    {
        std::lock_guard lock(a_.mutex);
        a_.receiver = nullptr;
    }
    // This name is what the state line puts in for the adapter, for example "Test pad".
    std::string description() const override { return name_; }

private:
    // A reference, so the Adapter must outlive the devices made for it.
    Adapter& a_;
    std::string name_;
};

class ChooserTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base class makes the window, so it has to run before the factory can be replaced.
        // From then on an adapter choice leads to the test's device and not to real hardware.
        WindowTest::SetUp();
        window->keyInputs().setDeviceFactory([this](const KeyInputSettings& s, const KeyInputClock&) {
            std::lock_guard lock(adapter.mutex);
            adapter.openedWith = s;
            ++adapter.made;
            return std::make_unique<AdapterDevice>(adapter, "Test pad");
        });
    }

    // Waits in real time, because the device is opened in the background and not on the virtual
    // clock. It gives up with false after five seconds.
    bool waitForState(KeyInputState s)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (window->keyInputs().connection().state() != s) {
            if (elapsed.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        // Reaching the state is not enough: work it has queued on the virtual clock, such as the
        // update of the state line, must run before a test looks at the window.
        while (timers.processPending()) {
        }
        return true;
    }
    QString stateLine() const { return window->lblTasteZustand->text(); }

    Adapter adapter;
};

} // namespace

TEST_F(ChooserTest, ChoosingAnAdapterOpensItAndTheStateLineFollowsItOutAndBackIn)
{
    EXPECT_EQ(stateLine(), window->LoadText(4420).arg(u"Ctrl"_s));
    clickTab(4);
    window->cmbTaste->setFocus();
    // A key press makes the combo box report a choice as it does for a user; setCurrentIndex would
    // not emit its activated signal.
    QTest::keyClick(window->cmbTaste, Qt::Key_End);   // the last item: joystick
    ASSERT_EQ(window->cmbTaste->currentIndex(), int(KeyAdapter::Joystick));
    ASSERT_TRUE(waitForState(KeyInputState::Open));
    EXPECT_EQ(adapter.openedWith.adapter, KeyAdapter::Joystick);
    EXPECT_EQ(stateLine(), window->LoadText(4422).arg(u"Test pad"_s, u"Ctrl"_s));

    // The report is queued, so the key counts as down only after the pending work below has run.
    // It is then left down on purpose, so that unplugging has a held key to release.
    adapter.key(true, timers.nowMs());
    while (timers.processPending()) {
    }
    EXPECT_TRUE(window->keyInputHub().keyDown());
    adapter.unplug();
    ASSERT_TRUE(waitForState(KeyInputState::Lost));
    EXPECT_FALSE(window->keyInputHub().keyDown()) << "the key stayed down with its adapter gone";
    EXPECT_EQ(stateLine(), window->LoadText(4424).arg(u"Test pad"_s));
    // The tooltip carries the reason that the device gave with deviceLost.
    EXPECT_EQ(window->lblTasteZustand->toolTip(), u"unplugged"_s);

    // The other language says the same.
    window->rbtDeutsch->setChecked(true);
    // Written out instead of fetched with LoadText, so the German wording itself is checked as
    // well as the switch of language.
    EXPECT_EQ(stateLine(), u"Test pad getrennt - Taste losgelassen, wird weiter gesucht"_s);
    EXPECT_EQ(window->cmbTaste->itemText(int(KeyAdapter::Midi)), u"MIDI-Adapter"_s);

    {
        // The lock ends with this block, because open() takes the same mutex; held any longer, it
        // would keep the adapter from opening again.
        std::lock_guard lock(adapter.mutex);
        adapter.present = true;
    }
    // Asks for an attempt now, so the test need not wait for the next regular search.
    window->keyInputs().connection().retryNow();
    ASSERT_TRUE(waitForState(KeyInputState::Open));
    EXPECT_EQ(stateLine(), u"Taste an Test pad (und Ctrl, Maus)"_s);

    // Back to keyboard and mouse only: the adapter is closed.
    window->cmbTaste->setFocus();
    QTest::keyClick(window->cmbTaste, Qt::Key_Home);
    // There is no wait here: the state has to be None as soon as the key press returns. The empty
    // receiver below shows that the device really was closed.
    EXPECT_EQ(window->keyInputs().connection().state(), KeyInputState::None);
    std::lock_guard lock(adapter.mutex);
    EXPECT_EQ(adapter.receiver, nullptr);
}

TEST_F(ChooserTest, AMissingAdapterIsNamedWithWhyAndNotMadeAgainForTheSameChoice)
{
    {
        // Absent before the first attempt, which leads to Missing. An adapter that was open and
        // then goes away leads to Lost instead.
        std::lock_guard lock(adapter.mutex);
        adapter.present = false;
    }
    KeyInputSettings s;
    s.adapter = KeyAdapter::Midi;
    window->keyInputs().apply(s);
    ASSERT_TRUE(waitForState(KeyInputState::Missing));
    // The choice went straight to the key inputs and not through the combo box, so the window is
    // told to bring its line up to date.
    window->ShowKeyInputState();
    EXPECT_EQ(stateLine(), window->LoadText(4423).arg(u"Test pad"_s));
    EXPECT_EQ(window->lblTasteZustand->toolTip(), u"not plugged in"_s);
    // Changing only the keyboard key leaves the adapter searching as it was.
    s.keyboardKey = u"Shift"_s;
    window->keyInputs().apply(s);
    // Still one: apply compares the adapter's part of the settings and keeps the searching device
    // when just the keyboard key differs.
    EXPECT_EQ(adapter.made, 1);
    EXPECT_EQ(window->keyInputs().keyboard().key(), Qt::Key_Shift);
}

TEST_F(ChooserTest, TheSerialLineChosenBeforeAnyPortSaysWhereToChooseThePort)
{
    // The real serial device: with no port it cannot open, and the state
    // line must say what is missing rather than "Not found:  CTS".
    window->keyInputs().setDeviceFactory(&KeyInputs::makeDevice);
    clickTab(4);
    window->cmbTaste->setFocus();
    // Home selects entry 0, and two steps down pass MIDI at 1 and stop at the serial line at 2.
    QTest::keyClick(window->cmbTaste, Qt::Key_Home);
    QTest::keyClick(window->cmbTaste, Qt::Key_Down);
    QTest::keyClick(window->cmbTaste, Qt::Key_Down);
    ASSERT_EQ(window->cmbTaste->currentIndex(), int(KeyAdapter::Serial));
    ASSERT_TRUE(waitForState(KeyInputState::Missing));
    window->rbtEnglisch->setChecked(true);
    // The choice was made without a port, so there is no name to put into the usual "not found"
    // text and this sentence takes its place.
    EXPECT_EQ(stateLine(), u"No serial port chosen - choose it with \"Key input...\""_s);
    window->rbtDeutsch->setChecked(true);
    EXPECT_EQ(stateLine(), u"Keine Schnittstelle gewählt - mit \"Anschluss...\" wählen"_s);
}

TEST_F(ChooserTest, TheNoteSaysWhatTheKeyIsOnAndThatTheKeyboardKeysTooInBothLanguages)
{
    // One combination of settings with the note expected in each language. paddle stands for both
    // the keyboard's and the adapter's paddle switch.
    struct Row {
        KeyAdapter adapter;
        const char* key;
        const char* port;
        ModemLine line;
        QString german, english;
        bool paddle = false;
    };
    // The order counts for the last row: it is the one still applied after the loop, and the
    // send-mode check at the end refers to it as rows[6].
    const Row rows[] = {
        {KeyAdapter::Serial, "Ctrl", "/dev/ttyS0", ModemLine::Cts,
         u"(Taste an Leitung CTS/DSR von ttyS0 - Tastatur (Left Ctrl/Right Ctrl) und Maus tasten auch)"_s,
         u"(Key on the CTS/DSR line of ttyS0 - keyboard (Left Ctrl/Right Ctrl) and mouse key too)"_s, true},
        {KeyAdapter::Joystick, "Ctrl", "", ModemLine::Cts,
         u"(Taste an Joystick-Knopf 1 und 2 - Tastatur (Left Ctrl/Right Ctrl) und Maus tasten auch)"_s,
         u"(Key on joystick buttons 1 and 2 - keyboard (Left Ctrl/Right Ctrl) and mouse key too)"_s, true},
        {KeyAdapter::None, "Ctrl", "", ModemLine::Cts,
         u"(Taste: Ctrl auf der Tastatur oder die Maus auf dem Tastenbild)"_s,
         u"(Key: Ctrl on the keyboard or the mouse on the key picture)"_s},
        {KeyAdapter::Midi, "Shift", "", ModemLine::Cts,
         u"(Taste am MIDI-Adapter - Tastatur (Shift) und Maus tasten auch)"_s,
         u"(Key on the MIDI adapter - keyboard (Shift) and mouse key too)"_s},
        {KeyAdapter::Serial, "Ctrl", "/dev/ttyUSB0", ModemLine::Dsr,
         u"(Taste an Leitung DSR von ttyUSB0 - Tastatur (Ctrl) und Maus tasten auch)"_s,
         u"(Key on the DSR line of ttyUSB0 - keyboard (Ctrl) and mouse key too)"_s},
        {KeyAdapter::Serial, "Ctrl", "", ModemLine::Cts,
         u"(Taste an einer seriellen Schnittstelle - Tastatur (Ctrl) und Maus tasten auch)"_s,
         u"(Key on a serial port - keyboard (Ctrl) and mouse key too)"_s},
        {KeyAdapter::Joystick, "Ctrl", "", ModemLine::Cts,
         u"(Taste an Joystick-Knopf 1 - Tastatur (Ctrl) und Maus tasten auch)"_s,
         u"(Key on joystick button 1 - keyboard (Ctrl) and mouse key too)"_s},
    };
    QLabel* note = window->lblGebeWarnung;
    for (const Row& r : rows) {
        // Fresh settings in each round, so nothing carries over from the row before. Lever keys
        // and lever lines keep their defaults, which is where Left Ctrl/Right Ctrl and CTS/DSR in
        // the paddle rows come from.
        KeyInputSettings s;
        s.adapter = r.adapter;
        s.keyboardKey = QString::fromLatin1(r.key);
        s.serialPort = QString::fromLatin1(r.port);
        s.serialLine = r.line;
        s.keyboardPaddle = r.paddle;
        s.adapterPaddle = r.paddle;
        window->keyInputs().apply(s);
        window->ShowKeyInputState();
        window->rbtDeutsch->setChecked(true);
        EXPECT_EQ(note->text(), r.german);
        // The height the wrapped text needs at the label's width must not exceed the label's own
        // height, or its last line would be cut off.
        EXPECT_LE(note->heightForWidth(note->width()), note->height()) << r.german.toStdString();
        window->rbtEnglisch->setChecked(true);
        EXPECT_EQ(note->text(), r.english);
        EXPECT_LE(note->heightForWidth(note->width()), note->height()) << r.english.toStdString();
    }
    // Send mode shows the same note when it starts.
    clickTab(4);
    // Queued on the virtual clock before the start click, so that send mode is ended from within
    // even if the click does not return until then.
    timers.callAt(timers.nowMs() + 10, [this] { QTest::mouseClick(window->btnEndGeben, Qt::LeftButton); });
    QTest::mouseClick(window->btnStartGeben, Qt::LeftButton);
    // The loop left the window in English with the last row applied, so starting send mode must
    // show that row's text again.
    EXPECT_EQ(note->text(), rows[6].english);
}

TEST_F(ChooserTest, TheDialogSetsKeyboardKeyPortAndLineAndCancelKeepsThem)
{
    // Must be called before the click that opens the dialog, since the dialog then blocks in its
    // own event loop. The inner lambda copies the values because answer has returned by the time
    // it runs.
    auto answer = [](bool accept, QString key, QString port, QString line) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<TfrmKeyInput*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->cmbKey->setCurrentText(key);
            dialog->cmbPort->setCurrentText(port);
            dialog->cmbLine->setCurrentText(line);
            accept ? dialog->accept() : dialog->reject();
        });
    };
    answer(true, u"Space"_s, u"/dev/ttyS3"_s, u"DCD"_s);
    QTest::mouseClick(window->btnTaste, Qt::LeftButton);
    KeyInputSettings s = window->keyInputs().settings();
    EXPECT_EQ(s.keyboardKey, u"Space"_s);
    EXPECT_EQ(s.serialPort, u"/dev/ttyS3"_s);
    EXPECT_EQ(s.serialLine, ModemLine::Dcd);
    EXPECT_EQ(window->keyInputs().keyboard().key(), Qt::Key_Space);
    // Port and line are stored, but no adapter is chosen, so the line still names the keyboard key
    // alone.
    EXPECT_EQ(stateLine(), window->LoadText(4420).arg(u"Space"_s));

    // All three values differ from the ones accepted before, so comparing the whole settings shows
    // if a cancelled dialog passed on even one of them.
    answer(false, u"Alt"_s, u"/dev/ttyUSB0"_s, u"CTS"_s);
    QTest::mouseClick(window->btnTaste, Qt::LeftButton);
    EXPECT_EQ(window->keyInputs().settings(), s);
}

TEST_F(ChooserTest, TheDialogMakesTheKeyboardAndTheMouseAPaddleWithItsKeyerMode)
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmKeyInput*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The OK button is reached through the button box, as its state tells whether the dialog
        // accepts the entries.
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(dialog->cmbDitKey->isEnabled()) << "lever keys offered for a straight key";
        dialog->ckbPaddleKeyboard->setChecked(true);
        EXPECT_TRUE(dialog->cmbDitKey->isEnabled());
        EXPECT_FALSE(dialog->cmbKey->isEnabled()) << "the straight key offered for a paddle";
        // A combination of two keys cannot serve as a lever. The dialog locks OK until a usable
        // single key is entered.
        dialog->cmbDahKey->setCurrentText(u"Ctrl+A"_s);
        EXPECT_FALSE(ok->isEnabled()) << "a lever key that is no key was taken";
        dialog->cmbDahKey->setCurrentText(u"Right Shift"_s);
        EXPECT_TRUE(ok->isEnabled());
        dialog->ckbPaddleMouse->setChecked(true);
        dialog->cmbKeyerMode->setCurrentIndex(3);   // the bug
        dialog->ckbSwapLevers->setChecked(true);
        dialog->accept();
    });
    QTest::mouseClick(window->btnTaste, Qt::LeftButton);
    const KeyInputSettings s = window->keyInputs().settings();
    EXPECT_TRUE(s.keyboardPaddle);
    // The dialog left this field untouched, so it is the default lever key.
    EXPECT_EQ(s.ditKey, u"Left Ctrl"_s);
    EXPECT_EQ(s.dahKey, u"Right Shift"_s);
    EXPECT_TRUE(s.mousePaddle);
    EXPECT_EQ(s.keyerMode, KeyerMode::Bug);
    EXPECT_TRUE(s.swapLevers);
    EXPECT_TRUE(window->keyInputs().keyboard().paddle());
    EXPECT_EQ(window->keyInputs().paddle().mode(), KeyerMode::Bug);
    // The inner text is filled first with the two words for the keyer mode and the swapped levers;
    // the result then goes into the state line's own placeholder.
    EXPECT_EQ(stateLine(), window->LoadText(4420).arg(u"Left Ctrl/Right Shift (%1, %2)"_s.arg(
                               window->LoadText(4445), window->LoadText(4454))));
    // The default settings have no paddle, so applying them must take the keyboard back to a
    // straight key.
    window->keyInputs().apply(KeyInputSettings{});
    EXPECT_FALSE(window->keyInputs().keyboard().paddle());
}

// A MIDI adapter that plays the notes the test gives it.
class ScriptedNotes final : public MidiNoteSource {
public:
    // play belongs to the test and must outlive this object. A successful start moves the dialog's
    // callback into it, and the test then calls it to play a note.
    explicit ScriptedNotes(std::function<void(int)>* play, bool present) : play_(play), present_(present) {}
    bool start(std::function<void(int)> onNote, QString& reason) override
    {
        // Fails before play is touched, so a missing port leaves no callback behind.
        if (!present_) {
            reason = u"no MIDI input port found"_s;
            return false;
        }
        *play_ = std::move(onNote);
        return true;
    }

private:
    std::function<void(int)>* play_;
    bool present_;
};

TEST(KeyInputDialog, LearnTakesTheFirstNoteForTheDitLeverAndTheNextOtherNoteForTheDah)
{
    // Stands in for the language texts: two numbers get a readable pattern with placeholders, and
    // any other gives its number in brackets, so 4461 becomes "<4461>".
    auto text = [](uint16_t n) {
        return n == 4463 ? u"dit %1, dah %2"_s : n == 4464 ? u"none: %1"_s : u"<%1>"_s.arg(n);
    };
    TfrmKeyInput dialog(KeyInputSettings{}, text, {});
    std::function<void(int)> play;
    bool present = false;
    // present is captured by reference, so setting it to true makes the source for the next click
    // on Learn succeed.
    dialog.setMidiNoteSourceFactory([&] { return std::make_unique<ScriptedNotes>(&play, present); });
    dialog.ckbPaddleAdapter->setChecked(true);

    dialog.btnLearn->click();
    EXPECT_EQ(dialog.lblLearn->text(), u"none: no MIDI input port found"_s);
    present = true;
    dialog.btnLearn->click();
    // Calling an empty std::function would throw, so the test stops here if the dialog has not
    // handed over its callback.
    ASSERT_TRUE(play);
    EXPECT_EQ(dialog.lblLearn->text(), text(4461));
    // The notes arrive as 61, 61, 63, 70. The first becomes the dit, its repeat is passed over, 63
    // becomes the dah, and 70 comes after learning has ended.
    play(61);
    EXPECT_EQ(dialog.lblLearn->text(), text(4462));
    play(61);   // the dit lever again: still waiting for the dah lever
    play(63);
    play(70);   // learnt already: nothing
    EXPECT_EQ(dialog.spnDitNote->value(), 61);
    EXPECT_EQ(dialog.spnDahNote->value(), 63);
    EXPECT_EQ(dialog.lblLearn->text(), u"dit 61, dah 63"_s);
    EXPECT_EQ(dialog.settings().midiDitNote, 61);
    EXPECT_EQ(dialog.settings().midiDahNote, 63);
}

TEST(KeyInputSection, ReadsWhatItCanAndTakesTheDefaultForTheRest)
{
    struct Case {
        const char* what;
        const char* file;
        KeyInputSettings expected;
    };
    const KeyInputSettings defaults;
    KeyInputSettings serial;
    serial.keyboardKey = u"Space"_s;
    serial.adapter = KeyAdapter::Serial;
    serial.serialPort = u"/dev/ttyUSB1"_s;
    serial.serialLine = ModemLine::Dsr;
    KeyInputSettings midi;
    midi.adapter = KeyAdapter::Midi;
    KeyInputSettings paddle;
    paddle.keyboardPaddle = true;
    paddle.ditKey = u"Right Ctrl"_s;
    paddle.dahKey = u"X"_s;
    paddle.mousePaddle = true;
    paddle.keyerMode = KeyerMode::Ultimatic;
    paddle.swapLevers = true;
    KeyInputSettings adapterLevers;
    adapterLevers.adapterPaddle = true;
    adapterLevers.midiDitNote = 60;
    adapterLevers.midiDahNote = 62;
    adapterLevers.serialDitLine = ModemLine::Ri;
    adapterLevers.serialDahLine = ModemLine::Dcd;
    // Names of lines are read without regard to case. RI counts as a lever line but not as the
    // straight key's line. Notes of 128 and -1 are refused, and a pair with the same note or line
    // for both levers falls back to the default pair.
    const Case cases[] = {
        {"a paddle", "[Taste]\r\nTastaturPaddle=1\r\nPunktTaste=Right Ctrl\r\nStrichTaste=X\r\nMausPaddle=1\r\n"
                     "Keyer=ultimatic\r\nHebelTausch=1\r\n", paddle},
        {"unusable paddle values", "[Taste]\r\nTastaturPaddle=2\r\nPunktTaste=Ctrl+A\r\nStrichTaste=\r\n"
                                   "Keyer=iambic\r\nHebelTausch=yes\r\n", defaults},
        {"an adapter's levers", "[Taste]\r\nAdapterPaddle=1\r\nPunktNote=60\r\nStrichNote=62\r\n"
                                "PunktLeitung=ri\r\nStrichLeitung=DCD\r\n", adapterLevers},
        {"one note or line for both levers", "[Taste]\r\nPunktNote=5\r\nStrichNote=5\r\nPunktLeitung=DSR\r\n"
                                             "StrichLeitung=DSR\r\n", defaults},
        {"a note beyond MIDI", "[Taste]\r\nPunktNote=128\r\nStrichNote=-1\r\n", defaults},
        {"no section", "[Allgemein]\r\nBpM=30\r\n", defaults},
        {"all keys", "[Taste]\r\nTastatur=Space\r\nAdapter=2\r\nSchnittstelle=/dev/ttyUSB1\r\nLeitung=dsr\r\n", serial},
        {"unusable values", "[Taste]\r\nTastatur=Ctrl+A\r\nAdapter=7\r\nLeitung=RI\r\n", defaults},
        {"a negative adapter", "[Taste]\r\nAdapter=-1\r\n", defaults},
        {"hexadecimal adapter", "[Taste]\r\nAdapter=$1\r\n", midi},
    };
    // The case's name is printed on failure, since the settings alone would not tell which file
    // text was read.
    for (const Case& c : cases)
        EXPECT_EQ(readKeyInputSettings(IniFile::fromBytes(c.file)), c.expected) << c.what;
}

TEST_F(ChooserTest, TheSectionComesAfterTheDesignedOnesAndIsReadBackIntoTheWindow)
{
    // The key, the adapter, the port, the line and the keyer mode are set away from the defaults,
    // so that reading nothing back would be noticed.
    KeyInputSettings s;
    s.keyboardKey = u"F12"_s;
    s.adapter = KeyAdapter::Serial;
    s.serialPort = u"/dev/ttyACM0"_s;
    s.serialLine = ModemLine::Dcd;
    s.mousePaddle = true;
    s.keyerMode = KeyerMode::SingleLever;
    window->keyInputs().apply(s);

    IniFile ini;
    TfrmCWSettings settings(*window);
    writeSettings(ini, settings, rememberBeforeFarewell(settings));
    // After every designed section ("Einstellungen" is the last of them) and
    // the typed copy's own.
    const QStringList sections = ini.sectionNames();
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_EQ(sections.back(), u"Taste"_s);
    EXPECT_GT(sections.indexOf(u"Taste"_s), sections.indexOf(u"Einstellungen"_s));
    EXPECT_GT(sections.indexOf(u"Taste"_s), sections.indexOf(u"Abschrift"_s));
    // Compares the keys in the order they are written, so a new, renamed or moved key has to be
    // changed here as well.
    EXPECT_EQ(ini.keyNames(u"Taste"),
              QStringList({u"Tastatur"_s, u"Adapter"_s, u"Schnittstelle"_s, u"Leitung"_s, u"TastaturPaddle"_s,
                           u"PunktTaste"_s, u"StrichTaste"_s, u"MausPaddle"_s, u"Keyer"_s, u"HebelTausch"_s,
                           u"AdapterPaddle"_s, u"PunktNote"_s, u"StrichNote"_s, u"PunktLeitung"_s,
                           u"StrichLeitung"_s}));

    // A second window reads it at start-up.
    VirtualTimerService timers2;
    // A clock and a bus of its own keep the second window independent of the first. Both are
    // declared before it and so outlive it.
    WindowBus bus2{timers2};
    TfrmCW second(timers2, bus2);
    // Set before the settings are read, because reading them applies the adapter choice and makes
    // a device at once.
    second.keyInputs().setDeviceFactory([this](const KeyInputSettings& chosen, const KeyInputClock&) {
        std::lock_guard lock(adapter.mutex);
        adapter.openedWith = chosen;
        return std::make_unique<AdapterDevice>(adapter, "Test port");
    });
    TfrmCWSettings settings2(second);
    // The settings pass through the file's bytes and not just the object in memory, so writing and
    // parsing are both part of the round trip.
    readSettings(IniFile::fromBytes(ini.toBytes()), settings2);
    EXPECT_EQ(second.keyInputs().settings(), s);
    EXPECT_EQ(second.cmbTaste->currentIndex(), int(KeyAdapter::Serial));
    EXPECT_EQ(second.keyInputs().keyboard().key(), Qt::Key_F12);
    // Declared after the second window and so released before that window is destroyed, whose
    // device needs the same mutex in close().
    std::lock_guard lock(adapter.mutex);
    EXPECT_EQ(adapter.openedWith, s);
}
