#include "platform/audio/QrmStations.h"

#include "platform/UniformDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSineBits = 12;   // 4096 entries: interpolation error below -120 dB
constexpr int kSineSize = 1 << kSineBits;
constexpr int kFractionBits = 32 - kSineBits;
constexpr float kFractionScale = 1.0f / float(1u << kFractionBits);

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn10 = 2.30258509299404568402;

// The few transcendental values the stations need, summed as power series:
// additions and multiplications only, so that every platform computes the
// same bits (library sin, cos and exp may differ in their last place).
double seriesSin(double x)   // |x| <= pi
{
    double term = x, sum = x;
    for (int k = 1; k <= 16; ++k) {
        term *= -x * x / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double seriesCos(double x)   // |x| <= pi
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k <= 16; ++k) {
        term *= -x * x / double((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

double seriesExp(double x)   // |x| <= 1
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k <= 24; ++k) {
        term *= x / double(k);
        sum += term;
    }
    return sum;
}

// The characters the stations send. A character without a pattern here is
// never put into a text.
constexpr const char* kLetters[26] = {
    ".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
    ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
    "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--..",
};
constexpr const char* kDigits[10] = {
    "-----", ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----.",
};

const char* patternOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return kLetters[c - 'A'];
    if (c >= '0' && c <= '9')
        return kDigits[c - '0'];
    if (c == '?')
        return "..--..";
    if (c == '/')
        return "-..-.";
    return "";
}

// Prefixes as they are heard on the bands; those without their call area
// digit get one drawn.
struct Prefix {
    const char* text;
    bool needsDigit;
};
constexpr Prefix kPrefixes[] = {
    {"DL", true}, {"DK", true}, {"DJ", true}, {"DF", true}, {"DO", true}, {"OE", true},
    {"HB9", false}, {"G", true}, {"M0", false}, {"F", true}, {"ON", true}, {"PA", true},
    {"OK", true}, {"SP", true}, {"OH", true}, {"SM", true}, {"LA", true}, {"OZ", true},
    {"I", true}, {"EA", true}, {"CT", true}, {"EI", true}, {"W", true}, {"K", true},
    {"N", true}, {"VE", true}, {"JA", true}, {"UA", true}, {"UR", true}, {"YU", true},
    {"9A", true}, {"S5", true}, {"HA", true}, {"YO", true}, {"LZ", true}, {"ES", true},
    {"LY", true}, {"YL", true}, {"OM", true}, {"EW", true},
};
constexpr int kSuffixLengths[] = {1, 2, 2, 3, 3, 3};

constexpr const char* kNames[] = {"HANS", "PETE", "JOHN", "OLE", "ANNA", "TOM", "JAN",
                                  "ERIK", "UWE", "BOB", "MIKE", "KARL", "JOE", "LUC"};
constexpr const char* kZones[] = {"14", "15", "16", "5", "20", "25", "28", "3"};

// What a station sends, transmission by transmission, for each kind of call.
// '@' is its own callsign, '#' the station it works, '&' an operator's name,
// '$' a contest exchange number. Each transmission has its alternatives.
struct Step {
    const char* alternatives[3];
};
constexpr Step kCqSteps[] = {
    {{"CQ CQ DE @ @ K", "CQ CQ CQ DE @ @ @ K", "CQ DE @ @ K"}},
    {{"# DE @ GM TNX CALL UR 599 5NN NAME & & HW? # DE @ K", "# DE @ R UR 579 NAME & BK", "# DE @ UR 599 599 BK"}},
    {{"R TU & 73 # DE @ SK", "TNX QSO 73 GL # DE @", "73 TU"}},
    {{"QRZ? DE @ K", "CQ DE @ K", "QRZ?"}},
};
constexpr Step kAnswerSteps[] = {
    {{"# DE @ @ K", "# DE @ K", "@ @"}},
    {{"R R UR 599 5NN & TU", "GM UR RST 589 NAME & BK", "R TNX UR 599 BK"}},
    {{"TU 73", "73 TU EE", "R 73 GL"}},
};
constexpr Step kContestSteps[] = {
    {{"CQ TEST @ @", "TEST @ @", "CQ TEST @"}},
    {{"# 5NN $", "5NN $", "# 5NN $"}},
    {{"TU @ TEST", "TU @", "TU"}},
};
constexpr Step kContestAnswerSteps[] = {
    {{"@", "@ @", "@"}},
    {{"TU 5NN $", "5NN $ TU", "R 5NN $"}},
};

struct CallScript {
    const Step* steps;
    int count;
};
constexpr CallScript kScripts[] = {
    {kCqSteps, int(std::size(kCqSteps))},
    {kAnswerSteps, int(std::size(kAnswerSteps))},
    {kContestSteps, int(std::size(kContestSteps))},
    {kContestAnswerSteps, int(std::size(kContestAnswerSteps))},
};

// Pauses, ms: at the start, between the transmissions of one call (the other
// side answering), and after a call.
constexpr int kFirstPauseMinMs = 300, kFirstPauseMaxMs = 4000;
constexpr int kOverPauseMinMs = 1500, kOverPauseMaxMs = 6000;
constexpr int kCallPauseMinMs = 4000, kCallPauseMaxMs = 20000;

// Pitches kept well inside what the output can carry.
constexpr double kLowestPitchHz = 100.0;
constexpr double kNyquistMarginHz = 1000.0;

// Appends to a fixed buffer; what does not fit is left out.
struct TextBuilder {
    char* data;
    int capacity;
    int length = 0;

    void add(char c)
    {
        if (length < capacity && (c == ' ' || *patternOf(c)))
            data[length++] = c;
    }
    void add(const char* s, int n)
    {
        for (int i = 0; i < n; ++i)
            add(s[i]);
    }
    void add(const char* s)
    {
        while (*s)
            add(*s++);
    }
};

} // namespace

QrmStations::QrmStations(uint64_t seed, int stations, float level, double toneHz, int sampleRateHz)
    : QrmStations(sampleRateHz)
{
    restart(seed, stations, level, toneHz);
}

QrmStations::QrmStations(int sampleRateHz) : sampleRateHz_(std::max(sampleRateHz, 8000))
{
    sine_.resize(kSineSize + 1);
    for (int k = 0; k <= kSineSize; ++k) {
        double x = 2.0 * kPi * double(k) / double(kSineSize);
        if (x > kPi)
            x -= 2.0 * kPi;
        sine_[size_t(k)] = float(seriesSin(x));
    }
    const int edgeFrames = std::max(1, int(std::lround(kEdgeMs * sampleRateHz_ / 1000.0)));
    edge_.resize(size_t(edgeFrames) + 1);
    for (int k = 0; k <= edgeFrames; ++k)
        edge_[size_t(k)] = float(0.5 - 0.5 * seriesCos(kPi * double(k) / double(edgeFrames)));
}

void QrmStations::restart(uint64_t seed, int stations, float level, double toneHz, float wantedPeak)
{
    count_ = std::clamp(stations, 1, kMaxStations);
    toneHz_ = toneHz;
    wantedPeak_ = wantedPeak;
    for (int i = 0; i < count_; ++i) {
        Station& s = station_[size_t(i)];
        s = Station{};
        s.random.seed(seed ^ (0x51C3A7D29E0F4B61ull + uint64_t(i) * 0x9E3779B97F4A7C15ull));
        chooseOffset(i, toneHz, sampleRateHz_);
        s.wpm = kMinWpm + draw(s, kMaxWpm - kMinWpm + 1);
        // PARIS: a word of 50 units, so a unit lasts 1.2 s / WpM.
        s.unitFrames = int64_t(sampleRateHz_) * 6 / (5 * s.wpm);
        s.levelTenthsDb = -int(kLevelSpreadDb * 10) + draw(s, int(kLevelSpreadDb * 20) + 1);
        s.peak = float(double(level) * wantedPeak * seriesExp(double(s.levelTenthsDb) / 200.0 * kLn10));
        s.phaseStep = uint32_t(std::llround(pitchHz(i) / double(sampleRateHz_) * 4294967296.0));

        s.callLength = drawCallsign(s, s.call);

        s.remaining = int64_t(kFirstPauseMinMs + draw(s, kFirstPauseMaxMs - kFirstPauseMinMs + 1)) *
                      sampleRateHz_ / 1000;
    }
}

int32_t QrmStations::draw(Station& s, int32_t n)
{
    return uniformBelow(s.random, n);
}

int QrmStations::drawCallsign(Station& s, std::array<char, kMaxCallLength>& into)
{
    // A prefix, the call area, one to three letters.
    TextBuilder call{into.data(), int(into.size())};
    const Prefix& p = kPrefixes[draw(s, int(std::size(kPrefixes)))];
    call.add(p.text);
    if (p.needsDigit)
        call.add(char('0' + draw(s, 10)));
    for (int n = kSuffixLengths[draw(s, int(std::size(kSuffixLengths)))]; n > 0; --n)
        call.add(char('A' + draw(s, 26)));
    return call.length;
}

void QrmStations::chooseOffset(int index, double toneHz, int sampleRateHz)
{
    Station& s = station_[size_t(index)];
    const double highestPitchHz = sampleRateHz / 2.0 - kNyquistMarginHz;
    auto fits = [&](int offset) {
        const double pitch = toneHz + offset;
        return pitch >= kLowestPitchHz && pitch <= highestPitchHz;
    };
    for (int attempt = 0; attempt < 64; ++attempt) {
        int offset = kMinOffsetHz + draw(s, kMaxOffsetHz - kMinOffsetHz + 1);
        if (draw(s, 2))
            offset = -offset;
        if (!fits(offset))
            offset = -offset;   // too low (or too high) for the output: the other side of the tone
        s.offsetHz = offset;
        if (!fits(offset))
            continue;
        bool clear = true;
        for (int j = 0; j < index; ++j)
            clear = clear && std::abs(station_[size_t(j)].offsetHz - offset) >= kMinSpacingHz;
        if (clear)
            return;
    }
    // A crowded band after all: the last draw stays, still clear of the wanted tone.
}

double QrmStations::pitchHz(int station) const
{
    return toneHz_ + double(station_[size_t(station)].offsetHz);
}

double QrmStations::levelDb(int station) const
{
    return 20.0 * std::log10(double(station_[size_t(station)].peak) / wantedPeak_);
}

std::string_view QrmStations::callsign(int station) const
{
    const Station& s = station_[size_t(station)];
    return {s.call.data(), size_t(s.callLength)};
}

std::string_view QrmStations::text(int station) const
{
    const Station& s = station_[size_t(station)];
    return {s.text.data(), size_t(s.textLength)};
}

void QrmStations::newCall(Station& s)
{
    s.kind = Call(draw(s, int(std::size(kScripts))));
    const int steps = kScripts[int(s.kind)].count;
    s.step = 0;
    s.stepsLeft = 2 + draw(s, steps - 1);   // at least two transmissions, at most the whole script

    s.otherLength = drawCallsign(s, s.other);   // the station it works this time
}

void QrmStations::composeText(Station& s)
{
    const Step& step = kScripts[int(s.kind)].steps[s.step];
    const char* pattern = step.alternatives[draw(s, int(std::size(step.alternatives)))];
    TextBuilder text{s.text.data(), int(s.text.size())};
    for (const char* c = pattern; *c; ++c) {
        switch (*c) {
        case '@':
            text.add(s.call.data(), s.callLength);
            break;
        case '#':
            text.add(s.other.data(), s.otherLength);
            break;
        case '&':
            text.add(kNames[draw(s, int(std::size(kNames)))]);
            break;
        case '$':
            if (draw(s, 2)) {
                text.add(kZones[draw(s, int(std::size(kZones)))]);
            } else {
                const int serial = 1 + draw(s, 400);
                text.add(char('0' + serial / 100));
                text.add(char('0' + serial / 10 % 10));
                text.add(char('0' + serial % 10));
            }
            break;
        default:
            text.add(*c);
        }
    }
    s.textLength = text.length;
    ++s.step;
    --s.stepsLeft;
    ++s.transmissions;
}

void QrmStations::nextState(Station& s)
{
    const int64_t unit = s.unitFrames;
    if (s.keyDown) {
        // A mark has ended: the gap after it depends on what follows.
        s.keyDown = false;
        if (*s.element) {
            s.remaining = unit;
            return;
        }
        int spaces = 0;
        for (++s.charIndex; s.charIndex < s.textLength && s.text[size_t(s.charIndex)] == ' '; ++s.charIndex)
            ++spaces;
        if (s.charIndex < s.textLength) {
            s.element = patternOf(s.text[size_t(s.charIndex)]);
            s.remaining = unit * (spaces ? 7 : 3);
            return;
        }
        s.textDone = true;
        const bool callGoesOn = s.stepsLeft > 0;
        const int minMs = callGoesOn ? kOverPauseMinMs : kCallPauseMinMs;
        const int maxMs = callGoesOn ? kOverPauseMaxMs : kCallPauseMaxMs;
        s.remaining = int64_t(minMs + draw(s, maxMs - minMs + 1)) * sampleRateHz_ / 1000;
        return;
    }
    if (s.textDone) {
        // The pause is over: the next transmission of this call, or a new call.
        if (s.stepsLeft <= 0)
            newCall(s);
        composeText(s);
        s.textDone = false;
        s.charIndex = 0;
        while (s.charIndex < s.textLength && s.text[size_t(s.charIndex)] == ' ')
            ++s.charIndex;
        if (s.charIndex >= s.textLength) {   // nothing to key: pause again
            s.textDone = true;
            s.remaining = int64_t(kOverPauseMinMs) * sampleRateHz_ / 1000;
            return;
        }
        s.element = patternOf(s.text[size_t(s.charIndex)]);
    }
    s.keyDown = true;
    s.remaining = unit * (*s.element++ == '-' ? 3 : 1);
}

void QrmStations::render(Station& s, float* out, int frames)
{
    const int edgeTop = int(edge_.size()) - 1;
    const float* sine = sine_.data();
    const float* edge = edge_.data();
    const float peak = s.peak;
    uint32_t phase = s.phase;
    const uint32_t step = s.phaseStep;
    auto tone = [&] {
        const uint32_t i = phase >> kFractionBits;
        const float f = float(phase & ((1u << kFractionBits) - 1)) * kFractionScale;
        phase += step;
        return sine[i] + (sine[i + 1] - sine[i]) * f;
    };

    int pos = 0;
    while (pos < frames) {
        const int n = int(std::min<int64_t>(frames - pos, s.remaining));
        float* o = out + pos;
        int i = 0;
        if (s.keyDown) {
            for (; i < n && s.edge < edgeTop; ++i)
                o[i] += peak * edge[++s.edge] * tone();
            for (; i < n; ++i)
                o[i] += peak * tone();
        } else {
            for (; i < n && s.edge > 0; ++i)
                o[i] += peak * edge[--s.edge] * tone();
            // Silence: only the carrier's phase runs on.
            phase += step * uint32_t(n - i);
        }
        pos += n;
        s.remaining -= n;
        if (s.remaining == 0)
            nextState(s);
    }
    s.phase = phase;
}

void QrmStations::addTo(float* out, int frames)
{
    for (int i = 0; i < count_; ++i)
        render(station_[size_t(i)], out, frames);
}
