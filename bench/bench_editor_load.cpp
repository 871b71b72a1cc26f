// Loading a 10 MB text file into the editor through the real window on the
// real clock: how long it takes, how often the window pumps its messages
// meanwhile and the longest stretch without a pump (what a user would feel
// as a frozen window), and how quickly "Abbruch" ends a load.
//
// Then the cost of typing into the loaded text: a key press in the middle of
// it and one that breaks a line, each through the field's own key handling.
//
//   bench_editor_load [megabytes, default 10]

#include "app/TfrmCW.h"
#include "platform/PortBus.h"
#include "platform/RealTimerService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

class SilentBus : public PortBus {
public:
    void out(uint16_t, uint8_t) override {}
    uint8_t in(uint16_t) override { return 0xFF; }
};

struct Figures {
    qint64 totalMs = 0;
    qint64 longestGapMs = 0;
    qint64 afterLastPumpMs = 0;
    long pumps = 0;
    QString count;
};

// Chooses `path` in the open dialog as soon as it shows.
void answerOpenDialog(const QString& path)
{
    auto* poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        QMetaObject::invokeMethod(
            dialog,
            [dialog, path] {
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                static_cast<QDialog*>(dialog)->accept();
            },
            Qt::QueuedConnection);
    });
    poll->start();
}

// Loads `path`; with `cancelAfterPumps` > 0 presses "Abbruch" at that pump.
Figures load(TfrmCW& window, const QString& path, long cancelAfterPumps)
{
    Figures f;
    QElapsedTimer clock;
    qint64 last = -1;
    // A zero-interval timer fires once each time the window pumps its
    // messages: the loop's own pump, once a line.
    QTimer pumps;
    pumps.setInterval(0);
    QObject::connect(&pumps, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0)
            f.longestGapMs = std::max(f.longestGapMs, now - last);
        last = now;
        ++f.pumps;
        if (cancelAfterPumps > 0 && f.pumps == cancelAfterPumps)
            window.btnEdiAbbruch->click();
    });
    answerOpenDialog(path);
    QTimer::singleShot(0, [&] {
        clock.start();
        pumps.start();
    });
    window.btnEdiLadenClick();
    f.totalMs = clock.elapsed();
    f.afterLastPumpMs = f.totalMs - last;
    pumps.stop();
    f.count = window.lblZlZahl->text();
    return f;
}

// The mean time of `presses` key presses of `key` into the field, the text
// cursor at `position`, each one handled as the user's would be.
double msPerKeyPress(QPlainTextEdit* field, int position, int key, const QString& text, int presses)
{
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(position);
    field->setTextCursor(cursor);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < presses; ++i) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &release);
    }
    return double(clock.nsecsElapsed()) / 1e6 / presses;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    {
        const QByteArray line = "the quick brown fox jumps over the lazy dog 0123\r\n";
        QByteArray text;
        while (text.size() < qsizetype(megabytes) * 1000 * 1000)
            text += line;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    RealTimerService timers;
    SilentBus bus;
    TfrmCW window(timers, bus);
    window.show();
    window.frameMarks.ready = true;

    const Figures full = load(window, path, 0);
    std::printf("%d MB loaded: %lld ms, %s lines counted, %ld message pumps, longest gap between pumps %lld ms,\n"
                "  of which showing the loaded text at the end %lld ms\n",
                megabytes, full.totalMs, qPrintable(full.count), full.pumps, full.longestGapMs, full.afterLastPumpMs);

    const Figures cancelled = load(window, path, 100000);
    std::printf("cancelled after %ld pumps: %lld ms in all, the handler returned %lld ms after the cancel; "
                "counter at %s; longest gap %lld ms\n",
                cancelled.pumps, cancelled.totalMs, cancelled.afterLastPumpMs, qPrintable(cancelled.count),
                cancelled.longestGapMs);

    QPlainTextEdit* field = window.memEdit;
    const int middle = field->document()->characterCount() / 2;
    const double letter = msPerKeyPress(field, middle, Qt::Key_X, QStringLiteral("x"), 50);
    const double backspace = msPerKeyPress(field, middle + 50, Qt::Key_Backspace, QString(), 50);
    const double enter = msPerKeyPress(field, middle, Qt::Key_Return, QStringLiteral("\r"), 20);
    std::printf("typing into the loaded text: a letter %.2f ms, a backspace %.2f ms, a line break %.2f ms "
                "(line count %s)\n",
                letter, backspace, enter, qPrintable(window.lblZlZahl->text()));
    return 0;
}
