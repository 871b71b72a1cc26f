/*
 * Plays a whole practice run from plain fields, acting as both the engine's host and the run's
 * controls. Both run overloads end in runWith, which prepares the log, tone and bookkeeping, lets
 * PracticeRun work through the mode and then silences the tone. The engine and the run call back
 * into this object for timing, accounting and pools.
 */
#include "practice/HeadlessPractice.h"

#include "practice/RunBand.h"

#include <optional>

// Members are built in declaration order, so engine, log and display exist before book receives
// them.
HeadlessPractice::HeadlessPractice(TimerService& t, PortBus& bus)
    : timers(t), engine(t, bus, this), book(engine.state, engine.tables, log, display), bus_(bus)
{
}

void HeadlessPractice::RecomputeTiming()
{
    ::RecomputeTiming(engine.state.speedBpm, rhythm, engine.timing);
}

void HeadlessPractice::AccountSentCharacter()
{
    // A lastChar of 0 means there is no character to append.
    if (transcript && book.lastChar != 0)
        *transcript += char(book.lastChar);
    book.AccountSentCharacter(RunClockDays(timers), speedBpm);
}

void HeadlessPractice::rebuildPools()
{
    pools = BuildCharacterPools(fields);
    selection.share = share;
    UpdateSetSelection(pools, true, setButtons, selection, setRandom);
}

RunEnd HeadlessPractice::run(PracticeMode mode, RunRandom& random, const std::vector<std::string>& words,
                             size_t startIndex, PracticeTextSource* file)
{
    // Without a seed no band is started, and setRandom carries on from its present state.
    return runWith(mode, random, std::nullopt, words, startIndex, file);
}

RunEnd HeadlessPractice::run(PracticeMode mode, uint64_t seed, const std::vector<std::string>& words,
                             size_t startIndex, PracticeTextSource* file)
{
    // The set selection draws from its own generator, so its draws don't shift those of the run.
    setRandom.seed(SetSelectionSeed(seed));
    RunRandom random(seed);
    return runWith(mode, random, seed, words, startIndex, file);
}

RunEnd HeadlessPractice::runWith(PracticeMode mode, RunRandom& random, std::optional<uint64_t> bandSeed,
                                 const std::vector<std::string>& words, size_t startIndex,
                                 PracticeTextSource* file)
{
    log.separateRun();
    engine.state.toneHz = int16_t(sound.toneHz);
    engine.prepareProducer(speedBpm, sound);
    book.startRun();
    std::optional<RunBand> runBand;
    if (bandSeed)
        runBand.emplace(bus_, engine.tone, band, *bandSeed, sound.toneHz);
    PracticeRun run(engine, book, *this, pools, selection, random);
    run.weighting = weighting;
    const RunEnd end = run.runMode(mode, words, startIndex, file);
    engine.tone.ToneOff();
    if (runBand)
        runBand->stop();
    return end;
}
