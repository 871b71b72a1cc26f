// What the other stations in the passband send can be read: each station's
// sound, filtered out at its pitch with the others keying at the same time,
// gives back its texts when read with the program's own Morse table.

#include "engine/MorseTable.h"
#include "platform/audio/QrmStations.h"

#include "platform/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using audiotest::findMarks;
using audiotest::Mark;
using audiotest::toneEnvelope;

/// Reads one station's marks as text: by its unit, a mark under two units is a
/// dot, a gap under two units separates elements, under five characters,
/// under twelve words; anything longer ends a transmission.
std::vector<std::string> readTransmissions(const std::vector<Mark>& marks, double unitFrames)
{
    const MorseTables tables;
    std::vector<std::string> transmissions(1);
    std::string pattern;
    auto endCharacter = [&] {
        if (pattern.empty())
            return;
        const uint8_t code = tables.findCode(pattern);
        transmissions.back() += code ? char(code) : '#';
        pattern.clear();
    };
    for (size_t i = 0; i < marks.size(); ++i) {
        if (i > 0) {
            const double gap = (marks[i].startFrame - marks[i - 1].endFrame) / unitFrames;
            if (gap >= 2.0)
                endCharacter();
            if (gap >= 12.0)
                transmissions.emplace_back();
            else if (gap >= 5.0)
                transmissions.back() += ' ';
        }
        pattern += (marks[i].endFrame - marks[i].startFrame) / unitFrames < 2.0 ? '.' : '-';
    }
    endCharacter();
    return transmissions;
}

TEST(QrmStationsText, EveryStationsTextsDecodeWhileTheOthersKey)
{
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        QrmStations qrm(seed, 3, 1.0f, 666.0);

        // Render until every station has completed four transmissions, and
        // note each text as it begins.
        std::vector<std::vector<std::string>> sent(3);
        std::vector<float> sound;
        const int block = 480;
        auto done = [&] {
            for (int i = 0; i < 3; ++i)
                if (qrm.transmissions(i) < 5)
                    return false;
            return true;
        };
        while (!done() && sound.size() < size_t(300 * kOutputRateHz)) {
            sound.resize(sound.size() + block, 0.0f);
            qrm.addTo(sound.data() + sound.size() - block, block);
            for (int i = 0; i < 3; ++i)
                if (int(sent[size_t(i)].size()) < qrm.transmissions(i))
                    sent[size_t(i)].emplace_back(qrm.text(i));
        }
        ASSERT_TRUE(done());

        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "station " << i << " (" << qrm.callsign(i) << ", "
                                            << qrm.offsetHz(i) << " Hz, " << qrm.wpm(i) << " WpM)");
            const std::vector<float> envelope =
                toneEnvelope(sound, qrm.pitchHz(i), kOutputRateHz / QrmStations::kMinSpacingHz);
            const std::vector<std::string> read =
                readTransmissions(findMarks(envelope, 0.5f * qrm.peak(i), 48), double(qrm.unitFrames(i)));
            ASSERT_GE(read.size(), 4u);
            for (size_t t = 0; t < 4; ++t)
                EXPECT_EQ(read[t], sent[size_t(i)][t]) << "transmission " << t;
            // The texts carry the station's own callsign somewhere.
            bool named = false;
            for (const std::string& text : sent[size_t(i)])
                named = named || text.find(qrm.callsign(i)) != std::string::npos;
            EXPECT_TRUE(named);
        }
    }
}

} // namespace
