// The window as designed: places, ranges, designed values and states of
// its controls, texts applied by number, and texts that fit their boxes.

#include "WindowTestSupport.h"

#include "app/DesignFonts.h"
#include "app/PanelWidgets.h"
#include "controls/TSpinSliderButton.h"
#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Searches all descendants by object name and class, so a control of the right name but another
// class also counts as missing. The failure is not fatal, as ASSERT macros cannot be used in a
// function that returns a value; table loops therefore skip a null result and go on with the next
// row.
template <class W = QWidget>
W* find(TfrmCW& w, const char* name)
{
    W* found = w.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace

// ---- places ------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    // Object name of the direct parent, not of some container further up.
    const char* parent;
    // x, y, width and height in the parent's coordinates.
    QRect place;
};

// A place means something only together with its parent, since geometry() is relative to it; both
// are compared. btnHelp at (4, 0) in pnlBedienContainer, itself at (499, 4) in pnlGesamt, thus
// stands at (503, 4) on the main panel.
TEST_F(WindowTest, ContainersAndSizedControlsStandAtTheirDesignedPlaces)
{
    const std::vector<PlaceCase> places{
        {"pnlGesamt", "frmCW", {0, 0, 632, 425}},
        {"pnlBedienContainer", "pnlGesamt", {499, 4, 129, 417}},
        {"pnlNotebookContainer", "pnlGesamt", {4, 4, 495, 417}},
        {"nbkNotebook", "pnlNotebookContainer", {2, 2, 491, 392}},
        {"tabTabSet", "pnlNotebookContainer", {2, 394, 491, 21}},
        {"btnHelp", "pnlBedienContainer", {4, 0, 62, 26}},
        {"btnAbout", "pnlBedienContainer", {66, 0, 63, 26}},
        {"lblBpmWpm", "pnlBedienContainer", {83, 95, 44, 16}},   // widened for "(Wpm)"
        {"ckbDeltaTempo", "pnlBedienContainer", {5, 144, 115, 16}},
        {"Panel1", "pnlBedienContainer", {4, 259, 125, 95}},
        {"btnStart", "pnlBedienContainer", {4, 362, 125, 26}},
        {"btnFertig", "pnlBedienContainer", {4, 388, 62, 26}},
        {"btnExit", "pnlBedienContainer", {66, 388, 63, 26}},
        {"gpbLevel", "pageHauptseite", {4, 6, 259, 107}},
        {"gpbBetriebsart", "pageHauptseite", {4, 114, 259, 274}},
        {"gpbInfo", "pageHauptseite", {268, 6, 218, 154}},
        {"gpbRhythmus", "pageHauptseite", {268, 166, 218, 222}},
        {"btnChr1", "gpbLevel", {137, 77, 24, 26}},
        {"btnChr5", "gpbLevel", {229, 77, 24, 26}},
        {"Panel2", "gpbBetriebsart", {24, 36, 228, 71}},
        {"scrWort", "gpbBetriebsart", {24, 169, 196, 17}},
        {"pnlKlartext", "gpbBetriebsart", {26, 188, 207, 17}},
        {"pnlDateiName", "gpbBetriebsart", {62, 209, 128, 22}},
        {"btnOpen", "gpbBetriebsart", {193, 207, 60, 26}},
        {"pnlOutput", "gpbInfo", {81, 21, 131, 22}},   // under the frame's top line
        {"lblLernZeichen", "gpbInfo", {2, 35, 214, 108}},
        {"lblBpmSoll", "gpbInfo", {17, 100, 48, 16}},
        {"btnResetRhythm", "gpbRhythmus", {143, 176, 65, 26}},
        {"memKontrolle", "pageKontrolle", {9, 13, 399, 373}},
        {"btnAktual", "pageKontrolle", {409, 344, 82, 26}},
        {"memEdit", "pageEditor", {9, 13, 399, 373}},
        {"btnEdiAbbruch", "pageEditor", {409, 189, 82, 26}},
        {"pnlEdiMode", "pageEditor", {410, 253, 80, 54}},
        {"gpbSonderZ", "pageZeichenvorrat", {6, 197, 483, 68}},
        {"cmbSonderZ", "gpbSonderZ", {3, 16, 476, 24}},
        {"Label2", "gpbSonderZ", {12, 45, 419, 16}},
        {"gpmZV1", "pageZeichenvorrat", {6, 270, 155, 114}},
        {"gpbZV2", "pageZeichenvorrat", {171, 270, 155, 114}},
        {"btnVorgabe", "pageZeichenvorrat", {336, 277, 152, 26}},
        {"pbxOszi", "pnlOszi", {2, 2, 474, 14}},
        {"spfOszi", "pageGeben", {410, 3, 74, 26}},
        {"pnlGebeZeichen", "pageGeben", {6, 138, 73, 73}},
        {"pnlGebeText", "pageGeben", {7, 90, 476, 23}},
        {"lblSaveOnExit", "pageEinstellungen", {64, 56, 145, 48}},
        {"ckbUmlaute", "pageEinstellungen", {39, 200, 209, 16}},
        {"GroupBox3", "pageEinstellungen", {39, 301, 185, 67}},
        {"bvlBevel1", "pageEinstellungen", {248, 0, 3, 397}},
        {"btnSBAdr", "pageEinstellungen", {381, 79, 38, 26}},
        {"gbpKlangfarbe", "pageEinstellungen", {293, 109, 150, 111}},
        {"gpbHuellkurve", "pageEinstellungen", {293, 229, 150, 139}},
    };
    for (const PlaceCase& c : places) {
        QWidget* w = find(*window, c.name);
        if (!w)
            continue;
        EXPECT_EQ(w->geometry(), c.place) << c.name;
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent)) << c.name;
    }
}

TEST_F(WindowTest, NotebookHasTheSixPagesInOrder)
{
    // Fatal checks, because the loop below uses the page pointers without testing them, and
    // widget(i) is null past the last page.
    ASSERT_EQ(window->nbkNotebook->count(), 6);
    ASSERT_EQ(window->tabTabSet->count(), 6);
    const std::array<const char*, 6> tabs{"&CW", "&Kontrolle", "Edit&or", "Zeichen&vorrat", "&Geben",
                                          "&Einstellungen"};
    for (int i = 0; i < 6; ++i) {
        // Pages carry their name in a dynamic property, apart from the caption on the tab.
        // Comparing both at the same index ties page i to tab i.
        EXPECT_EQ(window->nbkNotebook->widget(i)->property("pageName").toString(),
                  QString::fromUtf8(TfrmCW::kPageNames[size_t(i)]));
        EXPECT_EQ(window->tabTabSet->tabText(i), QString::fromUtf8(tabs[size_t(i)]));
    }
    EXPECT_EQ(window->nbkNotebook->currentIndex(), 0);
}

// ---- spin edits ------------------------------------------------------------------

struct SpinCase {
    const char* name;
    QRect place;
    // The rows below fill these fields by position. Six integers of one type stand in a row, so a
    // changed order here would compile and compare the wrong properties.
    int32_t minValue, maxValue, increment, value, maxLength, sliderSpeed;
    int tag;
};

// The row for spnBpm reads: 64 x 26 at (34, 114), range 10 to 1500 in steps of 1, starting at 200,
// four digits at most, slider speed -2, Tag 162. The twin spins of a pair have the same Tag, so
// they share a hint number.
TEST_F(WindowTest, SpinEditsHaveTheirDesignedRangesValuesAndPlaces)
{
    const std::vector<SpinCase> spins{
        {"spnTon", {34, 51, 64, 26}, 30, 6600, 5, 666, 4, -2, 152},
        {"spnBpm", {34, 114, 64, 26}, 10, 1500, 1, 200, 4, -2, 162},
        {"spnWPM", {34, 114, 64, 26}, 2, 120, 1, 6, 3, -5, 162},
        {"spnDeltaBpm", {34, 163, 64, 26}, 10, 600, 1, 200, 4, -2, 172},
        {"spnDeltaWpM", {34, 163, 64, 26}, 2, 120, 1, 6, 4, -5, 172},
        {"spnDeltaSek", {34, 213, 64, 26}, 10, 1800, 1, 60, 4, -2, 182},
        {"spnLekt", {136, 27, 43, 26}, 1, 20, 1, 1, 2, -20, 1045},
        {"spnAnteil", {136, 40, 48, 26}, 0, 100, 1, 20, 3, -10, 1162},
        {"spnGruppenZahl", {194, 241, 58, 26}, 1, 3600, 15, 60, 5, -5, 1302},
        {"spnRatio", {143, 21, 65, 26}, 10, 90, 1, 50, 2, -5, 1612},
        {"spnStrLg", {143, 52, 65, 26}, 150, 900, 10, 300, 3, -5, 1622},
        {"spnZA", {143, 83, 65, 26}, 150, 4000, 10, 300, 4, -5, 1632},
        {"spnWA", {143, 114, 65, 26}, 300, 30000, 10, 700, 5, -5, 1642},
        {"spnAttack", {94, 24, 40, 31}, 0, 15, 1, 0, 2, -12, 5295},
        {"spnRelease", {94, 61, 40, 31}, 0, 15, 1, 0, 2, -12, 5305},
        {"spnLautstaerke", {94, 98, 40, 31}, 0, 15, 1, 15, 2, -12, 5315},
    };
    for (const SpinCase& c : spins) {
        auto* s = find<TSpinSliderEdit>(*window, c.name);
        if (!s)
            continue;
        EXPECT_EQ(s->geometry(), c.place) << c.name;
        EXPECT_EQ(s->MinValue(), c.minValue) << c.name;
        EXPECT_EQ(s->MaxValue(), c.maxValue) << c.name;
        EXPECT_EQ(s->Increment(), c.increment) << c.name;
        EXPECT_EQ(s->Value(), c.value) << c.name;
        EXPECT_EQ(s->MaxLength(), c.maxLength) << c.name;
        EXPECT_EQ(s->SliderSpeed(), c.sliderSpeed) << c.name;
        // An absent Tag property reads as 0, which no row expects, so a control that lost its
        // number fails here.
        EXPECT_EQ(s->property("Tag").toInt(), c.tag) << c.name;
    }
    // The oscillogram spins: increment 1, slider -10.
    for (const char* name : {"spnZoomOszi", "spnZoomSkala", "spnSkala"}) {
        auto* s = find<TSpinSliderEdit>(*window, name);
        EXPECT_EQ(s->SliderSpeed(), -10) << name;
    }
    EXPECT_EQ(window->spnZoomOszi->Value(), 10);
    EXPECT_EQ(window->spnZoomSkala->Value(), 10);
    EXPECT_EQ(window->spnSkala->MaxValue(), 0);
}

TEST_F(WindowTest, TwinSpeedSpinsShareTheirPlaceAndOnlyOneIsShown)
{
    EXPECT_EQ(window->spnBpm->geometry(), window->spnWPM->geometry());
    EXPECT_EQ(window->spnDeltaBpm->geometry(), window->spnDeltaWpM->geometry());
    // Unequal flags mean that exactly one of the pair is hidden. isHidden() gives the control's
    // own state, whereas isVisible() would also be false while a parent is not shown.
    EXPECT_NE(window->spnBpm->isHidden(), window->spnWPM->isHidden());
    EXPECT_NE(window->spnDeltaBpm->isHidden(), window->spnDeltaWpM->isHidden());
}

// ---- designed states ----------------------------------------------------------------

struct StateCase {
    const char* name;
    bool enabled;
    // The control's own hidden flag. A control on a notebook page that is not in front counts as
    // not hidden.
    bool hidden;
};

TEST_F(WindowTest, ControlsStartEnabledOrHiddenAsDesigned)
{
    const std::vector<StateCase> states{
        {"btnFertig", false, false},       {"btnStart", true, false},
        {"lblE", true, true},              {"lblLernZeichen", true, true},
        {"imgLautsprecher", false, false}, {"btnKontrSpeich", false, false},
        {"btnKontrDruck", true, false},    {"btnEdiLaden", true, false},
        {"btnEdiAnpass", false, false},    {"btnEdiSpeich", false, false},
        {"btnEdiDruck", false, false},     {"btnEdiAbbruch", false, false},
        {"lblQRX", true, true},            {"pnlGebeWerte", true, true},
        {"imgHell", true, true},           {"imgDunkel", true, true},
        {"btnStartGeben", true, false},    {"btnPlaybackGeben", false, false},
        {"btnEndGeben", false, false},     {"Image2", true, true},
    };
    for (const StateCase& c : states) {
        QWidget* w = find(*window, c.name);
        if (!w)
            continue;
        // isEnabled() also turns false when a parent is disabled, so the rows with true vouch for
        // the containers around the control as well.
        EXPECT_EQ(w->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(w->isHidden(), c.hidden) << c.name;
    }
}

TEST_F(WindowTest, ChoicesStartAsDesigned)
{
    for (const char* name : {"rbtAlle", "rbtGruppen", "rbtMenge1", "rbtNormal", "rbtEdiNormal", "rbtSB0",
                             "rbtTon1", "rbtBpm"})
        EXPECT_TRUE(find<QRadioButton>(*window, name)->isChecked()) << name;
    for (const char* name : {"ckbLerngerecht", "ckbBu1", "ckbZi2", "ckbSatzZ2", "ckbOszi", "ckbSkala",
                             "ckbSaveOnExit", "ckbHint", "ckbFilterSort", "ckbUmlaute"})
        EXPECT_EQ(find<QCheckBox>(*window, name)->checkState(), Qt::Checked) << name;
    for (const char* name : {"ckbDeltaTempo", "ckbFilter", "ckbBlaster", "ckbBu2", "ckbZi1", "ckbSonder1"})
        EXPECT_EQ(find<QCheckBox>(*window, name)->checkState(), Qt::Unchecked) << name;
    // The middle state is a choice of its own here, so the box must be tristate: otherwise the
    // user's clicks could not bring it back.
    EXPECT_EQ(window->ckbMitlesen->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(window->ckbMitlesen->isTristate());
    EXPECT_TRUE(window->ckbDeltaTempo->isTristate());
    EXPECT_TRUE(window->memKontrolle->isReadOnly());
    // With maximum 0 the bar starts with nothing to scroll towards.
    EXPECT_EQ(window->scrWort->maximum(), 0);
    EXPECT_EQ(window->scrWort->pageStep(), 50);
    EXPECT_EQ(window->cmbUml->currentText(), QStringLiteral("äöü"));
    EXPECT_EQ(window->cmbSatzZ->currentText(), QStringLiteral(".,?/="));
}

// Relies on the first member of each group being selected at the start. Several groups share a
// parent, where Qt would by default treat all radio buttons as one exclusive set, so the
// separation has to be made explicitly.
TEST_F(WindowTest, RadioButtonsFormTheirDesignedGroups)
{
    // Each group: selecting its last member deselects the first, and leaves
    // the first members of the other groups selected.
    const std::vector<std::vector<QRadioButton*>> groups{
        {window->rbtAlle, window->rbtLektBis, window->rbtLektNeu},
        {window->rbtGruppen, window->rbtGrpEinfach, window->rbtPseudorufzeichen, window->rbtKlartext,
         window->rbtDatei},
        {window->rbtMenge1, window->rbtMenge2, window->rbtGetrennt, window->rbtGemischt},
        {window->rbtNormal, window->rbtZufallsKlartext},
        {window->rbtEdiNormal, window->rbtEdiZufall},
        {window->rbtBpm, window->rbtWpm},
        {window->rbtDeutsch, window->rbtEnglisch},
        {window->rbtSB0, window->rbtSB8},
        {window->rbtTon1, window->rbtTon2, window->rbtTon3, window->rbtTon4},
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        groups[g].back()->setChecked(true);
        EXPECT_FALSE(groups[g].front()->isChecked()) << groups[g].front()->objectName().toStdString();
        // Only later groups are checked, because the earlier ones have already been moved off
        // their first member. With g = 0, rbtLektNeu is selected and the first members of the
        // other eight groups must hold; with g = 8 none are left to check.
        for (size_t other = g + 1; other < groups.size(); ++other)
            EXPECT_TRUE(groups[other].front()->isChecked())
                << groups[other].front()->objectName().toStdString() << " after "
                << groups[g].back()->objectName().toStdString();
    }
}

// ---- texts by number -------------------------------------------------------------------

TEST_F(WindowTest, CaptionsHaveTheDesignedGermanTexts)
{
    struct Case {
        const char* name;
        const char* caption;
    };
    // Single ampersands are part of the expected text, since text() returns the access marks as
    // set. The strings are UTF-8 and need fromUtf8() for the umlauts.
    const std::vector<Case> cases{
        {"btnStart", "&Start"}, {"btnFertig", "Abbruch"}, {"lblTon", "Ton (H&z):"},
        {"ckbDeltaTempo", "variabel bis:"}, {"rbtLektBis", "b&is Lektion ===>"},
        {"rbtGrpEinfach", "Fünfergruppen - nur &Buchstaben"}, {"ckbLerngerecht", "&lerngerecht"},
        {"lblRatio", "Tastve&rhältnis:"}, {"btnEdiLoesch", "Lös&chen"}, {"lblZlZl", "Zl."},
        {"ckbSonder2", "Verkehrszeichen"}, {"btnStartGeben", "&Gebekontrolle starten"},
        {"ckbBlaster", "Soundb&laster ein"}, {"rbtTon4", "Ton 4"}, {"lblLautstaerke", "Lautstärke"},
        {"lblBpmWpm", "(BpM)"}, {"rbtSB8", "+8"}, {"btnSBAdr", "380"},
        // Number without a caption text: emptied.
        {"pnlOutput", ""}, {"ckbHint", ""},
    };
    for (const Case& c : cases) {
        QWidget* w = find(*window, c.name);
        if (!w)
            continue;
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        EXPECT_EQ(text, QString::fromUtf8(c.caption)) << c.name;
    }
    EXPECT_EQ(window->gpbRhythmus->title(), QStringLiteral(" Rhythmus "));
    EXPECT_EQ(window->gpbHuellkurve->title(), QStringLiteral(" Hüllkurve "));
    // A label that focuses nothing shows its text without the access mark.
    EXPECT_EQ(window->lblBpmSollCpt->text(), QStringLiteral("BpM (Soll)"));
}

TEST_F(WindowTest, ApplyingTextsSetsCaptionsAndHintsByKind)
{
    window->applyTexts([](uint16_t n) { return QStringLiteral("#%1").arg(n); });

    EXPECT_EQ(window->btnStart->text(), QStringLiteral("#100"));
    EXPECT_EQ(window->btnStart->toolTip(), QStringLiteral("#20100"));
    EXPECT_EQ(window->gpbInfo->title(), QStringLiteral("#1400"));
    EXPECT_EQ(window->rbtNormal->text(), QStringLiteral("#1200"));
    // Two controls may share one number: rbtNormal and rbtEdiNormal both show text 1200.
    EXPECT_EQ(window->rbtEdiNormal->text(), QStringLiteral("#1200"));
    EXPECT_EQ(window->pnlDateiName->text(), QStringLiteral("#1235"));
    EXPECT_EQ(window->lblBubble->text(), QStringLiteral("#5120"));
    // The strip has Tag 10 and asks for one text per tab, 10 to 15, but for a single hint, 20010.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(window->tabTabSet->tabText(k), QStringLiteral("#%1").arg(10 + k));
    EXPECT_EQ(window->tabTabSet->toolTip(), QStringLiteral("#20010"));
    // Spin edits, memos and scroll bars take only their hint.
    EXPECT_EQ(window->spnTon->text(), QStringLiteral("666"));
    EXPECT_EQ(window->spnTon->toolTip(), QStringLiteral("#20152"));
    EXPECT_EQ(window->memKontrolle->toolTip(), QStringLiteral("#22040"));
    EXPECT_EQ(window->scrWort->toolTip(), QStringLiteral("#21192"));
    // The character-set fields carry Tags for another purpose and are left alone.
    EXPECT_EQ(window->cmbZi->currentText(), QStringLiteral("0123456789"));
    EXPECT_TRUE(window->cmbZi->toolTip().isEmpty());
    // Controls without a number keep their designed captions.
    EXPECT_EQ(window->rbtSB0->text(), QStringLiteral("+0"));
    EXPECT_EQ(window->lblBpmWpm->text(), QStringLiteral("(BpM)"));
}

// The pairs straddle the borders between containers: btnExit is in the side panel and gpbLevel on
// pageHauptseite, gpbRhythmus still on pageHauptseite and memKontrolle on pageKontrolle. A
// container built out of turn changes the order seen here.
TEST_F(WindowTest, TaggedControlsAreWalkedInCreationOrder)
{
    const auto& tagged = window->taggedControls();
    auto indexOf = [&](QWidget* w) {
        for (size_t i = 0; i < tagged.size(); ++i)
            if (tagged[i].control == w)
                return int(i);
        return -1;
    };
    EXPECT_LT(indexOf(window->tabTabSet), indexOf(window->btnHelp));
    EXPECT_LT(indexOf(window->btnExit), indexOf(window->gpbLevel));
    EXPECT_LT(indexOf(window->gpbRhythmus), indexOf(window->memKontrolle));
    EXPECT_LT(indexOf(window->btnVorgabe), indexOf(window->ckbOszi));
    EXPECT_LT(indexOf(window->btnEndGeben), indexOf(window->lblEinstell));
    // The list holds its own copy of each Tag, which must agree with the property on the control.
    for (const auto& t : tagged)
        EXPECT_EQ(t.control->property("Tag").toInt(), t.tag);
}

// ---- fit -------------------------------------------------------------------------------

namespace {

// The width a button-like control needs for its caption.
int neededWidth(QWidget* w)
{
    const QFontMetrics fm = w->fontMetrics();
    // Check boxes and radio buttons need room for more than their text, so the window's own width
    // rule is used rather than the bare font metrics.
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return TfrmCW::autoWidth(w);
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QString text = button->text();
        // The access mark takes no width of its own, so it is dropped before measuring; the 4
        // pixels are added for the button's edges.
        text.remove(u'&');
        return fm.horizontalAdvance(text) + 4;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A wrapping label has no single needed width. The 0 lets the width check pass, and
        // expectTextsFit checks its height instead.
        if (label->wordWrap())
            return 0;
        QString text = label->text();
        // QLabel treats the ampersand as an access mark only when it has a buddy. Without one the
        // character is drawn, so it stays in the measured text.
        if (label->buddy())
            text.remove(u'&');
        return fm.horizontalAdvance(text);
    }
    return 0;
}

} // namespace

// Measures the captions as they stand, so a caller sets language, unit and lesson first. Controls
// on notebook pages behind the front one are included, because isHidden() looks at the control's
// own flag.
void expectTextsFit(TfrmCW& window)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isHidden() || w->objectName().isEmpty())
            continue;
        // TPanel is taken out of the labels, so panels are not measured here even where they carry
        // text.
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QPushButton*>(w) ||
            (qobject_cast<QLabel*>(w) && !qobject_cast<TPanel*>(w))) {
            EXPECT_LE(neededWidth(w), w->width()) << w->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
                // The height the text takes when wrapped at the label's present width; a longer
                // translation shows up as an extra line.
                const int h = label->heightForWidth(label->width());
                EXPECT_LE(h, label->height()) << w->objectName().toStdString();
            }
        }
    }
}

TEST_F(WindowTest, DesignedTextsFitTheirBoxes)
{
    expectTextsFit(*window);
}

// Covers four combinations. The language is set on the catalogue directly, without the radio
// buttons' click, so applyTexts has to be called by hand to bring the new texts onto the controls.
TEST_F(WindowTest, TextsFitTheirBoxesInBothLanguagesAndSpeedUnits)
{
    for (bool english : {false, true}) {
        window->texts.languageOffset = english ? TextCatalogue::kEnglish : TextCatalogue::kGerman;
        window->texts.englishUi = english;
        window->applyTexts([this](uint16_t n) { return window->LoadText(n); });
        // WpM comes first because the window starts in BpM and each language round ends in BpM, so
        // every setChecked() here is a real change of unit.
        for (QRadioButton* unit : {window->rbtWpm, window->rbtBpm}) {
            SCOPED_TRACE(std::string(english ? "English, " : "German, ") + unit->objectName().toStdString());
            unit->setChecked(true);
            window->loadingSettings = true;   // reload the unit captions in this language
            // Called by hand for both units, since setChecked() does not emit clicked. It follows
            // applyTexts so that the captions measured are the ones for the selected unit.
            window->rbtWpmClick();
            window->loadingSettings = false;
            expectTextsFit(*window);
        }
    }
}

TEST_F(WindowTest, VisibleControlsStayInsideTheirParents)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Bevels are left out because one reaches past its page by design: bvlBevel1 is 397 high,
        // while the notebook around the page is 392.
        if (w->isHidden() || w->objectName().isEmpty() || qobject_cast<TBevel*>(w))
            continue;
        QWidget* parent = w->parentWidget();
        // Controls directly on the window are not checked against it, nor are those in a container
        // without an object name.
        if (!parent || parent == window.get() || parent->objectName().isEmpty())
            continue;
        // Touching the edge is allowed. btnExit starts at x = 66 and is 63 wide, so its last
        // column is 128, the last one inside the 129 wide side panel.
        EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
            << w->objectName().toStdString() << " in " << parent->objectName().toStdString();
    }
}

TEST_F(WindowTest, TheReadAlongPanelAndTheListenCaptionsStayInsideTheirFrames)
{
    // The group box draws its frame line just above its contents.
    EXPECT_GE(window->pnlOutput->y(), window->gpbInfo->contentsRect().top());
    EXPECT_GE(window->ckbMitlesen->y(), window->gpbInfo->contentsRect().top());

    // A prosign's caption on a listen button is not cut; a single character
    // keeps the designed type.
    window->rbtLektBis->setChecked(true);
    // For each of these lessons at least one listen button must show a prosign, recognised by its
    // opening bracket. The assertion below makes sure of that, so the fit check does measure the
    // wide captions.
    for (int lesson : {1, 4, 5, 7}) {
        SCOPED_TRACE(lesson);
        window->spnLekt->setValue(lesson);
        const auto buttons = window->btnChr();
        ASSERT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->text().startsWith(u'['); }));
        expectTextsFit(*window);
    }
    // Lesson 7 is the last one set. Whatever the lessons before it did to the type, btnChr1 must
    // have the designed family and size now.
    EXPECT_EQ(window->btnChr1->font().family(), designFont(DesignFont::Fixedsys, 17).family());
    EXPECT_EQ(window->btnChr1->font().pixelSize(), designFont(DesignFont::Fixedsys, 17).pixelSize());
}

TEST_F(WindowTest, VisibleSiblingsDoNotOverlap)
{
    // Overlaps of the design itself: the listen buttons share their borders
    // and reach into the panel above them; a tall label ends on the box below.
    auto designed = [](const QString& a, const QString& b) {
        // Tests both orders, since which of two siblings comes first depends on the child list.
        // Matching by prefix lets "btnChr" stand for all the listen buttons.
        auto either = [&](const char* x, const char* y) {
            return (a.startsWith(QLatin1String(x)) && b.startsWith(QLatin1String(y))) ||
                   (a.startsWith(QLatin1String(y)) && b.startsWith(QLatin1String(x)));
        };
        return either("btnChr", "btnChr") || either("pnlGruppenLektArt", "btnChr") ||
               either("lblFilterSort", "ckbUmlaute");
    };
    // Only direct children of one parent are compared, as their geometries share one coordinate
    // system. Hidden ones are left out, or the twin speed spins would overlap by design; so are
    // separate windows, whose geometry is in screen coordinates.
    for (QWidget* parent : window->findChildren<QWidget*>()) {
        std::vector<QWidget*> kids;
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden() && !w->objectName().isEmpty() &&
                                                      !qobject_cast<TBevel*>(w) && !w->isWindow())
                kids.push_back(w);
        // j starts after i, so each pair is tested once. Rectangles that merely touch do not
        // intersect: btnHelp covers columns 4 to 65 and btnAbout begins at 66.
        for (size_t i = 0; i < kids.size(); ++i)
            for (size_t j = i + 1; j < kids.size(); ++j)
                EXPECT_TRUE(!kids[i]->geometry().intersects(kids[j]->geometry()) ||
                            designed(kids[i]->objectName(), kids[j]->objectName()))
                    << kids[i]->objectName().toStdString() << " / " << kids[j]->objectName().toStdString();
    }
}

// ---- frame -------------------------------------------------------------------------------

TEST_F(WindowTest, RestoredWindowFitsAroundThePanel)
{
    window->showNormal();
    // Lets the pending show and resize events run before the sizes are read.
    QApplication::processEvents();
    // One pixel wider than the panel, which is 632 x 425 and stays at the top left corner.
    EXPECT_EQ(window->size(), QSize(633, 425));
    EXPECT_EQ(window->pnlGesamt->pos(), QPoint(0, 0));
}

TEST_F(WindowTest, MaximisedWindowCentresThePanel)
{
    window->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMaximized());
    const QSize client = window->size();
    // Some platforms report the maximised state but keep the restored size; there is then no spare
    // room to centre in, so the test is skipped.
    if (client == QSize(633, 425))
        GTEST_SKIP() << "the platform does not maximise";
    // Integer division drops the odd half pixel: in a 1920 x 1080 client area the panel stands at
    // (644, 327), from 1288 / 2 and 655 / 2.
    EXPECT_EQ(window->pnlGesamt->pos(),
              QPoint((client.width() - 632) / 2, (client.height() - 425) / 2));
}

// The keys go to a spin edit, not to the buttons, so the counters show that they are passed on to
// Start and Stop. The edit keeps its value of 200 through Enter.
TEST_F(WindowTest, EnterClicksStartAndEscapeClicksStopWhenEnabled)
{
    int starts = 0;
    int stops = 0;
    QObject::connect(window->btnStart, &QPushButton::clicked, [&] { ++starts; });
    QObject::connect(window->btnFertig, &QPushButton::clicked, [&] { ++stops; });

    QTest::keyClick(window->spnBpm, Qt::Key_Return);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(window->spnBpm->text(), QStringLiteral("200"));
    QTest::keyClick(window->spnBpm, Qt::Key_Escape);
    EXPECT_EQ(stops, 0);   // Stop is disabled while no run is going

    // Enabled by hand, as no run is going. The same key now reaches the button, this time from
    // another spin edit.
    window->btnFertig->setEnabled(true);
    QTest::keyClick(window->spnTon, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
    // The editor takes Enter for itself.
    clickTab(2);
    // The count stays at 1 from the first Enter, so the key went to the text and not to Start.
    QTest::keyClick(window->memEdit, Qt::Key_Return);
    EXPECT_EQ(starts, 1);
}

// The strip ends flush with the edit: 49 + 15 = 64. Its parts are 11 + 6 + 11 = 28 high in 26
// rows, because the slider shares row 10 with the up button and row 15 with the down button.
TEST_F(WindowTest, SpeedSpinPlacesItsButtonStripAtTheRightEdge)
{
    // A 64 x 26 edit: strip 15 x 26 at x = 49; up 11 high, slider 6 high
    // from y = 10, down 11 high from y = 15.
    TSpinSliderButton* strip = window->spnBpm->button();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->geometry(), QRect(49, 0, 15, 26));
    EXPECT_EQ(strip->upButton()->geometry(), QRect(0, 0, 15, 11));
    EXPECT_EQ(strip->sliderButton()->geometry(), QRect(0, 10, 15, 6));
    EXPECT_EQ(strip->downButton()->geometry(), QRect(0, 15, 15, 11));
}
