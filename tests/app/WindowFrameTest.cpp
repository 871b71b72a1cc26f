// The frame of the main window on a virtual clock: the way out with its
// farewell and saving, help, About, hints and the single-instance rule.

#include "app/HelpWindow.h"
#include "app/SingleInstance.h"
#include "app/TfrmCwSplash.h"
#include "app/TfrmCW.h"
#include "app/TfrmDlg.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/IniFile.h"
#include "platform/ProgramVersion.h"
#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

namespace {

using Edge = SpeakerEdge;

/// Binds a Unix socket at `path` as another instance would; `listening` also
/// makes it accept connections (into the kernel's backlog) that nobody reads.
/// The descriptor is left in `fd` for the test to close.
void bindUnixSocket(const QString& path, bool listening, int& fd)
{
    // The descriptor goes out through a reference because the ASSERT macros need a function that
    // returns void. A failed ASSERT leaves just this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // qstrncpy copies at most one byte less than sun_path holds and ends it with a zero, so the
    // fixed array is not overrun. The path has to fit in full for the socket file to lie where the
    // caller looks for it.
    qstrncpy(addr.sun_path, path.toLocal8Bit().constData(), sizeof addr.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Without listen the kernel refuses a connection, as it does for a crashed instance. With it
    // the kernel completes connections without an accept call, so a client gets through but hears
    // nothing, as from a hung instance.
    if (listening) {
        ASSERT_EQ(::listen(fd, 4), 0);
    }
}

// Runs a real main window on a virtual clock and a recording port bus, with its settings file in a
// temporary folder. SetUp builds the window but does not start it, so a test can still change path
// before it calls start().
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Quillbox.INI"));
        window = std::make_unique<TfrmCW>(timers, bus);
        // Replaced before FormCreate runs, so that start-up sees this one entry instead of the
        // variables of the machine the tests run on.
        window->environmentEntries = {"HOME=/nowhere"};
    }
    void TearDown() override { window.reset(); }

    void start()
    {
        window->FormCreate(path);
        window->show();
    }

    /// Answers the exit dialog as soon as it is up.
    void answerExitDialog(bool yes)
    {
        // A zero timer fires in the next event loop that runs, which is the exit dialog's own. It
        // must therefore be queued before the close or click that opens the dialog and blocks in
        // it.
        QTimer::singleShot(0, [this, yes] {
            TfrmDlg* dlg = window->frmDlg();
            ASSERT_TRUE(dlg->isVisible());
            (yes ? dlg->btnOK : dlg->btnCancel)->click();
        });
    }

    // The order matters: bus takes the address of timers, and window is built on both. Members are
    // destroyed in reverse, so clock and bus outlive the window.
    QTemporaryDir dir;
    QString path;
    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    std::unique_ptr<TfrmCW> window;
};

TEST_F(FrameTest, StartUpWithoutSettingsFileGivesTheDesignedState)
{
    start();
    EXPECT_EQ(window->tabTabSet->currentIndex(), 0);
    EXPECT_EQ(window->spnBpm->MaxValue(), 600);
    EXPECT_EQ(window->engine().state.speedBpm, window->spnBpm->Value());
    EXPECT_FALSE(window->ckbBlaster->isChecked()) << "no card answered the detection";
    EXPECT_EQ(window->btnSBAdr->text(), QStringLiteral("220"));
    EXPECT_TRUE(window->texts.englishUi) << "English until a settings file says otherwise";
    EXPECT_EQ(window->btnStart->text(), QStringLiteral("&Start"));
    EXPECT_EQ(window->btnExit->text(), QStringLiteral("Exit"));
    EXPECT_FALSE(window->loadingSettings);
    EXPECT_FALSE(QFile::exists(path)) << "reading never writes";
}

TEST_F(FrameTest, CancelKeepsTheWindowAndWritesNothing)
{
    start();
    // Ticked on purpose: that no file appears then shows that the cancel stops the save, not an
    // unticked box.
    window->ckbSaveOnExit->setChecked(true);
    answerExitDialog(false);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->engine().state.quitRequested);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FrameTest, ConfirmWithoutSavingClosesWithoutFarewellOrFile)
{
    start();
    window->ckbSaveOnExit->setChecked(false);
    // The number of writes so far marks where the exit begins; speakerEdges(before) then leaves
    // out whatever start-up sent to the speaker.
    const size_t before = bus.writes.size();
    answerExitDialog(true);
    window->btnExit->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(bus.speakerEdges(before).empty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FrameTest, ConfirmWithSavingKeysTheFarewellThenSavesTheValuesFromBefore)
{
    start();
    window->ckbSaveOnExit->setChecked(true);
    // With the card off the tone goes through the speaker ports, where the bus can see it. The
    // values set next all differ from the farewell's 120 BpM and 777 Hz, so a save made too late
    // would show.
    window->ckbBlaster->setChecked(false);
    window->spnBpm->setValue(150);
    window->spnTon->setValue(600);
    window->spnRatio->setValue(60);
    const size_t before = bus.writes.size();
    const TimeMs t0 = timers.actualNowMs();
    answerExitDialog(true);
    EXPECT_TRUE(window->close());

    // "73 gb" at 120 BpM: unit 50 ms, dot 50, dash 150, element gap 50,
    // character space 150, word space 350. The first tick, 80 ms after the
    // start, loads the 7; its first element follows one interval later.
    const char* morse = "--... ...--/--. -...";   // "/" a word space
    // Built from the code string as absolute virtual times. The 7 begins with a dash from t0 + 160
    // to t0 + 310, its last dot ends at t0 + 810, and t then stands at t0 + 860. The space adds
    // 100, so the 3 begins at t0 + 960, which is 150 after that dot.
    std::vector<Edge> expected;
    TimeMs t = t0 + 160;
    for (const char* m = morse; *m; ++m) {
        if (*m == ' ') {
            t += 100;   // character space on top of the element gap
        } else if (*m == '/') {
            t += 300;   // character gap and word gap: 350 with the element gap
        } else {
            const TimeMs d = *m == '.' ? 50 : 150;
            expected.push_back({t, true});
            expected.push_back({t + d, false});
            t += d + 50;
        }
    }
    // The whole list is compared, so an extra, missing or shifted edge fails, not just a wrong
    // letter.
    EXPECT_EQ(bus.speakerEdges(before), expected);
    // 777 Hz on the speaker: divisor 1535 (0x05FF).
    bool found = false;
    // The divisor is written low byte first, so 0x05FF shows up as 0xFF followed by 0x05 (5 * 256
    // + 255 = 1535). Testing i + 1 against the size keeps the look at the following write inside
    // the vector.
    for (size_t i = before; i + 1 < bus.writes.size(); ++i)
        if (bus.writes[i].port == 0x42 && bus.writes[i].value == 0xFF && bus.writes[i + 1].value == 0x05)
            found = true;
    EXPECT_TRUE(found);

    IniFile ini = IniFile::load(path);
    // The file is read back from disk. The default of 0 differs from the expected values, so a key
    // that was not written fails too.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Allgemein"), QStringLiteral("Ton"), 0), 600);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Allgemein"), QStringLiteral("BpM"), 0), 150);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Rhythmus"), QStringLiteral("Tastverhältnis"), 0), 60);
}

TEST_F(FrameTest, AFailedSaveSaysSoAndTheProgramStillEnds)
{
    // A plain file in the place of a folder makes the save fail for every user, even for root,
    // whom missing write permission would not stop.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    path = dir.filePath(QStringLiteral("blocker/Quillbox.INI"));   // a file where the folder should be
    start();
    window->ckbSaveOnExit->setChecked(true);
    QString shown, reason;
    answerExitDialog(true);
    // The box blocks in its own event loop inside close(), so it can be answered only by a timer
    // that is already set up. This shot is queued after the one for the exit dialog.
    QTimer::singleShot(0, [&] {
        // The message box comes after the farewell; look for it until it shows.
        auto* probe = new QTimer;
        // probe is captured by value because the outer lambda, and its local pointer with it, is
        // gone when the timer fires. The strings can be captured by reference since close() is
        // still running then.
        QObject::connect(probe, &QTimer::timeout, [&, probe] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                reason = box->informativeText();
                box->accept();
                // deleteLater, because the timer is still inside its own timeout signal here.
                probe->deleteLater();
            }
        });
        probe->start(1);
    });
    // close() must return true even though nothing could be written: a failed save is reported but
    // does not hold the program back.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(shown, QStringLiteral("Unable to save settings."));
    EXPECT_EQ(reason, QStringLiteral("Cannot create a file in the folder: part of the path is not a folder."));
}

TEST_F(FrameTest, HelpFollowsTheLanguageAndF1OnlyWhileTheHelpButtonIsEnabled)
{
    start();
    window->btnHelp->setEnabled(false);
    // The key goes to the speed field, not to the help button, so the window has to pick F1 up
    // from one of its child controls.
    QTest::keyClick(window->spnBpm, Qt::Key_F1);
    EXPECT_FALSE(window->helpWindow()->isVisible());
    window->btnHelp->setEnabled(true);
    QTest::keyClick(window->spnBpm, Qt::Key_F1);
    EXPECT_TRUE(window->helpWindow()->isVisible());
    EXPECT_EQ(window->helpWindow()->helpFile().toString(), QStringLiteral("qrc:/help/en/index.html"));
    // The language changes while the help window is open, so the page shown there must change
    // along with the button and the exit dialog's label.
    window->rbtDeutsch->setChecked(true);
    EXPECT_FALSE(window->texts.englishUi);
    EXPECT_EQ(window->texts.languageOffset, 0);
    EXPECT_EQ(window->helpWindow()->helpFile().toString(), QStringLiteral("qrc:/help/de/index.html"));
    EXPECT_EQ(window->btnHelp->text(), QStringLiteral("Hilfe"));
    EXPECT_EQ(window->frmDlg()->Label1->text(), QStringLiteral("Programm verlassen?"));
    window->helpWindow()->quit();
    EXPECT_FALSE(window->helpWindow()->isVisible());
}

TEST_F(FrameTest, AboutShowsTheSplashForThreeSecondsUnlessARunIsRunning)
{
    start();
    // The state is set directly, which spares the test a real run; btnAboutClick has to turn back
    // because of it.
    window->runState = RunState::Running;
    window->btnAboutClick();
    EXPECT_FALSE(window->frameMarks.splashVisible);

    for (RunState state : {RunState::Paused, RunState::Idle}) {
        window->runState = state;
        // Set by hand so that the false expected below can come only from the click.
        window->frameMarks.ready = true;
        const TimeMs t0 = timers.actualNowMs();
        window->btnAboutClick();
        EXPECT_TRUE(window->frameMarks.splashVisible);
        EXPECT_FALSE(window->frameMarks.ready) << "Start does nothing while the splash is up";
        // One millisecond before the end and the end itself pin the duration to exactly 3000 ms.
        // t0 is read anew in each round because the first one has moved the clock on.
        timers.runUntil(t0 + 2999);
        EXPECT_FALSE(window->frameMarks.ready);
        timers.runUntil(t0 + 3000);
        EXPECT_TRUE(window->frameMarks.ready);
        EXPECT_FALSE(window->frameMarks.splashVisible);
    }
}

TEST_F(FrameTest, AboutShowsTheVersionTheProgramsPrint)
{
    start();
    window->btnAboutClick();
    TfrmCwSplash* splash = nullptr;
    // The splash is looked up among the application's top-level widgets. The visibility check
    // passes over one that exists but is hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TfrmCwSplash*>(w); s && s->isVisible())
            splash = s;
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Version ") + QString::fromUtf8(ProgramVersion()));
}

TEST_F(FrameTest, HintsCanBeSwitchedOff)
{
    start();
    QWidget* target = window->btnStart;
    QObject* filter = window.get();   // the window filters the whole application
    ASSERT_FALSE(target->toolTip().isEmpty());
    // The event is handed straight to the filter, so no mouse has to hover. A result of true means
    // the event is consumed and never reaches the button; false lets it through.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    window->ckbHint->setChecked(false);
    EXPECT_TRUE(filter->eventFilter(target, &tip)) << "the tooltip is swallowed";
    window->ckbHint->setChecked(true);
    EXPECT_FALSE(filter->eventFilter(target, &tip));
}

TEST(SingleInstanceTest, AStaleSocketDoesNotBlockTheNextStart)
{
    // The process id in the name keeps test runs that go on at the same time off each other's
    // sockets.
    const QString key = QStringLiteral("quillbox-test-stale-%1").arg(getpid());
    // What a crashed instance leaves behind: a bound socket file nobody serves.
    const QString socketPath = SingleInstance::socketPathFor(key);
    int fd = -1;
    // Closing the descriptor does not remove the socket file. It stays in the folder and refuses
    // connections, which is the stale state needed here.
    ASSERT_NO_FATAL_FAILURE(bindUnixSocket(socketPath, false, fd));
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketPath));

    SingleInstance first(key);
    EXPECT_EQ(first.askRunningInstanceToRaise(200), SingleInstance::Knock::NobodyThere);
    int raised = 0;
    // Listening has to succeed although the stale file still holds the name.
    ASSERT_TRUE(first.listen([&] { ++raised; }));
    first.finishStart();

    SingleInstance second(key);
    // The answer comes from the first instance's event loop: knock from a
    // helper thread while this one serves.
    SingleInstance::Knock knock = SingleInstance::Knock::NobodyThere;
    std::thread knocker([&] {
        SingleInstance other(key);
        // The helper thread writes knock and this thread reads it only after join(), so no lock is
        // needed.
        knock = other.askRunningInstanceToRaise(5000);
    });
    // The macro runs the event loop while it waits, and that lets the first instance serve the
    // knock.
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 5000);
    knocker.join();
    EXPECT_EQ(knock, SingleInstance::Knock::Raised);

    // At exit the socket goes before anything else shuts down.
    first.release();
    EXPECT_FALSE(QFile::exists(socketPath));
    EXPECT_EQ(second.askRunningInstanceToRaise(200), SingleInstance::Knock::NobodyThere);
}

TEST(SingleInstanceTest, TheSocketLivesInTheRuntimeDirectoryWhenThereIsOne)
{
    // A null array means the variable was not set, which differs from set but empty. The end of
    // the test uses this to restore or unset it.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(SingleInstance::socketPathFor(QStringLiteral("quillbox-7")), runtime.path() + QStringLiteral("/quillbox-7"));
    {
        SingleInstance instance(QStringLiteral("quillbox-test-runtime"));
        ASSERT_EQ(instance.askRunningInstanceToRaise(200), SingleInstance::Knock::NobodyThere);
        ASSERT_TRUE(instance.listen([] {}));
        EXPECT_TRUE(QFileInfo(runtime.path() + QStringLiteral("/quillbox-test-runtime")).exists());
        instance.release();
    }
    // Without one: a folder of the user's own in the temporary folder.
    const QString own = QDir::tempPath() + QStringLiteral("/quillbox-runtime-%1/quillbox-7").arg(geteuid());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::socketPathFor(QStringLiteral("quillbox-7")), own);
    qputenv("XDG_RUNTIME_DIR", "/no/such/directory");
    EXPECT_EQ(SingleInstance::socketPathFor(QStringLiteral("quillbox-7")), own)
        << "a runtime directory that is not there is not used";
    // A key that is an absolute path already is used as it stands, whatever the runtime directory.
    EXPECT_EQ(SingleInstance::socketPathFor(QStringLiteral("/run/x/q")), QStringLiteral("/run/x/q"));
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(SingleInstanceTest, AnInstanceThatDoesNotAnswerIsNotWaitedForLongerThanTheTimeout)
{
    // A hung instance: its socket accepts connections (the kernel's backlog)
    // but nothing reads or answers.
    const QString key = QStringLiteral("quillbox-test-hung-%1").arg(getpid());
    const QString path = SingleInstance::socketPathFor(key);
    // A file left by an earlier run with the same process id would make bind fail, since the name
    // must be free.
    QFile::remove(path);
    int fd = -1;
    ASSERT_NO_FATAL_FAILURE(bindUnixSocket(path, true, fd));

    SingleInstance second(key);
    QElapsedTimer t;
    t.start();
    // The connection succeeds and just the reply is missing, hence NoAnswer and not NobodyThere.
    EXPECT_EQ(second.askRunningInstanceToRaise(300), SingleInstance::Knock::NoAnswer);
    // Ten times the timeout leaves room for a slow machine and still catches an endless wait.
    EXPECT_LT(t.elapsed(), 3000);
    // It then takes the name over and is found by the next start.
    int raised = 0;
    // The hung socket's descriptor stays open until after the knock, so the name is taken over
    // while its old owner still exists.
    ASSERT_TRUE(second.listen([&] { ++raised; }));
    second.finishStart();
    std::thread knocker([&] { SingleInstance(key).askRunningInstanceToRaise(5000); });
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 5000);
    knocker.join();
    ::close(fd);
    second.release();
}

TEST(SingleInstanceTest, AProgramWhoseFirstInstanceHangsStartsAnywayAndSaysSo)
{
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An own configuration folder and an own instance name keep the started program away from the
    // user's settings and from a copy that is already running.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString key = QStringLiteral("quillbox-test-hungfirst-%1").arg(getpid());
    env.insert(QStringLiteral("QUILLBOX_INSTANCE"), key);
    // The first instance hangs: its socket accepts, nobody answers.
    const QString path = SingleInstance::socketPathFor(key);
    QFile::remove(path);
    int fd = -1;
    ASSERT_NO_FATAL_FAILURE(bindUnixSocket(path, true, fd));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUILLBOX_PROGRAM), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    // It runs: after about two seconds it answers on the socket itself.
    SingleInstance::Knock knock = SingleInstance::Knock::NoAnswer;
    // Early knocks reach the hung socket and bring no answer; once the program has given up on it
    // and listens itself, the result turns to Raised and ends the loop. The pauses alone allow 40
    // * 250 ms = 10 seconds.
    for (int i = 0; i < 40 && knock != SingleInstance::Knock::Raised; ++i) {
        // Serves as a pause that ends early if the program dies, which the state check then
        // reports with its error output.
        second.waitForFinished(250);
        ASSERT_EQ(second.state(), QProcess::Running) << second.readAllStandardError().toStdString();
        knock = SingleInstance(key).askRunningInstanceToRaise(250, 250);
    }
    EXPECT_EQ(knock, SingleInstance::Knock::Raised) << "the new start took the instance over";
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("did not answer within 2 seconds"))) << err.toStdString();
    // A polite request first, then kill after five seconds. The last wait lets the process end
    // before its QProcess is destroyed.
    second.terminate();
    if (!second.waitForFinished(5000))
        second.kill();
    second.waitForFinished(5000);
    ::close(fd);
}

TEST(SingleInstanceTest, ASecondProgramBringsTheFirstForwardAndEndsAtOnce)
{
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString key = QStringLiteral("quillbox-test-two-%1").arg(getpid());
    env.insert(QStringLiteral("QUILLBOX_INSTANCE"), key);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(QUILLBOX_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // Wait until the first instance answers on its socket.
    QLocalSocket probe;
    bool up = false;
    // Up to 200 rounds of at most 50 + 50 ms give the program about 20 seconds to come up. A bare
    // connection is enough here, so no instance is asked to raise itself.
    for (int i = 0; i < 200 && !up; ++i) {
        probe.connectToServer(SingleInstance::socketPathFor(key));
        up = probe.waitForConnected(50);
        // A refused connection returns at once, so without this pause the rounds would be used up
        // before the program is ready.
        if (!up)
            first.waitForFinished(50);   // yields while the program starts
        ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(up);
    probe.disconnectFromServer();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUILLBOX_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    // The second program must end by itself with code 0: finding another instance counts as a
    // success, not as an error.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(5000))
        first.kill();
    first.waitForFinished(5000);
}

} // namespace
