#include "app/TextCatalogue.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace Qt::StringLiterals;

// Base numbers that have a caption in both languages.
const std::set<uint16_t> kCaptionNumbers = {
    10, 11, 12, 13, 14, 15, 100, 101, 102, 110, 120, 130, 140, 150, 160, 170, 180, 1010, 1015,
    1020, 1030, 1040, 1050, 1100, 1110, 1120, 1130, 1140, 1150, 1160, 1170, 1180, 1190, 1200,
    1210, 1220, 1230, 1240, 1300, 1400, 1410, 1420, 1430, 1440, 1450, 1451, 1460, 1461, 1490,
    1600, 1610, 1620, 1630, 1640, 1650, 1660, 2010, 2020, 2030, 2510, 2520, 2530, 2540, 2550,
    2560, 2570, 2580, 2590, 2600, 3010, 3020, 3030, 3040, 3050, 3060, 3100, 3110, 3120, 3130,
    3140, 3150, 3200, 3300, 4010, 4020, 4030, 4040, 4050, 4051, 4070, 4080, 4090, 4100, 4110,
    4200, 4300, 4310, 4320, 4321, 4330, 4340, 5100, 5110, 5120, 5130, 5140, 5150, 5160, 5170, 5180,
    5185, 5190, 5200, 5210, 5220, 5230, 5240, 5250, 5260, 5270, 5280, 5290, 5300, 5310,
    950,   // the notice of a file run that could not read its file
    5400,  // the notice of a settings file that could not be read
    2041,  // what was keyed at a "¿" of the check log
};

// Base numbers that have a hint in both languages.
const std::set<uint16_t> kHintNumbers = {
    10, 100, 110, 120, 152, 162, 164, 170, 172, 182, 1015, 1020, 1030, 1040, 1045, 1110, 1120,
    1130, 1140, 1150, 1162, 1170, 1180, 1190, 1192, 1195, 1200, 1210, 1220, 1230, 1235, 1240,
    1302, 1304, 1306, 1410, 1415, 1420, 1430, 1440, 1450, 1460, 1495, 1612, 1614, 1622, 1624,
    1632, 1642, 1650, 1660, 2030, 2040, 2510, 2520, 2530, 2540, 2550, 2560, 3100, 3200, 3300,
    4020, 4030, 4040, 5120, 5121, 5140, 5210, 5295, 5305, 5315,
};

// Typed copy on the check page: captions and hints in both languages.
const std::set<uint16_t> kCopyCaptionNumbers = {
    2110, 2111, 2120, 2130, 2140, 2150, 2151, 2152, 2153, 2154, 2155, 2156, 2157, 2158,
    2160, 2161, 2162, 2163, 2164, 2165, 2170, 2171, 2172, 2173, 2175, 2176, 2177, 2180, 2181, 2182, 2183, 2184, 2185,
    2186, 2187, 2188, 2195, 2196, 2197,
};
const std::set<uint16_t> kCopyHintNumbers = {2110, 2125, 2130, 2140, 2145, 2160, 2161, 2165, 2170, 2180, 2186};
// The file filters of the open and save dialogs, the failed-save lines and
// the reasons they give, the question how to save a text the code page
// cannot hold whole.
const std::set<uint16_t> kTextDialogNumbers = {2070, 2071, 2072, 2073, 2074, 2075, 2076, 2077, 2078,
                                               5401, 5410, 5411, 5412, 5413, 5414, 5420, 5421, 5422, 5423,
                                               5424, 5425, 5426, 5427, 5428, 5429};

// The key-input chooser on the page "Geben" and its dialog.
const std::set<uint16_t> kKeyInputCaptionNumbers = {4301, 4302, 4303, 4304, 4305, 4306, 4307, 4401, 4402, 4403, 4404, 4410, 4420, 4421, 4422, 4423,
                                                    4424, 4425, 4440, 4441, 4442, 4443, 4444,
                                                    4445, 4446, 4447, 4448, 4449, 4450, 4451, 4452,
                                                    4453, 4454, 4455, 4456, 4457, 4458, 4459, 4460,
                                                    4461, 4462, 4463, 4464};
const std::set<uint16_t> kKeyInputHintNumbers = {4400, 4410, 4441, 4442, 4443, 4446, 4447, 4448,
                                                 4449, 4450, 4456, 4457, 4458, 4459, 4460};

// The fist of the keyed run: its button (with a hint), its window, the advice.
const std::set<uint16_t> kFistCaptionNumbers = {4350, 4351, 4352, 4353, 4354, 4355, 4356, 4357, 4358, 4359,
                                                4360, 4361, 4362, 4363, 4364, 4365, 4366, 4367, 4368, 4369,
                                                4370, 4380, 4381, 4382, 4383, 4384, 4390, 4391};
const std::set<uint16_t> kFistHintNumbers = {4350, 4390};
// The band conditions: the main page's label and button (a hint, and a
// caption by ready-made choice), the dialog's choice, switches and fields.
const std::set<uint16_t> kBandCaptionNumbers = {1700, 1710, 1711, 1712, 1713, 1714, 1720, 1721, 1722, 1723, 1724,
                                                1725, 1726, 1730, 1731, 1732, 1740, 1741, 1742, 1750, 1751, 1752,
                                                1760, 1761, 1762, 1770, 1771};
const std::set<uint16_t> kBandHintNumbers = {1701, 1721, 1730, 1731, 1732, 1740, 1741, 1742,
                                             1750, 1751, 1752, 1760, 1761, 1762, 1770, 1771};
// The sound engine's button on the preferences page and its dialog.
const std::set<uint16_t> kSoundEngineCaptionNumbers = {5330, 5331, 5332, 5333, 5334, 5335, 5336, 5337};
const std::set<uint16_t> kSoundEngineHintNumbers = {5330, 5333, 5334, 5336, 5337};
// What a screen reader says for the controls and pictures without a caption,
// and what the window announces.
const std::set<uint16_t> kAccessibleCaptionNumbers = {6000, 6010, 6020, 6021, 6100, 6101, 6102, 6103, 6104, 6105, 6106,
                                                      6110, 6111, 6112, 6113, 6114, 6115, 6116, 6117, 6118, 6119,
                                                      6120, 6121, 6122, 6123};
const std::set<uint16_t> kAccessibleHintNumbers = {6000, 6010};

QByteArray resourceBytes()
{
    QFile file(TextCatalogue::kResourcePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TextCatalogue, TheCompiledInFileReadsWithoutComplaint)
{
    const QByteArray bytes = resourceBytes();
    ASSERT_FALSE(bytes.isEmpty()) << "catalogue not compiled in";
    QStringList errors;
    TextCatalogue::parse(bytes, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // and the file in the source tree is the one compiled in
    QFile source(QStringLiteral(QUILLBOX_SOURCE_DIR "/resources/texts/catalogue.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), bytes);
}

TEST(TextCatalogue, HoldsEveryCaptionAndHintInBothLanguagesAndNothingElse)
{
    const TextCatalogue texts;
    // A caption in both languages is N and N + 10000, a hint N + 20000 and N + 30000.
    std::set<uint16_t> expected;
    auto expect = [&expected](const std::set<uint16_t>& numbers, uint16_t offset) {
        for (uint16_t n : numbers) {
            expected.insert(uint16_t(n + offset));
            expected.insert(uint16_t(n + offset + 10000));
        }
    };
    expect(kCaptionNumbers, 0);
    expect(kCopyCaptionNumbers, 0);
    expect(kTextDialogNumbers, 0);
    expect(kKeyInputCaptionNumbers, 0);
    expect(kFistCaptionNumbers, 0);
    expect(kAccessibleCaptionNumbers, 0);
    expect(kBandCaptionNumbers, 0);
    expect(kSoundEngineCaptionNumbers, 0);
    expect(kHintNumbers, 20000);
    expect(kCopyHintNumbers, 20000);
    expect(kKeyInputHintNumbers, 20000);
    expect(kFistHintNumbers, 20000);
    expect(kAccessibleHintNumbers, 20000);
    expect(kBandHintNumbers, 20000);
    expect(kSoundEngineHintNumbers, 20000);
    const std::vector<uint16_t> numbers = texts.numbers();
    const std::set<uint16_t> present(numbers.begin(), numbers.end());

    for (uint16_t n : expected)
        EXPECT_TRUE(present.count(n)) << "no text " << n;
    for (uint16_t n : present)
        EXPECT_TRUE(expected.count(n)) << "stray text " << n;
    for (uint16_t n : present)
        EXPECT_FALSE(texts.text(n).isEmpty()) << "empty text " << n;
}

TEST(TextCatalogue, EveryTextFitsTheProgramsCodePageAndLength)
{
    const TextCatalogue texts;
    for (uint16_t n : texts.numbers()) {
        const QString text = texts.text(n);
        EXPECT_LE(text.size(), TextCatalogue::kMaxTextLength) << n;
        EXPECT_EQ(cp1252::decode(cp1252::encode(text)), text) << n << " has a character outside Windows-1252";
        // Hints go into tooltips as they stand: plain text, whose line
        // breaks are line breaks. Text Qt took for markup would lose them.
        if (n >= 20000) {
            EXPECT_FALSE(Qt::mightBeRichText(text)) << n;
        }
    }
}

struct Exact {
    uint16_t number;
    const char16_t* text;
};

class TextCatalogueExact : public ::testing::TestWithParam<Exact> {};

// Texts whose details are easy to get wrong: blanks at either end, line
// breaks, quotes inside, umlauts and ß, the access-key ampersand, and the
// spellings the program has always shown.
TEST_P(TextCatalogueExact, ReadsAsWritten)
{
    const TextCatalogue texts;
    EXPECT_EQ(texts.text(GetParam().number), QStringView(GetParam().text)) << GetParam().number;
}

INSTANTIATE_TEST_SUITE_P(Table, TextCatalogueExact, ::testing::Values(
    Exact{10, u"&CW"}, Exact{10010, u"&Main"}, Exact{10013, u"Character Set"},
    Exact{102, u"Fort&setzen"}, Exact{10102, u"Continue"}, Exact{10110, u"&Stop"},
    Exact{140, u"Über..."}, Exact{1400, u" Info "}, Exact{1410, u"Te&xt"},
    Exact{1010, u" Kenntnisstand / Zeichenvorrat "}, Exact{1030, u"b&is Lektion ===>"},
    Exact{1110, u"&Fünfergruppen"}, Exact{1610, u"Tastve&rhältnis:"}, Exact{11650, u"&Farnsworth"},
    Exact{3050, u" Verkehrszeichen "}, Exact{3200, u" Zeichenmenge 2"}, Exact{13200, u" Set of chars #2 "},
    Exact{3060, u"(Darstellung: >=KA +=AR *=SK %=VE @=AS ~=Irrung)"},
    Exact{4300, u"(Tastenanschluß: Joystick Knopf 1 - Für evtl. Schäden wird nicht gehaftet!)"},
    Exact{5140, u"  Umlaute"}, Exact{15140, u"  Enable national characters"},
    Exact{5190, u"&Deutsch"}, Exact{15190, u"De&utsch"}, Exact{5280, u" Hüllkurve "},
    Exact{20100, u"Ausgabe\nstarten/anhalten/fortsetzen"},
    Exact{20170, u"Automatische Tempoänderung zulassen:\n - nicht markiert: aus\n - grau: einmalig\n - markiert: kontinuierlich"},
    Exact{30172, u"Automatic speed variationn\nto max./min. ..."},
    Exact{21120, u"Aus Zeichenvorrat 1\n(einstellen in Register \"Zeichenvorrat\")"},
    Exact{22560, u"\"Laden\" und \"Anpassen\" abbrechen"},
    Exact{32560, u"Cancel \"Open\" and \"Standard\" mode"},
    Exact{31230, u"Practice from file witout opening the file in editor"},
    Exact{32030, u"Refresh display\n(display is not automatically refreshed\nduring practice"},
    Exact{21650, u"Bei Tempo unter 60 Bpm\nnur Pausen verlängern,\nZeichentempo bleibt 60 BpM"},
    Exact{31650, u"When checked, at speeds of less than 12 wpm\nonly character and word spacing\n is increased; the speed of the character\nitself is always 12 wpm (60 lpm)"},
    Exact{25121, u"Bubble-Help ausschalten"}, Exact{35295, u"Attack time (0 [=fastest] bis 15)"}));

TEST(TextCatalogue, LoadTextAddsTheLanguageOffsetIn16Bits)
{
    TextCatalogue texts;
    texts.languageOffset = TextCatalogue::kGerman;
    EXPECT_EQ(texts.LoadText(100), u"&Start");
    EXPECT_EQ(texts.LoadText(102), u"Fort&setzen");
    EXPECT_EQ(texts.LoadText(20110), u"Ausgabe beenden");
    texts.languageOffset = TextCatalogue::kEnglish;
    EXPECT_EQ(texts.LoadText(102), u"Continue");
    EXPECT_EQ(texts.LoadText(20110), u"Stop practice");
    EXPECT_EQ(texts.LoadText(65536 - 10000 + 10), u"&CW");   // wraps to 10
    // numbers without a text: captions that only exist as hints, and nothing
    for (int n : {1195, 1235, 5121, 1192, 130 + 20000, 0, 9999, 65535})
        EXPECT_TRUE(texts.LoadText(n).isEmpty()) << n;
}

TEST(TextCatalogue, BrokenLinesAreReportedAndLeftOut)
{
    const QByteArray file =
        "# a comment\n"
        "\n"
        "100\t\"&Start\"\r\n"
        "101 \"no tab\"\n"
        "102\tno quotes\n"
        "70000\t\"too big\"\n"
        "abc\t\"no number\"\n"
        "100\t\"twice\"\n"
        "103\t\"a \\t escape\"\n"
        "104\t\"two\\nlines and a \\\\ backslash\"\n"
        "105\tx\"outside\"\n"
        "106\t\"" + QByteArray(256, 'x') + "\"\n"
        "107\t\"\"\n";
    QStringList errors;
    const TextCatalogue texts = TextCatalogue::parse(file, &errors);
    EXPECT_EQ(texts.text(100), u"&Start");
    EXPECT_EQ(texts.text(104), u"two\nlines and a \\ backslash");
    EXPECT_TRUE(texts.contains(107));
    EXPECT_TRUE(texts.text(107).isEmpty());
    for (uint16_t n : {101, 102, 105})
        EXPECT_FALSE(texts.contains(n)) << n;
    EXPECT_EQ(texts.LoadText(106).size(), 255);
    // 101, 102, 70000, abc, the second 100, the \t, 105, the 256 characters
    EXPECT_EQ(errors.size(), 8) << errors.join(u'\n').toStdString();
}

} // namespace
