// Quillbox's send-mode decoder next to libcw's adaptive receiver, on the same
// generated keyings: character error rates (edit distance, blanks counted)
// for a table of fists, at 10, 20, 30 and 40 WpM, for random groups and for
// English text, five texts each.
//
// Ours runs exactly as `quillbox-cli decode` does (send mode on a virtual
// clock). libcw gets the same marks as time stamps (cw_rec_mark_begin /
// cw_rec_mark_end, adaptive mode) and is polled every 5 ms of each gap, as a
// program polling its receiver would; once a character has been taken its
// state is reset before the next mark. libcw runs twice: starting at 12 WpM
// like our decoder (a cold start), and starting at the sender's own speed,
// which it is told and ours is not (its adaptive mode follows a sender badly
// from far below: this shows what it does once it is on the speed).

#include "engine/MorseTable.h"
#include "keying/KeyIntervals.h"
#include "support/SenderModel.h"

#include <libcw2.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/time.h>
#include <vector>

namespace {

const char* const kEnglish[] = {
    "THE OLD LIGHTHOUSE STOOD ON THE ROCKS FOR A HUNDRED YEARS, AND EVERY NIGHT ITS KEEPER CLIMBED "
    "THE STAIRS TO LIGHT THE LAMP.",
    "WE MET AT THE STATION JUST AFTER NINE, BOUGHT TWO TICKETS AND TOOK THE SLOW TRAIN ALONG THE "
    "COAST TO THE NEXT TOWN.",
    "IF YOU CAN HEAR ME, PLEASE SEND YOUR NAME AND YOUR LOCATION. THE WEATHER HERE IS COLD BUT THE "
    "SKY IS CLEAR.",
    "SHE PLANTED BEANS, PEAS AND POTATOES IN THE SPRING, AND BY THE END OF SUMMER THE GARDEN FED "
    "THE WHOLE FAMILY.",
    "MY RADIO RUNS ON A SMALL BATTERY. WITH A LONG WIRE IN THE TREES I CAN WORK STATIONS ACROSS THE "
    "SEA ON A GOOD DAY.",
};

std::string Clean(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    return s;
}

std::string DecodeWithQuillbox(const std::vector<int32_t>& keying)
{
    return Clean(DecodeKeyIntervals(keying).text);
}

timeval At(int64_t us)
{
    timeval tv;
    tv.tv_sec = time_t(us / 1'000'000);
    tv.tv_usec = suseconds_t(us % 1'000'000);
    return tv;
}

std::string DecodeWithLibcw(const std::vector<int32_t>& keying, int startWpm)
{
    cw_rec_t* rec = cw_rec_new();
    cw_rec_set_speed(rec, startWpm);
    cw_rec_enable_adaptive_mode(rec);
    std::string out;
    bool haveCharacter = false, haveSpace = false;
    auto poll = [&](int64_t us) {
        timeval tv = At(us);
        char c = 0;
        bool endOfWord = false, error = false;
        errno = 0;
        const int ok = cw_rec_poll_character(rec, &tv, &c, &endOfWord, &error);
        if (ok != CW_SUCCESS) {
            if (errno == ENOENT && !haveCharacter) {   // an unknown pattern
                out += '#';
                haveCharacter = true;
            }
            return;
        }
        if (!haveCharacter) {
            out += error ? '#' : c;
            haveCharacter = true;
        }
        if (endOfWord && !haveSpace) {
            out += ' ';
            haveSpace = true;
            cw_rec_reset_state(rec);   // the word is over; the receiver waits for the next mark
        }
    };
    int64_t t = 10'000'000;
    for (size_t i = 0; i < keying.size(); ++i) {
        const int64_t d = int64_t(keying[i] > 0 ? keying[i] : -keying[i]) * 1000;
        if (keying[i] > 0) {
            timeval begin = At(t), end = At(t + d);
            if (haveCharacter && !haveSpace)
                cw_rec_reset_state(rec);   // the character was taken: ready for the next one
            cw_rec_mark_begin(rec, &begin);
            cw_rec_mark_end(rec, &end);
            haveCharacter = haveSpace = false;
        } else {
            for (int64_t p = 5000; p < d; p += 5000)
                poll(t + p);
            poll(t + d - 1);
        }
        t += d;
    }
    for (int64_t p = 5000; p < 5'000'000; p += 5000)
        poll(t + p);
    cw_rec_delete(&rec);
    return Clean(out);
}

struct Row {
    const char* name;
    SenderModel model;
};

} // namespace

int main(int argc, char** argv)
{
    // With a row's name as argument, every text of that row is shown as sent and decoded.
    const std::string show = argc > 1 ? argv[1] : "";
    MorseTables tables;
    auto jump = [](double from, double to) {
        SenderModel m;
        m.speedAtStart = from;
        m.speedAtEnd = to;
        m.jumpAt = 0;   // set per text: the middle
        return m;
    };
    auto with = [](auto change) {
        SenderModel m;
        change(m);
        return m;
    };
    const Row rows[] = {
        {"perfect", SenderModel{}},
        {"jitter 5 %", with([](SenderModel& m) { m.jitter = 0.05; })},
        {"jitter 10 %", with([](SenderModel& m) { m.jitter = 0.10; })},
        {"jitter 15 %", with([](SenderModel& m) { m.jitter = 0.15; })},
        {"dash 2.5 dots", with([](SenderModel& m) { m.dashUnits = 2.5; })},
        {"dash 3.5 dots", with([](SenderModel& m) { m.dashUnits = 3.5; })},
        {"character gap 2 dots", with([](SenderModel& m) { m.characterGapUnits = 2; })},
        {"character gap 5 dots", with([](SenderModel& m) { m.characterGapUnits = 5; })},
        {"drift 1.3 -> 0.7", with([](SenderModel& m) { m.speedAtStart = 1.3; m.speedAtEnd = 0.7; })},
        {"drift 0.7 -> 1.3", with([](SenderModel& m) { m.speedAtStart = 0.7; m.speedAtEnd = 1.3; })},
        {"sudden x 1.5", jump(1, 1.5)},
        {"sudden x 0.6", jump(1, 0.6)},
    };
    const double speeds[] = {10, 20, 30, 40};
    constexpr int kTexts = 5;

    std::printf("Character error rate, %% (edit distance, blanks counted), %d texts a cell:\n"
                "Quillbox (cold start) / libcw (cold start at 12 WpM) / libcw (started at the sender's speed)\n",
                kTexts);
    std::printf("%-32s", "sending");
    for (double wpm : speeds)
        std::printf(" | %10.0f WpM     ", wpm);
    std::printf("\n");
    int worse = 0, worseThanTold = 0;
    double worstClean = 0;
    for (const Row& row : rows) {
        for (int english = 0; english < 2; ++english) {
            std::printf("%-22s %-9s", row.name, english ? "English" : "groups");
            for (double wpm : speeds) {
                size_t errorsOurs = 0, errorsTheirs = 0, errorsTold = 0, sent = 0;
                for (int n = 0; n < kTexts; ++n) {
                    const uint32_t seed = uint32_t(1000 * wpm + 10 * n + english);
                    const std::string text = english ? std::string(kEnglish[n]) : RandomGroups(20, seed);
                    SenderModel model = row.model;
                    model.wpm = wpm;
                    if (model.jumpAt == 0)
                        model.jumpAt = text.size() / 2;
                    const std::vector<int32_t> keying = KeyText(tables, text, model, seed);
                    const std::string decoded = DecodeWithQuillbox(keying);
                    if (show == row.name)
                        std::printf("\n  sent    %s\n  decoded %s\n", text.c_str(), decoded.c_str());
                    errorsOurs += EditDistance(decoded, text);
                    errorsTheirs += EditDistance(DecodeWithLibcw(keying, 12), text);
                    errorsTold += EditDistance(DecodeWithLibcw(keying, int(wpm)), text);
                    sent += text.size();
                }
                const double ours = 100.0 * double(errorsOurs) / double(sent);
                const double theirs = 100.0 * double(errorsTheirs) / double(sent);
                const double told = 100.0 * double(errorsTold) / double(sent);
                if (ours > theirs)
                    ++worse;
                if (ours > told)
                    ++worseThanTold;
                if (row.model.jitter <= 0.10 && row.model.dashUnits == 3 && row.model.characterGapUnits == 3
                    && row.model.speedAtStart == 1 && row.model.speedAtEnd == 1)
                    worstClean = std::max(worstClean, ours);
                std::printf(" | %5.1f / %5.1f / %5.1f", ours, theirs, told);
            }
            std::printf("\n");
        }
    }
    std::printf("\ncells where Quillbox is worse than libcw from a cold start: %d\n", worse);
    std::printf("cells where Quillbox is worse than libcw started at the sender's speed: %d\n", worseThanTold);
    std::printf("worst Quillbox rate for perfect sending and jitter up to 10 %%: %.1f %%\n", worstClean);
    return 0;
}
