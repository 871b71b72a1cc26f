// Writes the speaker's band-limited step (BandLimitedStep.h) as a C++ source
// file: run once at build time.
//   make_band_limited_step OUTPUT.cpp

#include "platform/audio/BandLimitedStep.h"

#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_band_limited_step OUTPUT.cpp\n");
        return 2;
    }
    constexpr int kHalf = kBandLimitedStepHalfWidth;
    constexpr int kPhases = kBandLimitedStepPhases;
    const double cutoff = 0.44;   // of the sample rate
    const double beta = 7.9;
    // Power series of the Bessel function I0: each term is the previous one times (x / 2k)
    // squared, so no factorials are needed.
    auto besselI0 = [](double x) {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 50; ++k) {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    const double i0beta = besselI0(beta);
    // A sinc low-pass under a Kaiser window, equal to 2 * 0.44 = 0.88 at x = 0. The early return
    // at the window's ends also keeps the square root's argument positive.
    auto kernel = [&](double x) {
        double r = x / kHalf;
        if (r <= -1.0 || r >= 1.0)
            return 0.0;
        double window = besselI0(beta * std::sqrt(1.0 - r * r)) / i0beta;
        double arg = 2.0 * cutoff * x;
        double sinc = arg == 0.0 ? 1.0 : std::sin(M_PI * arg) / (M_PI * arg);
        return 2.0 * cutoff * sinc * window;
    };
    const int points = int(kBandLimitedStepPoints);
    const int sub = 8;
    const double dx = 1.0 / (kPhases * sub);
    std::vector<double> integral(static_cast<size_t>(points), 0.0);
    double sum = 0.0;
    double x = -kHalf;
    double prev = kernel(x);
    // Integrates the kernel by the trapezoidal rule, with 8 slices per table entry. Entry 0 stays
    // 0, and prev carries each slice's right edge over as the next one's left edge.
    for (int i = 1; i < points; ++i) {
        for (int s = 0; s < sub; ++s) {
            x += dx;
            double k = kernel(x);
            sum += 0.5 * (prev + k) * dx;
            prev = k;
        }
        integral[size_t(i)] = sum;
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by make_band_limited_step at build time.\n"
                      "#include \"platform/audio/BandLimitedStep.h\"\n\n"
                      "const float kBandLimitedStep[kBandLimitedStepPoints] = {\n");
    // Dividing by the final sum makes the last entry exactly 1, so a step settles at its full
    // height. Nine digits preserve a float exactly, and the # flag keeps the decimal point that
    // the f suffix needs.
    for (int i = 0; i < points; ++i)
        std::fprintf(out, "%#.9gf,%s", double(float(integral[size_t(i)] / sum)), i % 8 == 7 ? "\n" : " ");
    std::fprintf(out, "\n};\n");
    // Buffered output may fail only at the close, so its result decides the exit code.
    return std::fclose(out) == 0 ? 0 : 1;
}
