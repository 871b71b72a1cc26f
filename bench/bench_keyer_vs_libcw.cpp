// The paddle keyer's iambic modes next to libcw's iambic keyer (Debian
// libcw-dev), on the same lever scripts.
//
// libcw's keyer runs in real time on its own generator thread (here with its
// null sound system), so each script is played to it with real sleeps and its
// key edges are stamped as they come; ours runs on the script's own times.
// Both outputs are read back as elements (a mark under two units is a dot, a
// gap of two units or more is a pause, shown as a blank) and printed side by
// side. At 12 WpM (100 ms units) a few milliseconds of thread jitter cannot
// change an element.
//
// Run: build-test/bench/bench_keyer_vs_libcw

#include "keying/PaddleKeyer.h"

extern "C" {
#include <libcw.h>
}

#include <cstdio>
#include <ctime>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWpm = 12;
constexpr int32_t kUnitMs = 1200 / kWpm;

struct Edge {
    int64_t atMs;
    Lever lever;
    bool down;
};

struct Script {
    const char* what;
    const char* edges;   // "0+i 17-i": the dit lever down at 0 ms, up at 17 ms; "a" the dah lever
};

// The classic cases, at 12 WpM.
const Script kScripts[] = {
    {"a tap of the dit lever", "0+i 17-i"},
    {"a tap of the dah lever", "0+a 17-a"},
    {"the dit lever held", "0+i 417-i"},
    {"the dah lever held", "0+a 667-a"},
    {"a squeeze held, dit first", "0+i 0+a 783-i 783-a"},
    {"a squeeze let go during a dot", "0+a 50+i 417-i 417-a"},
    {"a squeeze let go during a dash", "0+i 50+a 250-i 250-a"},
    {"dit tapped during a dash", "0+a 83+i 133-i 167-a"},
    {"dah tapped during a dot", "0+i 33+a 67-a 83-i"},
    {"dah pressed in the gap after a dot", "0+i 17-i 150+a 167-a"},
    {"dah pressed over a held dit lever", "0+i 167+a 667-a 1167-i"},
    {"a pause between two characters", "0+i 17-i 500+a 517-a"},
};

std::vector<Edge> Parse(const char* text)
{
    std::vector<Edge> edges;
    std::istringstream in(text);
    for (std::string token; in >> token;) {
        const size_t sign = token.find_first_of("+-");
        edges.push_back({std::stoll(token.substr(0, sign)), token[sign + 1] == 'i' ? Lever::Dit : Lever::Dah,
                         token[sign] == '+'});
    }
    return edges;
}

/// Key edge times (down, up, down, …) as elements: ".-. -".
std::string Elements(const std::vector<double>& edgesMs)
{
    std::string out;
    for (size_t i = 0; i + 1 < edgesMs.size(); i += 2) {
        if (i > 0 && edgesMs[i] - edgesMs[i - 1] >= 2.0 * kUnitMs)
            out += ' ';
        out += edgesMs[i + 1] - edgesMs[i] < 2.0 * kUnitMs ? '.' : '-';
    }
    return out;
}

std::string Ours(KeyerMode mode, const std::vector<Edge>& script)
{
    std::vector<double> edges;
    PaddleKeyer keyer(mode, {kUnitMs, 3 * kUnitMs, kUnitMs},
                      [&](bool, int64_t atMs) { edges.push_back(double(atMs)); });
    for (const Edge& e : script)
        keyer.lever(e.lever, e.down, e.atMs);
    while (const auto due = keyer.nextDueMs())
        keyer.advance(*due);
    return Elements(edges);
}

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

struct Recorder {
    std::mutex lock;
    std::vector<double> edges;
    int state = 0;
};

void OnKey(void* arg, int state)
{
    auto* r = static_cast<Recorder*>(arg);
    const std::lock_guard<std::mutex> guard(r->lock);
    if (state == r->state)
        return;
    r->state = state;
    r->edges.push_back(NowMs());
}

std::string Libcw(bool modeB, const std::vector<Edge>& script)
{
    Recorder recorder;
    cw_register_keying_callback(OnKey, &recorder);
    if (modeB)
        cw_enable_iambic_curtis_mode_b();
    else
        cw_disable_iambic_curtis_mode_b();
    cw_reset_keyer();
    int dit = 0, dah = 0;
    const double startMs = NowMs() + 20;
    for (const Edge& e : script) {
        const double dueMs = startMs + double(e.atMs);
        const double waitMs = dueMs - NowMs();
        if (waitMs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(int64_t(waitMs * 1000)));
        (e.lever == Lever::Dit ? dit : dah) = e.down ? 1 : 0;
        cw_notify_keyer_paddle_event(dit, dah);
    }
    cw_wait_for_keyer();
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kUnitMs));
    cw_register_keying_callback(nullptr, nullptr);
    const std::lock_guard<std::mutex> guard(recorder.lock);
    return Elements(recorder.edges);
}

} // namespace

int main()
{
    if (cw_generator_new(CW_AUDIO_NULL, nullptr) != CW_SUCCESS || cw_set_send_speed(kWpm) != CW_SUCCESS
        || cw_set_weighting(50) != CW_SUCCESS || cw_set_gap(0) != CW_SUCCESS || cw_generator_start() != CW_SUCCESS) {
        std::fprintf(stderr, "libcw's generator with the null sound system did not start\n");
        return 1;
    }
    std::printf("Iambic keyers at %d WpM, elements keyed (a blank is a pause of two units or more)\n\n", kWpm);
    std::printf("| lever script | iambic A, ours | libcw | iambic B, ours | libcw | same |\n");
    std::printf("|---|---|---|---|---|---|\n");
    int same = 0, total = 0;
    for (const Script& s : kScripts) {
        const std::vector<Edge> script = Parse(s.edges);
        const std::string oursA = Ours(KeyerMode::IambicA, script);
        const std::string theirsA = Libcw(false, script);
        const std::string oursB = Ours(KeyerMode::IambicB, script);
        const std::string theirsB = Libcw(true, script);
        const bool agree = oursA == theirsA && oursB == theirsB;
        same += agree ? 1 : 0;
        ++total;
        std::printf("| %s (`%s`) | `%s` | `%s` | `%s` | `%s` | %s |\n", s.what, s.edges, oursA.c_str(),
                    theirsA.c_str(), oursB.c_str(), theirsB.c_str(), agree ? "yes" : "no");
    }
    std::printf("\n%d of %d scripts keyed alike in both modes\n", same, total);
    cw_generator_stop();
    cw_generator_delete();
    return 0;
}
