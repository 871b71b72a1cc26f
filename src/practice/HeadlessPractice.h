#pragma once
// A practice run without a window, for quillbox-cli and the tests: the
// settings live in plain fields, the figures go nowhere, and the run keys
// through the same engine, controller and bookkeeping as the program does.

#include "engine/MorseEngine.h"
#include "platform/audio/BandConditions.h"
#include "practice/CharacterPool.h"
#include "practice/CheckLogBuffer.h"
#include "practice/PracticeRun.h"
#include "practice/RunBookkeeping.h"
#include "practice/RunRandom.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class HeadlessPractice : public SequencerHost, public RunControls {
public:
    HeadlessPractice(TimerService& timers, PortBus& bus);

    /// One run of `mode`, to its end, with the draws of `seed` as the window
    /// makes them. The text modes take `words` from word `startIndex`
    /// (0-based) on, file mode reads `file`.
    RunEnd run(PracticeMode mode, uint64_t seed, const std::vector<std::string>& words = {},
               size_t startIndex = 0, PracticeTextSource* file = nullptr);
    /// The same with the run's draws from `random` (tests script them).
    RunEnd run(PracticeMode mode, RunRandom& random, const std::vector<std::string>& words = {},
               size_t startIndex = 0, PracticeTextSource* file = nullptr);

    // SequencerHost
    void RecomputeTiming() override;
    int16_t toneSpinValue() const override { return int16_t(sound.toneHz); }
    void FinishRun() override { engine.sequencer.FinishSequencer(); }
    void AccountSentCharacter() override;
    void QuitDuringRun() override {}

    // RunControls
    int32_t durationSeconds() override { return durationSec; }
    int32_t shareOfSet2() override { return share; }
    void runBegins() override {}
    void rebuildPools() override;

    TimerService& timers;
    MorseEngine engine;
    CheckLogBuffer log;
    RunDisplay display;
    RunBookkeeping book;

    /// The settings a run reads.
    int16_t speedBpm = 200;
    RhythmSettings rhythm;
    ToneSettings sound{false, 666, 4, 4, 15, 1};
    int32_t durationSec = 60;
    int32_t share = 20;
    PoolFields fields = PoolFields::defaults();
    /// The set radio buttons: set 1, set 2, separate, mixed.
    std::array<bool, 4> setButtons{true, false, false, false};
    CharacterPools pools;
    SetSelection selection;
    /// "Weak characters first", as the window passes it to its runs.
    const WeakCharacterWeighting* weighting = nullptr;

    /// The band the runs are heard through (all off: the clean tone). A run
    /// started with a seed switches it on with that seed.
    BandConditions band;

    /// The draws of the set selection.
    RunRandom setRandom;
    /// When set, every character whose keying completed is appended here
    /// (the statistics of long runs; the check log keeps only 16 KB).
    std::string* transcript = nullptr;

private:
    /// A run with the band switched on with `bandSeed`'s draws, when given.
    RunEnd runWith(PracticeMode mode, RunRandom& random, std::optional<uint64_t> bandSeed,
                   const std::vector<std::string>& words, size_t startIndex, PracticeTextSource* file);

    PortBus& bus_;
};
