#include "keying/KeyIntervals.h"

#include "engine/MorseEngine.h"
#include "keying/SendMode.h"
#include "platform/PortBus.h"
#include "platform/VirtualTimerService.h"

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <functional>
#include <string_view>

namespace {

constexpr int64_t kLongestIntervalMs = 3'600'000;

std::string_view Trim(std::string_view s)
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

std::optional<int32_t> KeyIntervalReader::next()
{
    if (!error_.empty())
        return std::nullopt;
    std::streambuf* in = in_.rdbuf();
    for (;;) {
        // One line, read through the stream's buffer; a line that never
        // ends (a device, a binary file) is cut off at the limit.
        line_.clear();
        try {
            int c = in->sbumpc();
            if (c == std::char_traits<char>::eof())
                return std::nullopt;
            ++number_;
            for (; c != std::char_traits<char>::eof() && c != '\n'; c = in->sbumpc()) {
                if (line_.size() == kMaxLineBytes) {
                    error_ = "line " + std::to_string(number_) + ": longer than " + std::to_string(kMaxLineBytes)
                             + " characters";
                    return std::nullopt;
                }
                line_ += char(c);
            }
        } catch (const std::exception&) {
            // The stream's buffer throws on a read error (a folder, a device
            // that fails).
            const int code = errno;
            readFailed_ = true;
            error_ = std::strerror(code);
            return std::nullopt;
        }
        const std::string_view text = Trim(std::string_view(line_).substr(0, line_.find('#')));
        if (text.empty())
            continue;
        auto fail = [&](const std::string& why) -> std::optional<int32_t> {
            error_ = "line " + std::to_string(number_) + ": " + why;
            return std::nullopt;
        };
        // Whole or fractional milliseconds (other tools write fractions),
        // rounded to the millisecond.
        const char* first = text.data();
        const char* last = text.data() + text.size();
        if (*first == '+')
            ++first;
        double exact = 0;
        auto [end, ec] = std::from_chars(first, last, exact);
        if (ec == std::errc::result_out_of_range
            || (ec == std::errc() && end == last && std::isfinite(exact) && std::abs(exact) > kLongestIntervalMs))
            return fail(std::string(1, '"').append(text).append("\" is longer than an hour"));
        if (ec != std::errc() || end != last || first == last || !std::isfinite(exact))
            return fail(std::string(1, '"').append(text).append("\" is not a number of milliseconds"));
        const int64_t value = std::llround(exact);
        if (value == 0)
            return fail("an interval of 0 ms (marks are positive, gaps negative; fractions are rounded)");
        if (value > 0 && lastWasMark_)
            return fail("a second mark in a row (a gap must come between two marks)");
        lastWasMark_ = value > 0;
        return int32_t(value);
    }
}

ParsedIntervals ParseKeyIntervals(std::istream& in)
{
    ParsedIntervals result;
    KeyIntervalReader reader(in);
    while (const std::optional<int32_t> interval = reader.next())
        result.intervals.push_back(*interval);
    if (!reader.error().empty()) {
        result.intervals.clear();
        result.error = reader.error();
    }
    return result;
}

struct KeyIntervalDecoder::Keying {
    Keying() : engine(timers, bus), send(engine)
    {
        timers.setPumpQtEvents(false);
        send.decoder.setDisplay(&display);
        send.begin(false, false);
        nextDownMs = timers.nowMs() + 1;
        lastUpMs = nextDownMs;
    }

    VirtualTimerService timers;
    SilentBus bus;
    MorseEngine engine;
    SendMode send;
    CollectingDisplay display;
    TimeMs nextDownMs = 0;   // where the next mark starts
    TimeMs lastUpMs = 0;     // the last key-up: the final pause is counted from it
    bool started = false;    // the first mark has come
    bool keyDown = false;
    bool finished = false;
};

KeyIntervalDecoder::KeyIntervalDecoder() : k_(std::make_unique<Keying>()) {}

KeyIntervalDecoder::~KeyIntervalDecoder() = default;

const std::string& KeyIntervalDecoder::decodedSoFar() const
{
    return k_->display.text;
}

size_t KeyIntervalDecoder::scheduledEvents() const
{
    return k_->timers.scheduledCount();
}

void KeyIntervalDecoder::add(int32_t intervalMs)
{
    Keying& k = *k_;
    if (k.finished || intervalMs == 0)
        return;
    if (intervalMs < 0) {
        // Gaps before the first mark count for nothing: the ticks start with it.
        if (k.started)
            k.nextDownMs += -TimeMs(intervalMs);
        return;
    }
    k.started = true;
    const TimeMs downMs = k.nextDownMs;
    const TimeMs upMs = downMs + intervalMs;
    k.nextDownMs = upMs;
    k.lastUpMs = upMs;
    bool up = false;
    k.timers.callAt(downMs, [&k, downMs] {
        k.keyDown = true;
        k.send.keyEdge(true, downMs);
    });
    k.timers.callAt(upMs, [&k, &up, upMs] {
        k.keyDown = false;
        k.send.keyEdge(false, upMs);
        up = true;
    });
    // Keyed up to the key-up; whatever else falls due then waits for the
    // next mark or the end.
    while (!up)
        k.timers.processMessages();
}

DecodedIntervals KeyIntervalDecoder::finish()
{
    Keying& k = *k_;
    DecodedIntervals out;
    if (k.finished)
        return out;
    k.finished = true;
    SendMode& send = k.send;
    VirtualTimerService& timers = k.timers;
    // The end: once the key has been up long enough for the timeout to end
    // the last character (the threshold is the one in force then).
    std::function<void()> endWhenTimedOut;
    endWhenTimedOut = [&] {
        send.loop.tick(timers.nowMs());   // counted up to now, as the tick due now would
        const TimeMs dueMs = k.lastUpMs + 2 * int32_t(send.decoder.dashThreshold) + 1;
        if (!send.loop.ticking() || (timers.nowMs() >= dueMs && send.decoder.keyedPattern.empty()))
            send.requestEnd();
        else
            timers.callAt(std::max(dueMs, timers.nowMs() + 1), endWhenTimedOut);
    };
    timers.callAt(k.lastUpMs, endWhenTimedOut);
    send.run([&timers] { timers.processMessages(); }, [&k] { return k.keyDown; });
    send.enableTicks(false);

    out.text = k.display.text;
    while (!out.text.empty() && out.text.back() == ' ')
        out.text.pop_back();
    out.thresholdMs = send.decoder.dashThreshold;
    if (out.thresholdMs > 0) {
        out.speedBpm = 12000 / out.thresholdMs;
        out.speedWpm = 2400 / out.thresholdMs;
    }
    return out;
}

DecodedIntervals DecodeKeyIntervals(const std::vector<int32_t>& intervals)
{
    KeyIntervalDecoder decoder;
    for (int32_t interval : intervals)
        decoder.add(interval);
    return decoder.finish();
}
