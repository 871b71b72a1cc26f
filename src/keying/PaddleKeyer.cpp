#include "keying/PaddleKeyer.h"

#include "engine/ElementTiming.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<KeyerMode, std::string_view>, 5> kModeNames = {{
    {KeyerMode::IambicA, "iambic-a"},
    {KeyerMode::IambicB, "iambic-b"},
    {KeyerMode::Ultimatic, "ultimatic"},
    {KeyerMode::Bug, "bug"},
    {KeyerMode::SingleLever, "single"},
}};

} // namespace

std::string_view KeyerModeName(KeyerMode mode)
{
    for (const auto& [m, name] : kModeNames)
        if (m == mode)
            return name;
    return "iambic-b";
}

std::optional<KeyerMode> KeyerModeFromName(std::string_view name)
{
    for (const auto& [m, n] : kModeNames)
        if (n == name)
            return m;
    return std::nullopt;
}

KeyerTiming KeyerTimingOf(const ElementTiming& timing)
{
    return {timing.dotMs, timing.dashMs, timing.elementGapMs};
}

PaddleKeyer::PaddleKeyer(KeyerMode mode, KeyerTiming timing, KeySink sink)
    : mode_(mode), timing_(timing), sink_(std::move(sink))
{
}

void PaddleKeyer::lever(Lever which, bool down, int64_t atMs)
{
    runUntil(atMs, false);
    const size_t i = index(which);
    if (down_[i] == down)
        return;
    if (mode_ == KeyerMode::Bug) {
        bugLever(which, down, atMs);
        return;
    }
    down_[i] = down;
    if (!down)
        return;  // letting go counts when the next element is chosen
    pressedAtMs_[i] = atMs;
    if (phase_ == Phase::Idle) {
        startElement(which, atMs);
        return;
    }
    // A press while the keyer is busy is remembered, so that a lever tapped
    // during a mark or its gap is keyed after it. A single-lever paddle cannot
    // be squeezed: there the other lever counts only once the first is free.
    const bool otherDown = down_[index(opposite(which))];
    if (mode_ == KeyerMode::SingleLever && otherDown)
        return;
    memory_[i] = true;
    if (otherDown)
        squeezed_ = true;
}

void PaddleKeyer::bugLever(Lever which, bool down, int64_t atMs)
{
    down_[index(which)] = down;
    if (which == Lever::Dah) {
        // The dah lever is a straight key: down and up at the hand's own
        // times. It takes over from the dots at once; a dot in progress simply
        // runs on into it, as the contacts of a mechanical bug would.
        if (down) {
            setKey(true, atMs);
            phase_ = Phase::Straight;
        } else if (phase_ == Phase::Straight) {
            setKey(false, atMs);
            element_ = Lever::Dah;
            phase_ = Phase::Gap;
            phaseEndMs_ = atMs + std::max<int32_t>(1, timing_.elementGapMs);
        }
        return;
    }
    if (down && phase_ == Phase::Idle)
        startElement(Lever::Dit, atMs);
}

void PaddleKeyer::advance(int64_t nowMs)
{
    runUntil(nowMs, true);
}

std::optional<int64_t> PaddleKeyer::nextDueMs() const
{
    if (phase_ == Phase::Mark || phase_ == Phase::Gap)
        return phaseEndMs_;
    return std::nullopt;
}

void PaddleKeyer::runUntil(int64_t limitMs, bool inclusive)
{
    while ((phase_ == Phase::Mark || phase_ == Phase::Gap)
           && (phaseEndMs_ < limitMs || (inclusive && phaseEndMs_ == limitMs))) {
        const int64_t at = phaseEndMs_;
        if (phase_ == Phase::Mark) {
            setKey(false, at);
            phase_ = Phase::Gap;
            phaseEndMs_ = at + std::max<int32_t>(1, timing_.elementGapMs);
        } else {
            choose(at);
        }
    }
}

void PaddleKeyer::choose(int64_t atMs)
{
    const std::optional<Lever> next = nextElement();
    // A lever still held needs no memory: holding it says more. Left set, the
    // press of a lever that lost the choice would be keyed long after it was
    // let go.
    for (size_t i = 0; i < 2; ++i)
        if (down_[i])
            memory_[i] = false;
    if (next)
        startElement(*next, atMs);
    else
        phase_ = Phase::Idle;
}

std::optional<Lever> PaddleKeyer::nextElement() const
{
    const Lever same = element_;
    const Lever other = opposite(element_);
    const auto held = [this](Lever l) { return down_[index(l)]; };
    const auto wanted = [this](Lever l) { return down_[index(l)] || memory_[index(l)]; };
    const auto later = [this](Lever a, Lever b) {
        return pressedAtMs_[index(b)] > pressedAtMs_[index(a)] ? b : a;
    };

    switch (mode_) {
    case KeyerMode::IambicA:
    case KeyerMode::IambicB:
        // Squeezed, the levers alternate: the other lever goes first. Mode B
        // remembers a squeeze during the element: let go of the other lever
        // (or of both), and it still keys the opposite element once; mode A
        // goes on with what is held when the element ends.
        if (wanted(other))
            return other;
        if (mode_ == KeyerMode::IambicB && squeezed_)
            return other;
        if (wanted(same))
            return same;
        return std::nullopt;
    case KeyerMode::Ultimatic:
        // Squeezed, the lever pressed last wins and repeats its element; let
        // go of it and the lever still held takes over again.
        if (held(Lever::Dit) && held(Lever::Dah))
            return later(Lever::Dit, Lever::Dah);
        if (held(same) || held(other))
            return held(same) ? same : other;
        if (memory_[index(same)] && memory_[index(other)])
            return later(same, other);
        if (memory_[index(other)])
            return other;
        if (memory_[index(same)])
            return same;
        return std::nullopt;
    case KeyerMode::SingleLever:
        // No squeeze: the lever whose element runs keeps it while held; the
        // other counts once it is pressed on its own.
        if (held(same))
            return same;
        if (wanted(other))
            return other;
        if (memory_[index(same)])
            return same;
        return std::nullopt;
    case KeyerMode::Bug:
        // Dots for as long as the dit lever is held and the dah lever is not;
        // no memory: a mechanical bug has none.
        if (held(Lever::Dit) && !held(Lever::Dah))
            return Lever::Dit;
        return std::nullopt;
    }
    return std::nullopt;
}

void PaddleKeyer::startElement(Lever which, int64_t atMs)
{
    element_ = which;
    phase_ = Phase::Mark;
    const int32_t markMs = which == Lever::Dit ? timing_.dotMs : timing_.dashMs;
    phaseEndMs_ = atMs + std::max<int32_t>(1, markMs);
    memory_[index(which)] = false;
    squeezed_ = down_[0] && down_[1];
    setKey(true, atMs);
}

void PaddleKeyer::setKey(bool down, int64_t atMs)
{
    if (keyDown_ == down)
        return;
    keyDown_ = down;
    if (sink_)
        sink_(down, atMs);
}
