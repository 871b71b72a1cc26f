// quillbox-cli: Quillbox's Morse engine without a window.

#include "cli/DecodeCommand.h"
#include "cli/PracticeRender.h"
#include "cli/RenderOptions.h"
#include "cli/RenderText.h"
#include "cli/ScoreCommand.h"

#include "engine/MorseEngine.h"
#include "platform/Cp1252.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/WavFile.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kBadInput = 2;

// After the last tone-off the file goes on long enough for a slow release to
// be heard fading.
constexpr TimeMs kTailMs = 300;

int badInput(const std::string& message)
{
    std::cerr << "quillbox-cli: " << message << "\n";
    return kBadInput;
}

int render(const RenderOptions& o)
{
    // Characters without Morse code are skipped as the sequencer skips
    // them, and named in one line.
    const MorseTables tables;
    RenderText prepared;
    if (o.textFile) {
        std::string error;
        const std::optional<QByteArray> contents = readRenderTextFile(*o.textFile, error);
        if (!contents)
            return badInput(error);
        prepared = renderTextFromFile(*contents, tables);
    } else {
        // Command-line text arrives in the locale's encoding, UTF-8 here.
        prepared = renderTextFromArgument(*o.text, tables);
    }
    if (const std::string line = notKeyedMessage(prepared); !line.empty())
        std::cerr << "quillbox-cli: " << line << "\n";
    std::string text = std::move(prepared.bytes);
    if (o.endSign)
        text += " +";

    VirtualTimerService timers;
    OfflineSoundSink sound(timers.nowMs());
    EmulatedPc pc(timers, sound, EmulatedPc::kDefaultCardBase);
    MorseEngine engine(timers, pc);
    engine.fixedHost.rhythm = o.rhythm;
    engine.fixedHost.toneHz = int16_t(o.sound.toneHz);
    engine.state.toneHz = int16_t(o.sound.toneHz);

    // As at the program's start: the synthesiser on the card's base, reset,
    // detected and loaded.
    engine.tone.settleCardAddress({});
    engine.tone.InitSynth();
    engine.tone.ComputeFmFrequency(o.sound.toneHz);
    engine.tone.ResetAndDetect();

    engine.prepareProducer(o.speedBpm, o.sound);
    uint16_t firstInterval = o.startSignal ? SendSequencer::kRunStartIntervalMs
                                           : SendSequencer::kListenStartIntervalMs;
    engine.sequencer.KeyText(text, o.startSignal, firstInterval);
    engine.tone.ToneOff();

    std::vector<float> samples = sound.renderUntil(timers.nowMs() + kTailMs);
    if (auto error = WriteWavFile(o.outPath, samples))
        return badInput(*error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        // Nothing asked for: the usage goes where errors go.
        std::cerr << RenderUsage() << "\n" << PracticeRenderUsage() << "\n" << ScoreUsage() << "\n" << DecodeUsage();
        return kBadInput;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << RenderUsage() << "\n" << PracticeRenderUsage() << "\n" << ScoreUsage() << "\n" << DecodeUsage();
        return 0;
    }
    if (args[0] == "score")
        return RunScoreCommand({args.begin() + 1, args.end()});
    if (args[0] == "decode")
        return RunDecodeCommand({args.begin() + 1, args.end()});
    if (args[0] != "render")
        return badInput("unknown command \"" + args[0] + "\" (see quillbox-cli --help)");
    if (IsPracticeRender({args.begin() + 1, args.end()})) {
        try {
            return RunPracticeRender({args.begin() + 1, args.end()});
        } catch (const std::exception& e) {
            return badInput(e.what());
        }
    }
    ParsedRender parsed = ParseRenderOptions({args.begin() + 1, args.end()});
    if (parsed.help) {
        std::cout << RenderUsage() << "\n" << PracticeRenderUsage();
        return 0;
    }
    if (!parsed.error.empty())
        return badInput(parsed.error);
    try {
        return render(parsed.options);
    } catch (const std::exception& e) {
        return badInput(e.what());
    }
}
