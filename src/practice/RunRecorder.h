#pragma once
// The last run as sound: a tee in front of the program's sound sink that
// keeps the time-stamped chip writes of one run, so that the run can be
// rendered again offline through the same renderer, exactly as it was heard.
//
// Every write passes on to the sink unchanged. While a recording is open the
// recorder also keeps it. A run rarely starts from silent, fresh chips: the
// timbre of the synthesiser and the speaker's divisor were set long before.
// So the recording begins with the state the chips are in at its start,
// written again at the start's time stamp, and then holds the run's own
// writes.

#include "platform/AtomicFile.h"
#include "platform/audio/BandSetup.h"
#include "platform/audio/ChipWrite.h"
#include "practice/PracticeRun.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// One recorded run: its writes, the first ones restoring the chips' state.
struct RunRecording {
    TimeMs startMs = 0;     ///< the stream of the recording starts here
    TimeMs endMs = 0;       ///< the run ended here
    std::vector<ChipWrite> writes;

    std::string title;      ///< the title tag of its sound file (mode, lesson, speed)
    int highestHz = 0;      ///< the highest frequency of its sound (0: not known)

    bool empty() const { return writes.empty() && endMs <= startMs; }
};

class RunRecorder final : public SoundSink {
public:
    /// `sink` receives every write; it must outlive the recorder.
    explicit RunRecorder(SoundSink& sink) : sink_(sink) {}

    /// GUI thread: passes the write on, keeps it when recording, and keeps
    /// track of the chips' registers.
    void submit(const ChipWrite& write) override;

    /// Opens a recording at `nowMs` (the previous one is dropped).
    void begin(TimeMs nowMs);
    /// The title of the recording begun (see RunSoundTitle).
    void setTitle(std::string title) { current_.title = std::move(title); }
    /// The recording's sound reaches up to `hz`: told at the run's start
    /// and whenever the tone is changed during it. A recording never told
    /// keeps 0, not known.
    void noteFrequencyHz(int hz)
    {
        if (recording_)
            current_.highestHz = std::max(current_.highestHz, hz);
    }
    /// Closes the recording at `nowMs`; it becomes lastRun().
    void end(TimeMs nowMs);
    bool recording() const { return recording_; }

    /// The last closed recording; nothing before the first run ended.
    const std::optional<RunRecording>& lastRun() const { return last_; }

    /// Writes that bring fresh chips into the state they are in now, all
    /// stamped `atMs`.
    std::vector<ChipWrite> stateWrites(TimeMs atMs) const;

private:
    SoundSink& sink_;
    bool recording_ = false;
    RunRecording current_;
    std::optional<RunRecording> last_;

    // The chips' registers as the writes left them.
    std::optional<uint8_t> pitControl_;
    std::vector<uint8_t> pitCountSinceControl_;
    std::optional<uint8_t> speakerGate_;
    std::optional<uint8_t> fmCore_;
    BandWriteState band_;
    std::optional<uint8_t> softEdges_;
    struct OplBank {
        uint8_t address = 0;
        bool addressWritten = false;
        std::array<uint8_t, 256> value{};
        std::array<bool, 256> written{};
    };
    std::array<OplBank, 2> opl_;
};

/// After a run's last write the stream goes on this long, so that a tone's
/// release is heard to its end.
inline constexpr TimeMs kRecordingTailMs = 300;

/// The recording rendered offline: 48 kHz mono from its start to its end
/// plus the tail, through a fresh renderer.
std::vector<float> RenderRecording(const RunRecording& recording, TimeMs tailMs = kRecordingTailMs);

/// Renders the recording into a sound file in the format `path`'s extension
/// names (see audioFileFormatFor; written under a temporary name and renamed
/// when complete), with the recording's title. An error text when that
/// failed; `cause` then says which step failed and why, for a message in the
/// user's language (Step::None: the run is too long for a WAV file).
std::optional<std::string> SaveRecordingAsSound(const RunRecording& recording, const std::string& path,
                                                SaveError* cause = nullptr);

/// The name of a practice mode on quillbox-cli's command line ("groups",
/// "letters", "callsigns", "text", "random-text", "file").
const char* PracticeModeName(PracticeMode mode);
/// The title tag of a run's sound file: "Quillbox: groups, lesson 5, 200
/// BpM" (no lesson when `lesson` is 0).
std::string RunSoundTitle(PracticeMode mode, int32_t lesson, int32_t speedBpm);
