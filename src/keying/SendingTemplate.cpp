#include "keying/SendingTemplate.h"

#include <array>

namespace {

constexpr int kItems = 20;

constexpr std::array<std::string_view, 27> kCallsignPatterns = {
    "Bbzbb", "Bbzbbb", "Bzbbb", "Bbzbb", "Bbzbbb", "Bzbbb",    "Bbzbb",  "Bbzbbb", "Bbzbbb",
    "Bbzbb", "Bbzbbb", "Bbzbbb", "Bbzbb", "Bbzbbb", "Bbzbbb",  "zbzbb",  "zbzbbb", "zbzb",
    "Bbzbb", "Bbzbbb", "Bzbbb", "Bb/Bbzbb", "Bbzbbb", "Bzbbb", "B11bb",  "B11bbb", "Bbzb",
};

} // namespace

std::string_view PseudoCallsignPattern(int index)
{
    return kCallsignPatterns[size_t(index)];
}

std::string BuildCallsignTemplate(const RandomDraw& random)
{
    std::string out;
    for (int item = 0; item < kItems; ++item) {
        std::string pattern(kCallsignPatterns[size_t(random(27))]);
        const int32_t r = random(20);
        if (r == 19)
            pattern += "/z";
        if (r < 2)
            pattern += "/p";
        for (char c : pattern) {
            switch (c) {
            case 'b': out += char('a' + random(26)); break;
            case 'B': {
                char letter = char('a' + random(26));
                out += letter == 'q' ? 'd' : letter;
                break;
            }
            case 'z': out += char('0' + random(10)); break;
            case '1': out += char('1' + random(9)); break;
            default: out += c; break;
            }
        }
        out += ' ';
    }
    return out;
}

std::string BuildGroupTemplate(std::string_view pool1, std::string_view pool2, TemplateSetChoice& choice,
                               const RandomDraw& random)
{
    std::string out;
    for (int item = 0; item < kItems; ++item) {
        for (int i = 0; i < 5; ++i) {
            if (choice.mixed)
                choice.draw(random);
            std::string_view pool = choice.useSet1 ? pool1 : pool2;
            if (pool.empty())
                pool = choice.useSet1 ? pool2 : pool1;
            if (!pool.empty())
                out += pool[size_t(random(int32_t(pool.size())))];
        }
        out += ' ';
        if (choice.separate)
            choice.draw(random);
    }
    return out;
}
