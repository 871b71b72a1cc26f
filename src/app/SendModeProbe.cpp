/*
 * Drives send mode through the window's own buttons and the key-input hub, and prints what came of
 * it. startSendModeProbe checks the description and, after a delay, runs one of three probes on
 * the event loop. The start buttons' click() returns only when send mode or playback has ended, so
 * key edges, measurements and the click that ends the run must be scheduled before it. Each probe
 * finishes by scheduling the program's exit.
 */
#include "app/SendModeProbe.h"

#include "app/TfrmCW.h"
#include "controls/TSpinButtonFast.h"
#include "keying/Oscillogram.h"
#include "keying/SendMode.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <ctime>
#include <memory>
#include <iostream>
#include <string>
#include <vector>

namespace {

// CPU time of the whole process, its threads included, so sound and drawing count wherever they
// run.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

/// Marks (positive) and gaps (negative) of `text` with standard timing.
std::vector<int32_t> keying(const MorseTables& tables, const std::string& text, int32_t unitMs)
{
    std::vector<int32_t> out;
    for (char c : text) {
        if (c == ' ') {
            // A space widens the gap already there instead of adding one, and at the start of the
            // text it does nothing. With a unit of 60, "e t" gives 60, -420, 180, -180.
            if (!out.empty())
                out.back() = -7 * unitMs;
            continue;
        }
        for (char s : tables.pattern(uint8_t(c)).view()) {
            out.push_back(s == '-' ? 3 * unitMs : unitMs);
            out.push_back(-unitMs);
        }
        // The gap after a letter's last sign grows from one unit to three.
        if (!out.empty())
            out.back() = -3 * unitMs;
    }
    return out;
}

/// Schedules the key edges of `intervals` from `startMs`; returns the end.
TimeMs scheduleKey(TfrmCW& w, TimeMs startMs, const std::vector<int32_t>& intervals)
{
    TimeMs t = startMs;
    for (int32_t d : intervals) {
        const bool down = d > 0;
        if (down) {
            // The planned time is captured by value before t moves on, so the hub gets exact edge
            // times even if the timer fires late.
            w.timers().callAt(t, [&w, t] { w.keyInputHub().setKey(true, t); });
            t += d;
            w.timers().callAt(t, [&w, t] { w.keyInputHub().setKey(false, t); });
        } else {
            t += -d;
        }
    }
    return t;
}

// Measures the two halves of a send run and then the playback of what was keyed. The figures are
// differences between readings of the process's CPU clock.
void cpuProbe(TfrmCW& w, int seconds)
{
    TimerService& timers = w.timers();
    const TimeMs start = timers.nowMs() + 200;
    const TimeMs half = start + seconds * 500;
    const TimeMs end = start + seconds * 1000;
    // "paris " again and again at 100 BpM for the first half.
    const std::vector<int32_t> word = keying(w.engine().tables, "paris ", 60);
    TimeMs t = start;
    // At 60 ms a unit, "paris " takes 50 units, or 3000 ms. A word begun before this limit
    // therefore ends before the half, and the second half stays free of keying.
    while (t < half - 3000)
        t = scheduleKey(w, t, word);
    // Shared, because separate callbacks write these readings and the one at the end subtracts
    // them.
    auto cpuStart = std::make_shared<double>();
    auto cpuHalf = std::make_shared<double>();
    timers.callAt(start, [cpuStart] { *cpuStart = processCpuMs(); });
    timers.callAt(half, [cpuHalf] { *cpuHalf = processCpuMs(); });
    timers.callAt(end, [&w, cpuStart, cpuHalf, start, half, end] {
        const double cpuEnd = processCpuMs();
        std::cout << "keying cpu-ms " << (*cpuHalf - *cpuStart) << " wall-ms " << (half - start) << "\n"
                  << "pause cpu-ms " << (cpuEnd - *cpuHalf) << " wall-ms " << (end - half) << "\n"
                  << "recorded " << w.keyedRun().size() << " entries" << std::endl;
        w.btnEndGeben->click();
    });
    w.btnStartGeben->click();   // returns when send mode has ended
    // Then the playback of what was keyed.
    const double cpuBefore = processCpuMs();
    const TimeMs playStart = timers.nowMs();
    w.btnPlaybackGeben->click();   // returns when the playback has ended
    std::cout << "playback cpu-ms " << (processCpuMs() - cpuBefore) << " wall-ms " << (timers.nowMs() - playStart)
              << std::endl;
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
}

// Keys a fixed text, ends send mode 2 s after the last edge, and then measures one dot and one
// dash on the trace as a user would with the mouse.
void showProbe(TfrmCW& w, bool english)
{
    (english ? w.rbtEnglisch : w.rbtDeutsch)->setChecked(true);
    w.ckbSkala->setChecked(true);   // the ruler over the trace
    TimerService& timers = w.timers();
    const TimeMs start = timers.nowMs() + 300;
    const TimeMs keyed = scheduleKey(w, start, keying(w.engine().tables, "vvv cq cq de dl1abc dl1abc pse k", 75));
    timers.callAt(keyed - 2500, [] { std::cout << "keying" << std::endl; });
    timers.callAt(keyed + 2000, [&w] {
        w.btnEndGeben->click();
    });
    w.btnStartGeben->click();   // returns when send mode has ended
    // Back to the final "k": a dash, a gap, a dot ... and measure.
    for (int i = 0; i < 4; ++i)
        emit w.spfOszi->upClicked();
    const Oscillogram& o = w.oscillogram();
    const KeyedRun& run = w.keyedRun();
    int dotX = -1, dashX = -1;
    // Searches from the right edge for the last dot and the last dash; odd entries of the run are
    // the marks. At 75 ms a unit a dot lasts about 75 and a dash about 225, so the limits 120 and
    // 160 tell them apart. One column further left lies inside the mark and not on its right edge.
    for (int x = Oscillogram::kWidth - 1; x >= 0 && (dotX < 0 || dashX < 0); --x) {
        if (auto e = o.elementAt(x, run); e && *e % 2 == 1) {
            if (run[*e] < 120 && dotX < 0)
                dotX = x - 1;
            else if (run[*e] > 160 && dashX < 0)
                dashX = x - 1;
        }
    }
    w.pbxOsziMouseDown(Qt::RightButton, dotX);
    w.pbxOsziMouseDown(Qt::LeftButton, dashX);
    std::cout << "measured " << w.lblEleWert1->text().toStdString() << " " << w.lblEleWert2->text().toStdString()
              << " " << w.lblGebeRatioWert->text().toStdString() << std::endl;
    QTimer::singleShot(4000, [] { QCoreApplication::exit(0); });
}

// Waits for a real key instead of scheduling edges: the hub's signal notes the time of the last
// edge, and a timer polls every 200 ms for a pause of more than 4 s with the key up.
void keyProbe(TfrmCW& w, bool english)
{
    (english ? w.rbtEnglisch : w.rbtDeutsch)->setChecked(true);
    w.activateWindow();
    auto lastEdge = std::make_shared<TimeMs>(0);
    QObject::connect(&w.keyInputHub(), &KeyInputHub::keyEdge, &w,
                     [lastEdge](bool, TimeMs atMs) { *lastEdge = atMs; });
    auto* idle = new QTimer(&w);
    QObject::connect(idle, &QTimer::timeout, &w, [&w, lastEdge, idle] {
        // The test for a first edge keeps the run open until keying has begun, however long that
        // takes.
        if (w.btnEndGeben->isEnabled() && *lastEdge > 0 && !w.keyInputHub().keyDown()
            && w.timers().nowMs() - *lastEdge > 4000) {
            // Stopped before the click, so that a later tick cannot click again.
            idle->stop();
            w.btnEndGeben->click();
        }
    });
    idle->start(200);
    QTimer::singleShot(300, &w, [&w] {
        std::cout << "template " << w.lblVorlage->text().toStdString() << std::endl;
    });
    // The log may already hold text, so only what is added from here on is read.
    const size_t logFrom = w.checkLog.text().size();
    w.btnStartGeben->click();   // returns when send mode has ended
    const std::string log = w.checkLog.text().substr(logFrom);
    // The check log holds CR LF, the template, CR LF, then what was decoded.
    const size_t afterTemplate = log.find("\r\n", 2);
    std::cout << "strip " << w.sendMode().decoder.decodedLine << "\n"
              << "decoded " << (afterTemplate == std::string::npos ? log : log.substr(afterTemplate + 2)) << "\n"
              << "ended" << std::endl;
    QTimer::singleShot(5000, [] { QCoreApplication::exit(0); });
}

} // namespace

// Only the form and the kind are checked at once. The argument is read later and leniently:
// anything but "en" means German, and seconds below 4 or not a number become 4.
bool startSendModeProbe(TfrmCW& w, const QString& description)
{
    const QStringList parts = description.split(u':');
    if (parts.size() != 2)
        return false;
    const QString kind = parts[0];
    const QString arg = parts[1];
    if (kind != u"cpu" && kind != u"show" && kind != u"key")
        return false;
    // After the splash, on the page "Geben".
    QTimer::singleShot(3500, &w, [&w, kind, arg] {
        w.tabTabSet->setCurrentIndex(4);
        if (kind == u"cpu")
            cpuProbe(w, std::max(4, arg.toInt()));
        else if (kind == u"key")
            keyProbe(w, arg == u"en");
        else
            showProbe(w, arg == u"en");
    });
    return true;
}
