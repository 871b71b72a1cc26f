#include "cli/RenderCommand.h"

#include "cli/BadInput.h"
#include "cli/RenderFileGuard.h"
#include "cli/RenderText.h"

#include "engine/MorseEngine.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "practice/RunBand.h"
#include "practice/RunRecorder.h"
#include "platform/audio/AudioStreamWriter.h"
#include "platform/audio/WavStreamWriter.h"

#include <QByteArray>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// --- The keying -------------------------------------------------------------

class DroppingSink final : public SoundSink {
public:
    void submit(const ChipWrite&) override {}
};

// Keys `text` through the engine, as the program keys it, into `sink`.
// Returns the time the sound ends (with its tail) and the stream's origin.
struct KeyedSpan {
    TimeMs originMs;
    TimeMs endMs;
};

KeyedSpan keyText(VirtualTimerService& timers, SoundSink& sink, const std::string& text,
                  const RenderOptions& o, MorseEngine** engineOut = nullptr)
{
    EmulatedPc pc(timers, sink, EmulatedPc::kDefaultCardBase);
    MorseEngine engine(timers, pc);
    if (engineOut)
        *engineOut = &engine;
    engine.fixedHost.rhythm = o.rhythm;
    engine.fixedHost.toneHz = int16_t(o.sound.toneHz);
    engine.state.toneHz = int16_t(o.sound.toneHz);

    // As at the program's start: the synthesiser on the card's base, reset,
    // detected and loaded.
    const TimeMs origin = timers.nowMs();
    if (o.fmCore)
        pc.selectFmCore(*o.fmCore);
    if (o.softEdgesMs)
        pc.selectSoftEdges(uint8_t(*o.softEdgesMs));
    engine.tone.settleCardAddress({});
    engine.tone.InitSynth();
    engine.tone.ComputeFmFrequency(o.sound.toneHz);
    engine.tone.ResetAndDetect();

    engine.prepareProducer(o.speedBpm, o.sound);
    // The band is heard from the start of the keying to its end.
    RunBand band(pc, engine.tone, o.band.applyTo(BandConditions()), o.seed.value_or(1), o.sound.toneHz);
    uint16_t firstInterval = o.startSignal ? SendSequencer::kRunStartIntervalMs
                                           : SendSequencer::kListenStartIntervalMs;
    engine.sequencer.KeyText(text, o.startSignal, firstInterval);
    engine.tone.ToneOff();
    band.stop();
    if (engineOut)
        *engineOut = nullptr;
    return {origin, timers.nowMs() + kRenderTailMs};
}

} // namespace

int RunRender(const RenderOptions& o)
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

    // ParseRenderOptions refused an extension of no known format.
    const AudioFileFormat format = audioFileFormatFor(o.outPath).value_or(AudioFileFormat::Wav);

    // Keying alone costs next to nothing: a first pass finds the length of
    // the sound, so that a render too long for a WAV file is refused before
    // any file is made.
    uint64_t frames = 0;
    {
        VirtualTimerService timers;
        DroppingSink nothing;
        KeyedSpan span = keyText(timers, nothing, text, o);
        frames = uint64_t(Frames::fromMs(span.endMs - span.originMs).count());
        if (format == AudioFileFormat::Wav && !WavStreamWriter::fits(frames)) {
            double hours = double(frames) / kOutputRateHz / 3600.0;
            return badInput("the sound would last " + std::to_string(int(hours)) + " h "
                            + std::to_string(int((hours - int(hours)) * 60.0))
                            + " min, more than a WAV file holds (4 GB, 12 h 25 min); nothing written");
        }
    }

    TemporaryFileGuard guard;
    const std::unique_ptr<AudioStreamWriter> file
        = makeAudioStreamWriter(o.outPath, format, RunSoundTitle(PracticeMode::PlainText, 0, o.speedBpm));
    AudioStreamWriter& writer = *file;
    writer.setHighestFrequencyHz(o.band.applyTo(BandConditions()).highestFrequencyHz(o.sound.toneHz));
    if (std::optional<std::string> error = openGuarded(writer, guard, frames))
        return badInput(*error);

    VirtualTimerService timers;
    OfflineSoundSink sound(timers.nowMs());
    std::optional<std::string> writeError;
    MorseEngine* engine = nullptr;
    sound.streamTo([&](const float* frames, size_t count) {
        if (writeError)
            return;
        writeError = writer.write(frames, count);
        if (writeError && engine)
            engine->state.stopRequested = true;   // the rest need not be keyed
    });
    KeyedSpan span = keyText(timers, sound, text, o, &engine);
    if (!writeError)
        sound.renderUntil(span.endMs);
    if (!writeError)
        writeError = writer.finish();
    if (writeError) {
        writer.abandon();
        guard.set({});
        return badInput(*writeError);
    }
    return 0;
}
