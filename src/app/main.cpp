// Program entry: one instance per user, the splash, the real timer service,
// the emulated PC behind the port bus with its sound output, and the main
// window with its start-up sequence.

#include "app/ProgramInfo.h"
#include "app/SendModeProbe.h"
#include "app/ExitProbe.h"
#include "app/SettingsLocation.h"
#include "app/SingleInstance.h"
#include "app/TfrmCW.h"
#include "app/PracticeProbe.h"
#include "app/WindowScreenshots.h"
#include "platform/BlasterVariable.h"
#include "platform/RealTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/RealtimeAudio.h"
#include "platform/audio/SoundOutput.h"
#include "practice/RunRecorder.h"

#include <QApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QStyleFactory>
#include <QTimer>

#include <cstdlib>
#include <iostream>

namespace {

// QUILLBOX_STARTUP_PROBE=1: once the main window has been painted for the
// first time, print "painted" and the resident memory, and end. The start-up
// benchmark times this from outside.
class FirstPaintProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, [] {
                QFile status(QStringLiteral("/proc/self/status"));
                QByteArray rss = "?";
                if (status.open(QIODevice::ReadOnly))
                    for (const QByteArray& line : status.readAll().split('\n'))
                        if (line.startsWith("VmRSS:"))
                            rss = line.mid(6).simplified();
                std::cout << "painted\nrss " << rss.constData() << std::endl;
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = answerInfoOption({argv + 1, argv + argc}, std::cout))
        return *status;
    QApplication app(argc, argv);
    setProgramIdentity();
    // --sound-report: at exit, one line per figure of the sound path.
    const bool soundReport = QCoreApplication::arguments().contains(QStringLiteral("--sound-report"));
    QApplication::setApplicationName(QStringLiteral("Quillbox "));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // QUILLBOX_INSTANCE names the instance, so that tests and screenshot
    // runs do not meet the user's own Quillbox.
    const QByteArray instanceName = qgetenv("QUILLBOX_INSTANCE");
    SingleInstance instance(instanceName.isEmpty() ? SingleInstance::defaultKey() : QString::fromLocal8Bit(instanceName));
    switch (instance.askRunningInstanceToRaise()) {
    case SingleInstance::Knock::Raised:
        return 0;
    case SingleInstance::Knock::NoAnswer:
        std::cerr << "Quillbox is running but did not answer within 2 seconds; starting anyway.\n";
        break;
    case SingleInstance::Knock::StartUnderWay:
        std::cerr << "Another start of Quillbox has not got to its window within "
                  << SingleInstance::kStartWaitMs / 1000 << " seconds; starting anyway.\n";
        break;
    case SingleInstance::Knock::Unsafe:
        std::cerr << "Quillbox: " << instance.problem().toStdString()
                  << "; starting without looking for a running Quillbox.\n";
        break;
    case SingleInstance::Knock::NobodyThere:
        break;
    }

    RealTimerService timers;
    // A tick later than the sound can absorb is re-based instead of played
    // as a burst (see LateTickRule).
    timers.setMaxLagMs(TimeMs(RealtimeAudio::kLateTickToleranceMs));
    std::unique_ptr<SoundOutput> sound = OpenSoundOutput(std::cerr);
    // One reading of the environment for the card and for the window, so
    // that the program looks for the card where the card is.
    std::vector<std::string> environment;
    for (const QString& entry : QProcessEnvironment::systemEnvironment().toStringList())
        environment.push_back(entry.toStdString());
    const uint16_t cardBase = findBlasterVariable(environment).address.value_or(EmulatedPc::kDefaultCardBase);
    // The last run can be saved as sound: a recorder sees every write on
    // its way to the output.
    RunRecorder recorder(*sound);
    EmulatedPc pc(timers, recorder, cardBase);
    TfrmCW window(timers, pc);
    window.runRecorder = &recorder;
    window.environmentEntries = environment;
    window.immediateSoundWrites = [&pc](bool on) { pc.setImmediateWrites(on); };

    instance.listen([&window] {
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    });

    const bool screenshots = std::getenv("QUILLBOX_SCREENSHOTS") != nullptr;
    if (!screenshots)
        window.showSplash();
    window.FormCreate(SettingsPath());

    // QUILLBOX_SCREENSHOTS=<folder>: save a picture of every page and end.
    if (const char* folder = std::getenv("QUILLBOX_SCREENSHOTS"))
        return saveWindowScreenshots(window, QString::fromLocal8Bit(folder)) ? 0 : 1;

    if (qEnvironmentVariableIsSet("QUILLBOX_PRACTICE_PROBE"))
        installPracticeProbe(window, qEnvironmentVariable("QUILLBOX_PRACTICE_PROBE"));

    if (qEnvironmentVariableIsSet("QUILLBOX_EXIT_PROBE"))
        installExitProbe(window, qEnvironmentVariableIntValue("QUILLBOX_EXIT_PROBE"));

    FirstPaintProbe probe;
    if (qEnvironmentVariableIsSet("QUILLBOX_STARTUP_PROBE"))
        window.installEventFilter(&probe);

    if (qEnvironmentVariableIsSet("QUILLBOX_SEND_MODE_PROBE")
        && !startSendModeProbe(window, qEnvironmentVariable("QUILLBOX_SEND_MODE_PROBE"))) {
        std::cerr << "QUILLBOX_SEND_MODE_PROBE: cpu:SECONDS or show:de|en\n";
        return 2;
    }

    if (window.startMaximised)
        window.showMaximized();
    else
        window.show();
    // The splash stays in front of the window that appeared after it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<TfrmCwSplash*>(w))
            splash->raise();
    // From the first turn of the event loop on, this instance answers a
    // later start itself: only then may that start knock.
    QTimer::singleShot(0, &instance, [&instance] { instance.finishStart(); });
    const int status = app.exec();
    // A new start must find the socket free while this one shuts its sound
    // down, however long that takes.
    instance.release();
    if (soundReport)
        std::cout << sound->report() << std::flush;
    // Closing a stream whose server went away can hang inside the sound
    // library; the settings are written by now, so the program then ends
    // without running the library's exit code.
    if (!sound->shutDown(1500)) {
        std::cerr << std::flush;
        std::_Exit(status);
    }
    return status;
}
