#include "keying/KeyIntervals.h"

#include "engine/MorseEngine.h"
#include "keying/SendMode.h"
#include "platform/PortBus.h"
#include "platform/VirtualTimerService.h"

#include <cctype>
#include <charconv>

namespace {

constexpr int64_t kLongestIntervalMs = 3'600'000;

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// No sound: the decoder's result is all that is wanted.
class SilentBus final : public PortBus {
public:
    void out(uint16_t, uint8_t) override {}
    uint8_t in(uint16_t) override { return 0xFF; }
};

class CollectingDisplay final : public DecoderDisplay {
public:
    void showCharacter(uint8_t) override {}
    void drawDecodedLine(const std::string&) override {}
    void showSpeed(int32_t) override {}
    void logDecoded(uint8_t code) override { text += char(code); }
    std::string text;
};

} // namespace

ParsedIntervals ParseKeyIntervals(std::istream& in)
{
    ParsedIntervals result;
    std::string line;
    bool lastWasMark = false;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = Trim(line.substr(0, line.find('#')));
        if (text.empty())
            continue;
        auto fail = [&](const std::string& why) {
            result.intervals.clear();
            result.error = "line " + std::to_string(number) + ": " + why;
            return result;
        };
        const char* first = text.data();
        const char* last = text.data() + text.size();
        if (*first == '+')
            ++first;
        int64_t value = 0;
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && end == last
                                                      && (value > kLongestIntervalMs || value < -kLongestIntervalMs)))
            return fail("\"" + text + "\" is longer than an hour");
        if (ec != std::errc() || end != last || first == last)
            return fail("\"" + text + "\" is not a whole number of milliseconds");
        if (value == 0)
            return fail("an interval of 0 ms (marks are positive, gaps negative)");
        if (value > 0 && lastWasMark)
            return fail("a second mark in a row (a gap must come between two marks)");
        lastWasMark = value > 0;
        result.intervals.push_back(int32_t(value));
    }
    return result;
}

DecodedIntervals DecodeKeyIntervals(const std::vector<int32_t>& intervals)
{
    VirtualTimerService timers;
    timers.setPumpQtEvents(false);
    SilentBus bus;
    MorseEngine engine(timers, bus);
    SendMode send(engine);
    CollectingDisplay display;
    send.decoder.setDisplay(&display);
    send.begin(false, false);

    // Gaps before the first mark count for nothing: the ticks start with it.
    size_t first = 0;
    while (first < intervals.size() && intervals[first] < 0)
        ++first;
    TimeMs t = timers.nowMs() + 1;
    bool keyDown = false;
    for (size_t i = first; i < intervals.size(); ++i) {
        const int32_t d = intervals[i];
        if (d > 0) {
            timers.callAt(t, [&send, &keyDown, t] {
                keyDown = true;
                send.keyEdge(true, t);
            });
            t += d;
            timers.callAt(t, [&send, &keyDown, t] {
                keyDown = false;
                send.keyEdge(false, t);
            });
        } else {
            t += -d;
        }
    }
    // The end: once the key has been up long enough for the timeout to end
    // the last character (the threshold is the one in force then).
    TimeMs lastEdgeMs = t;
    for (size_t i = intervals.size(); i-- > first;) {
        if (intervals[i] > 0)
            break;
        lastEdgeMs += intervals[i];   // back over the trailing gaps
    }
    std::function<void()> endWhenTimedOut;
    endWhenTimedOut = [&] {
        send.loop.tick(timers.nowMs());   // counted up to now, as the tick due now would
        const TimeMs dueMs = lastEdgeMs + 2 * int32_t(send.decoder.dashThreshold) + 1;
        if (!send.loop.ticking() || (timers.nowMs() >= dueMs && send.decoder.keyedPattern.empty()))
            send.requestEnd();
        else
            timers.callAt(std::max(dueMs, timers.nowMs() + 1), endWhenTimedOut);
    };
    timers.callAt(lastEdgeMs, endWhenTimedOut);
    send.run([&timers] { timers.processMessages(); }, [&keyDown] { return keyDown; });
    send.enableTicks(false);

    DecodedIntervals out;
    out.text = display.text;
    while (!out.text.empty() && out.text.back() == ' ')
        out.text.pop_back();
    out.thresholdMs = send.decoder.dashThreshold;
    if (out.thresholdMs > 0) {
        out.speedBpm = 12000 / out.thresholdMs;
        out.speedWpm = 2400 / out.thresholdMs;
    }
    return out;
}
