// Scoring a typed copy: how long the alignment takes for a one-minute run, a
// ten-minute run and the whole check log, and how long writing the
// statistics file takes after a run. The window scores once per run, so
// these are figures for the record: they must stay far below what a learner
// notices after pressing the button.

#include "practice/CharStats.h"
#include "practice/CopyScore.h"

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <cstdio>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// `groups` groups of five from 40 characters, and a copy with 5 % of the
// characters wrong, 3 % missed and 2 % extra.
std::pair<std::string, std::string> texts(int groups, std::mt19937& random)
{
    const std::string pool = "abcdefghijklmnopqrstuvwxyz0123456789.,?/";
    std::string sent, copy;
    for (int g = 0; g < groups; ++g) {
        for (int k = 0; k < 5; ++k)
            sent += pool[random() % pool.size()];
        sent += ' ';
    }
    for (char c : sent) {
        const unsigned roll = random() % 100;
        if (roll < 3)
            continue;
        copy += roll < 8 && c != ' ' ? pool[random() % pool.size()] : c;
        if (roll >= 98)
            copy += pool[random() % pool.size()];
    }
    return {sent, copy};
}

double millisecondsOf(const std::function<void()>& work, int repeats)
{
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
        work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repeats;
}

} // namespace

int main()
{
    std::mt19937 random(2026);
    std::printf("%-34s %10s %12s\n", "copy scored", "characters", "ms per score");
    struct Size {
        const char* name;
        int groups;
        int repeats;
    };
    for (const Size& size : {Size{"one minute at 60 BpM", 12, 200}, Size{"ten minutes at 100 BpM", 200, 20},
                             Size{"the whole check log (16 KB)", 2730, 2}}) {
        const auto [sent, copy] = texts(size.groups, random);
        int right = 0;
        const double ms = millisecondsOf([&] { right = ScoreCopy(sent, copy).rightCharacters; }, size.repeats);
        std::printf("%-34s %10zu %12.2f   (%d right)\n", size.name, sent.size(), ms, right);
    }

    QTemporaryDir dir;
    CharStatsFile file(dir.filePath("QuillboxStats.txt"));
    const auto [sent, copy] = texts(200, random);
    const CopyResult result = ScoreCopy(sent, copy);
    for (size_t i = 0; i < CharStats::kKeptRuns; ++i)
        file.stats().addRun(result, "2026-12-20 10:00:00", 5);
    const double saveMs = millisecondsOf([&] { file.save(); }, 20);
    const double loadMs = millisecondsOf([&] { CharStatsFile(file.path()).load(); }, 20);
    std::printf("\nstatistics file with %zu runs of 40 characters: save %.2f ms, read %.2f ms\n",
                CharStats::kKeptRuns, saveMs, loadMs);
    return 0;
}
