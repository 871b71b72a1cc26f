#pragma once
// Other stations in the passband (QRM): one to three amateurs near the wanted
// signal, each keying its own text (calling CQ, answering, exchanging reports,
// contest numbers) at its own speed, pitch and level. A station sends a few
// transmissions with pauses between them, falls silent for a while, and then
// makes another call.
//
// Each station is a sine tone keyed with raised-cosine edges, so the
// interference itself never clicks. Its pitch lies 50 to 600 Hz above or below
// the wanted tone, never closer, and the stations keep clear of each other.
//
// Everything random comes from the seed, drawn with integer arithmetic only,
// and the sound is made with additions and multiplications on tables built
// the same way: the same seed gives the same samples on every platform, and
// however the caller cuts the stream into blocks.
//
// The constructor allocates everything (build the stations before the stream
// needs them); addTo runs on the rendering thread (the audio thread on the
// live path) and neither allocates, locks nor waits. The accessors read what
// addTo changes: call them on the rendering thread, or between renders.

#include "platform/audio/SpeakerVoice.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

class QrmStations {
public:
    static constexpr int kMaxStations = 3;
    /// Peak amplitude of the wanted tone that `level` is relative to: the
    /// speaker's square wave, which the FM voice matches in loudness.
    static constexpr float kWantedPeak = SpeakerVoice::kLevel;
    /// Pitch distance of a station from the wanted tone, Hz.
    static constexpr int kMinOffsetHz = 50;
    static constexpr int kMaxOffsetHz = 600;
    /// Two stations' pitches are at least this far apart, Hz.
    static constexpr int kMinSpacingHz = 100;
    static constexpr int kMinWpm = 15;
    static constexpr int kMaxWpm = 35;
    /// Each station's level lies within this many dB of the given level.
    static constexpr double kLevelSpreadDb = 6.0;
    /// Duration of the rising and of the falling edge of every mark.
    static constexpr double kEdgeMs = 5.0;
    /// Longest text of one transmission, characters.
    static constexpr int kMaxTextLength = 80;
    static constexpr int kMaxCallLength = 16;

    /// `stations` 1..3 (brought into range); `level` is the stations' linear
    /// amplitude relative to the wanted tone's (kWantedPeak); `toneHz` the
    /// wanted tone's pitch.
    QrmStations(uint64_t seed, int stations, float level, double toneHz, int sampleRateHz = 48000);
    /// Only the tables: no station sounds until restart.
    explicit QrmStations(int sampleRateHz = 48000);

    /// New stations from their beginning, exactly those the constructor with
    /// the same arguments makes, without allocating.
    /// `wantedPeak` is the peak of the wanted tone's sine (its fundamental)
    /// when the caller knows it better than kWantedPeak.
    void restart(uint64_t seed, int stations, float level, double toneHz, float wantedPeak = kWantedPeak);

    /// Adds the next `frames` frames of the stations' signal to `out`.
    /// Rendering thread.
    void addTo(float* out, int frames);

    int stations() const { return count_; }
    /// The station's pitch relative to the wanted tone, Hz (negative: below).
    int offsetHz(int station) const { return station_[size_t(station)].offsetHz; }
    /// Its pitch as it sounds, Hz.
    double pitchHz(int station) const;
    int wpm(int station) const { return station_[size_t(station)].wpm; }
    /// Duration of its dot (one unit), frames.
    int64_t unitFrames(int station) const { return station_[size_t(station)].unitFrames; }
    /// Peak amplitude of its tone while keyed (full scale 1.0).
    float peak(int station) const { return station_[size_t(station)].peak; }
    /// Its level against the wanted tone, dB.
    double levelDb(int station) const;
    float wantedPeak() const { return wantedPeak_; }
    /// Its own callsign.
    std::string_view callsign(int station) const;
    /// The text of the transmission it is sending, or of its last one while
    /// it pauses; empty before its first.
    std::string_view text(int station) const;
    /// Transmissions it has begun so far.
    int transmissions(int station) const { return station_[size_t(station)].transmissions; }

private:
    // What a station does between its transmissions: the kind of its
    // current call and the calls it uses.
    enum class Call : uint8_t { Cq, Answer, Contest, ContestAnswer };

    struct Station {
        std::mt19937_64 random;
        int offsetHz = 0;
        int wpm = 0;
        int levelTenthsDb = 0;   // against the given level
        float peak = 0.0f;
        int64_t unitFrames = 0;
        uint32_t phase = 0;
        uint32_t phaseStep = 0;

        std::array<char, kMaxCallLength> call{};
        int callLength = 0;
        std::array<char, kMaxCallLength> other{};   // the station it works
        int otherLength = 0;
        Call kind = Call::Cq;
        int step = 0;                    // transmissions of this call so far
        int stepsLeft = 0;

        std::array<char, kMaxTextLength> text{};
        int textLength = 0;
        int transmissions = 0;

        // Keying: the element in progress and what follows it.
        int charIndex = 0;           // character of `text` being keyed
        const char* element = "";    // rest of its pattern after the current mark
        bool keyDown = false;
        bool textDone = true;        // the gap running is the pause after a text
        int64_t remaining = 0;       // frames left of the current mark or gap
        int edge = 0;                // position on the edge table, 0 silent
    };

    int32_t draw(Station& s, int32_t n);
    int drawCallsign(Station& s, std::array<char, kMaxCallLength>& into);
    void chooseOffset(int index, double toneHz, int sampleRateHz);
    void newCall(Station& s);
    void composeText(Station& s);
    void nextState(Station& s);
    void render(Station& s, float* out, int frames);

    int count_ = 0;
    int sampleRateHz_ = 48000;
    double toneHz_ = 0.0;
    float wantedPeak_ = kWantedPeak;
    std::array<Station, kMaxStations> station_;
    std::vector<float> sine_;   // one period, plus one entry for interpolation
    std::vector<float> edge_;   // raised cosine from 0 to 1
};
