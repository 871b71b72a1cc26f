#pragma once
// The electronic keyer behind a two-lever paddle: lever edges in, key edges
// out, every mark and element gap timed by the program to the millisecond.
//
// The keyer is driven by stamped lever edges and by the time: `lever` reports
// an edge of the dit or the dah lever at its time, `advance` lets the time run
// on to "now". Both call the key sink for every key edge that falls due, with
// the exact time at which it falls due (never the time the caller happened to
// run), so a late caller only delays the sound, never a duration. Between two
// calls nothing happens; `nextDueMs` tells a live caller when to call again.
//
// What the keyer makes is elements only: a dot or a dash and the element gap
// after it. Character and word gaps are the operator's, as on the air.
//
// Lever edges at the same millisecond as the end of an element gap are taken
// before the keyer chooses the next element: a lever released exactly when
// the gap ends sends nothing more.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

enum class KeyerMode : uint8_t {
    IambicA,      ///< squeeze alternates; letting go ends with the element in progress
    IambicB,      ///< as A, but letting go of a squeeze adds the opposite element
    Ultimatic,    ///< squeeze: the lever pressed last repeats its element
    Bug,          ///< dit lever: automatic dots; dah lever: a straight key
    SingleLever,  ///< no squeeze: the lever whose element runs keeps it while held
};

enum class Lever : uint8_t { Dit, Dah };

/// The names of the modes in the settings file and on the command line:
/// "iambic-a", "iambic-b", "ultimatic", "bug", "single".
std::string_view KeyerModeName(KeyerMode mode);
std::optional<KeyerMode> KeyerModeFromName(std::string_view name);

/// The durations the keyer keys, in milliseconds (from ElementTiming).
struct KeyerTiming {
    int32_t dotMs = 60;
    int32_t dashMs = 180;
    int32_t elementGapMs = 60;
};

class PaddleKeyer {
public:
    /// Called for every key edge, in time order, with the time it is due.
    using KeySink = std::function<void(bool down, int64_t atMs)>;

    PaddleKeyer(KeyerMode mode, KeyerTiming timing, KeySink sink);

    KeyerMode mode() const { return mode_; }
    /// New durations take effect from the next mark or gap the keyer starts.
    void setTiming(KeyerTiming timing) { timing_ = timing; }
    const KeyerTiming& timing() const { return timing_; }

    /// A lever went down or up at `atMs`. Times never go back; a repeat of
    /// the state a lever already has is ignored.
    void lever(Lever which, bool down, int64_t atMs);
    /// Lets the time run on to `nowMs`, keying every edge due up to it.
    void advance(int64_t nowMs);

    /// The time of the next key edge or choice the keyer will make, when it
    /// is busy; nothing while it waits for a lever.
    std::optional<int64_t> nextDueMs() const;
    bool keyDown() const { return keyDown_; }
    bool leverDown(Lever which) const { return down_[index(which)]; }
    /// Both levers up and no element or gap in progress.
    bool idle() const { return phase_ == Phase::Idle; }

private:
    enum class Phase : uint8_t { Idle, Mark, Gap, Straight };

    static size_t index(Lever which) { return which == Lever::Dit ? 0 : 1; }
    static Lever opposite(Lever which) { return which == Lever::Dit ? Lever::Dah : Lever::Dit; }

    /// Runs every transition due before (`inclusive` false) or up to `limitMs`.
    void runUntil(int64_t limitMs, bool inclusive);
    /// The element gap has ended at `atMs`: start the next element or rest.
    void choose(int64_t atMs);
    std::optional<Lever> nextElement() const;
    void startElement(Lever which, int64_t atMs);
    void setKey(bool down, int64_t atMs);
    void bugLever(Lever which, bool down, int64_t atMs);

    KeyerMode mode_;
    KeyerTiming timing_;
    KeySink sink_;

    Phase phase_ = Phase::Idle;
    Lever element_ = Lever::Dit;   ///< the element of the current mark or gap
    int64_t phaseEndMs_ = 0;       ///< when the current mark or gap ends
    bool keyDown_ = false;

    bool down_[2] = {false, false};
    int64_t pressedAtMs_[2] = {0, 0};  ///< the last down edge of each lever
    bool memory_[2] = {false, false};  ///< a press during a mark or gap, not yet keyed
    bool squeezed_ = false;            ///< both levers were down during this element
};

struct ElementTiming;

/// The keyer's durations from the element timing of the rhythm settings.
KeyerTiming KeyerTimingOf(const ElementTiming& timing);
