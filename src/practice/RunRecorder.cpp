#include "practice/RunRecorder.h"

#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/AudioStreamWriter.h"
#include "platform/audio/WavStreamWriter.h"

#include <algorithm>
#include <memory>

void RunRecorder::submit(const ChipWrite& write)
{
    sink_.submit(write);
    if (recording_)
        current_.writes.push_back(write);

    switch (write.port) {
    case ChipPort::PitControl:
        pitControl_ = write.value;
        pitCountSinceControl_.clear();
        break;
    case ChipPort::PitCounter2:
        pitCountSinceControl_.push_back(write.value);
        // Low and high byte alternate: the last pair, and a low byte that
        // waits for its high one, say everything.
        while (pitCountSinceControl_.size() > 3)
            pitCountSinceControl_.erase(pitCountSinceControl_.begin(), pitCountSinceControl_.begin() + 2);
        break;
    case ChipPort::SpeakerGate:
        speakerGate_ = write.value;
        break;
    case ChipPort::OplAddress:
    case ChipPort::OplAddress2: {
        OplBank& bank = opl_[write.port == ChipPort::OplAddress ? 0 : 1];
        bank.address = write.value;
        bank.addressWritten = true;
        break;
    }
    case ChipPort::OplData:
    case ChipPort::OplData2: {
        OplBank& bank = opl_[write.port == ChipPort::OplData ? 0 : 1];
        bank.value[bank.address] = write.value;
        bank.written[bank.address] = true;
        break;
    }
    case ChipPort::RenderFmCore:
        fmCore_ = write.value;
        break;
    case ChipPort::RenderBandSetup:
    case ChipPort::RenderBand:
        band_.record(write);
        break;
    case ChipPort::RenderSoftEdges:
        softEdges_ = write.value;
        break;
    }
}

std::vector<ChipWrite> RunRecorder::stateWrites(TimeMs atMs) const
{
    std::vector<ChipWrite> out;
    auto put = [&](ChipPort port, uint8_t value) { out.push_back({atMs, port, value, false}); };
    // The run is rendered again by the emulator and with the edges it was heard with.
    if (fmCore_)
        put(ChipPort::RenderFmCore, *fmCore_);
    if (softEdges_)
        put(ChipPort::RenderSoftEdges, *softEdges_);
    if (pitControl_) {
        put(ChipPort::PitControl, *pitControl_);
        for (uint8_t b : pitCountSinceControl_)
            put(ChipPort::PitCounter2, b);
    }
    if (speakerGate_)
        put(ChipPort::SpeakerGate, *speakerGate_);

    // The second register set's mode register first (it switches the chip's
    // extended mode), then every register in ascending order, which puts the
    // enabling bits of register 1 before the waveforms they enable.
    auto putRegister = [&](int bankIndex, int reg) {
        const OplBank& bank = opl_[size_t(bankIndex)];
        put(bankIndex == 0 ? ChipPort::OplAddress : ChipPort::OplAddress2, uint8_t(reg));
        put(bankIndex == 0 ? ChipPort::OplData : ChipPort::OplData2, bank.value[size_t(reg)]);
    };
    if (opl_[1].written[0x05])
        putRegister(1, 0x05);
    for (int bank = 0; bank < 2; ++bank) {
        for (int reg = 0; reg < 256; ++reg) {
            if (opl_[size_t(bank)].written[size_t(reg)] && !(bank == 1 && reg == 0x05))
                putRegister(bank, reg);
        }
    }
    // The address registers as they were, for data that follows without one.
    for (int bank = 0; bank < 2; ++bank) {
        if (opl_[size_t(bank)].addressWritten)
            put(bank == 0 ? ChipPort::OplAddress : ChipPort::OplAddress2, opl_[size_t(bank)].address);
    }
    // A band switched on before the recording began is heard in it too.
    band_.replay(put);
    return out;
}

void RunRecorder::begin(TimeMs nowMs)
{
    recording_ = true;
    current_ = RunRecording();
    current_.startMs = nowMs;
    current_.writes = stateWrites(nowMs);
}

void RunRecorder::end(TimeMs nowMs)
{
    if (!recording_)
        return;
    recording_ = false;
    current_.endMs = std::max(nowMs, current_.startMs);
    last_ = std::move(current_);
    current_ = RunRecording();
}

namespace {

// A sink with the recording's writes, its stream starting at the recording's
// start; and the frames to render, up to the end plus the tail.
Frames loadRecording(const RunRecording& recording, TimeMs tailMs, OfflineSoundSink& sink)
{
    TimeMs last = recording.endMs;
    for (const ChipWrite& w : recording.writes) {
        sink.submit(w);
        last = std::max(last, w.stampMs);
    }
    return Frames::fromMs(last + tailMs - recording.startMs);
}

} // namespace

std::vector<float> RenderRecording(const RunRecording& recording, TimeMs tailMs)
{
    OfflineSoundSink sink(recording.startMs);
    const Frames frames = loadRecording(recording, tailMs, sink);
    std::vector<float> out;
    sink.render(frames, out);
    return out;
}

std::optional<std::string> SaveRecordingAsSound(const RunRecording& recording, const std::string& path,
                                                SaveError* cause)
{
    // Block by block into the file: a long run needs no more memory than a
    // block of it.
    OfflineSoundSink sink(recording.startMs);
    const Frames frames = loadRecording(recording, kRecordingTailMs, sink);
    const std::optional<AudioFileFormat> format = audioFileFormatFor(path);
    if (!format)
        return unknownAudioExtensionMessage(path);
    if (*format == AudioFileFormat::Wav && !WavStreamWriter::fits(uint64_t(frames.count())))
        return "the run is too long for a WAV file";
    const std::unique_ptr<AudioStreamWriter> writer = makeAudioStreamWriter(path, *format, recording.title);
    // The window saves: a FIFO that nobody reads from must not hold it.
    writer->setRefuseFifoWithoutReader(true);
    writer->setHighestFrequencyHz(recording.highestHz);
    auto failed = [&writer, cause](std::optional<std::string> error) {
        if (cause)
            *cause = writer->lastError();
        return error;
    };
    if (auto error = writer->open(uint64_t(frames.count())))
        return failed(error);
    constexpr int64_t kBlockFrames = 48000;
    std::vector<float> block;
    for (int64_t done = 0; done < frames.count(); done += kBlockFrames) {
        block.clear();
        sink.render(Frames(std::min(kBlockFrames, frames.count() - done)), block);
        if (auto error = writer->write(block.data(), block.size())) {
            writer->abandon();
            return failed(error);
        }
    }
    if (auto error = writer->finish())
        return failed(error);
    return std::nullopt;
}

const char* PracticeModeName(PracticeMode mode)
{
    switch (mode) {
    case PracticeMode::CharacterGroups: return "groups";
    case PracticeMode::LetterGroups: return "letters";
    case PracticeMode::PseudoCallsigns: return "callsigns";
    case PracticeMode::PlainText: return "text";
    case PracticeMode::RandomPlainText: return "random-text";
    case PracticeMode::FileText: return "file";
    }
    return "";
}

std::string RunSoundTitle(PracticeMode mode, int32_t lesson, int32_t speedBpm)
{
    std::string title = std::string("Quillbox: ") + PracticeModeName(mode);
    if (lesson != 0)
        title += ", lesson " + std::to_string(lesson);
    return title + ", " + std::to_string(speedBpm) + " BpM";
}
