#include "app/PracticeProbe.h"

#include "app/TfrmCW.h"
#include "controls/TSpinSliderEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <ctime>
#include <iostream>

namespace {

int64_t clockNs(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void mark(const char* name)
{
    std::cout << "mark " << name << " " << clockNs(CLOCK_PROCESS_CPUTIME_ID) << " " << clockNs(CLOCK_MONOTONIC)
              << std::endl;
}

void settle(int ms)
{
    // Lets the window paint what changed before it is pictured.
    const int64_t until = clockNs(CLOCK_MONOTONIC) + int64_t(ms) * 1'000'000;
    while (clockNs(CLOCK_MONOTONIC) < until)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

void installPracticeProbe(TfrmCW& w, const QString& description)
{
    const QStringList parts = description.split(u',');
    const int seconds = parts.value(0).toInt() > 0 ? parts.value(0).toInt() : 60;
    const QString folder = parts.value(1);
    const QByteArray language = qgetenv("QUILLBOX_PROBE_LANGUAGE");
    if (language == "de")
        w.rbtDeutsch->setChecked(true);
    else if (language == "en")
        w.rbtEnglisch->setChecked(true);
    const QString lang = w.texts.englishUi ? QStringLiteral("en") : QStringLiteral("de");

    QTimer::singleShot(2000, &w, [] { mark("idle-before"); });
    QTimer::singleShot(12000, &w, [&w, seconds, folder, lang] {
        w.spnGruppenZahl->setValue(seconds);
        // 100 BpM, 20 WpM: through the speed control that is shown.
        if (w.wpmMode)
            w.spnWPM->setValue(20);
        else
            w.spnBpm->setValue(100);
        w.ckbMitlesen->setCheckState(Qt::Checked);
        // QUILLBOX_PROBE_SOUND=speaker: the run on the speaker, not the FM chip
        // the start-up detected.
        if (qgetenv("QUILLBOX_PROBE_SOUND") == "speaker")
            w.ckbBlaster->setChecked(false);
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QTimer::singleShot(seconds * 500, &w, [&w, folder, lang] {
                w.grab().save(QDir(folder).filePath(QStringLiteral("run-%1.png").arg(lang)));
            });
        }
        mark("run-start");
        w.btnStart->click();   // returns when the run has ended
        mark("run-end");
        if (!folder.isEmpty()) {
            w.tabTabSet->setCurrentIndex(1);
            settle(300);
            w.grab().save(QDir(folder).filePath(QStringLiteral("check-%1.png").arg(lang)));
            w.tabTabSet->setCurrentIndex(0);
        }
        // The first moments after a run redraw what it unlocked; from here on
        // the window is idle as it stays.
        QTimer::singleShot(2000, &w, [] { mark("idle-settled"); });
        QTimer::singleShot(10000, &w, [] {
            mark("idle-after");
            QCoreApplication::exit(0);
        });
    });
}
