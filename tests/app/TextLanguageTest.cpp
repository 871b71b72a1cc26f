/*
 * Runs the language switch on a small window of tagged widgets and compares the texts it leaves
 * with the catalogue. Window holds the widgets, and Host answers the switch's questions from them
 * and records its requests in order. The two sides call each other: ApplyLanguage asks the host to
 * select a language button, and if that button was not yet checked, the host runs
 * rbtEnglischClick, which applies the language again before the outer call goes on. The tests
 * therefore check both the final texts and the order of the calls.
 */
#include "app/TextCatalogue.h"

#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// Hands back the pointer it was given, with its own type, so that a widget can be created,
// numbered and stored in one member initialiser.
template <typename W>
W* tagged(W* widget, int tag)
{
    widget->setProperty("Tag", tag);
    return widget;
}

// A small window with one control of every kind the language switch knows,
// carrying the numbers the main window gives them, and with the captions
// they were designed with.
struct Window {
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // the widgets below take root as parent. As their parent it also deletes them, which is why
    // they are plain pointers.
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    QPushButton* btnStart = tagged(new QPushButton(u"Start"_s, root.get()), 100);
    QPushButton* btnHelp = tagged(new QPushButton(u"Hilfe"_s, root.get()), 130);
    QLabel* lblTon = tagged(new QLabel(u"Ton"_s, root.get()), 150);
    QLabel* lblWort = tagged(new QLabel(u"0"_s, root.get()), 1195);
    QLabel* pnlDateiName = tagged(new QLabel(u"text.txt"_s, root.get()), 1235);
    QCheckBox* ckbMitlesen = tagged(new QCheckBox(u"Mitlesen"_s, root.get()), 1410);
    QCheckBox* ckbHint = tagged(new QCheckBox(root.get()), 5121);
    QRadioButton* rbtEnglisch = tagged(new QRadioButton(u"English"_s, root.get()), 5185);
    QRadioButton* rbtDeutsch = tagged(new QRadioButton(u"Deutsch"_s, root.get()), 5190);
    // Declared before cmbBu and label2, which take it as their parent.
    QGroupBox* gpbSonderZ = tagged(new QGroupBox(u"Sonderzeichen"_s, root.get()), 3050);
    QComboBox* cmbBu = tagged(new QComboBox(gpbSonderZ), 1);            // Tag for another purpose
    QLabel* label2 = tagged(new QLabel(u"legend"_s, gpbSonderZ), 3060);   // nested deeper
    QPlainTextEdit* memKontrolle = tagged(new QPlainTextEdit(u"log text"_s, root.get()), 2040);
    QScrollBar* scrWort = tagged(new QScrollBar(Qt::Horizontal, root.get()), 1192);
    TSpinSliderEdit* spnTon = tagged(new TSpinSliderEdit(root.get()), 152);
    TSpinButtonFast* spfOszi = tagged(new TSpinButtonFast(root.get()), 4400);
    QLabel* untagged = new QLabel(u"(BpM)"_s, root.get());
    QTabBar* tabTabSet = tagged(new QTabBar(root.get()), 10);

    // The texts set here differ from what the switch would bring, so that a test can tell a
    // control that was left alone from one that was given new texts.
    Window()
    {
        for (const char16_t* page : {u"&Hauptseite", u"&Kontrolle", u"Edit&or", u"Zeichen&vorrat", u"&Geben", u"&Einstellungen"})
            tabTabSet->addTab(QString::fromUtf16(page));
        // Without this, setEditText has no effect and the combo box would have no text of its own
        // to keep.
        cmbBu->setEditable(true);
        cmbBu->setEditText(u"abc"_s);
        cmbBu->setToolTip(u"mine"_s);
        spnTon->setText(u"666"_s);
        spfOszi->setToolTip(u"fast"_s);
        untagged->setToolTip(u"keep"_s);
    }
};

// The main window's side as the language switch sees it, recording what it
// is asked to do.
struct Host : LanguageHost {
    // Keeps references, so the catalogue and the window must outlive the host; the tests declare
    // it after both.
    Host(TextCatalogue& t, Window& w) : texts(t), window(w) {}

    // The request is recorded before the button changes, so in the list it stands ahead of
    // whatever the nested switch records.
    void selectLanguageButton(bool english) override
    {
        calls.push_back(english ? "select English" : "select German");
        QRadioButton* button = english ? window.rbtEnglisch : window.rbtDeutsch;
        // This ends the recursion. The nested pass asks for the same button, finds it checked and
        // returns. The handler is called by hand because setChecked does not emit clicked.
        if (!button->isChecked()) {
            button->setChecked(true);
            rbtEnglischClick(texts, *this);
        }
    }
    // rbtEnglischClick is not told which language was chosen; the tests change this button's state
    // before the call and expect the catalogue to follow it.
    bool englishButtonSelected() const override { return window.rbtEnglisch->isChecked(); }
    void setHelpFile(const QString& file) override
    {
        calls.push_back("help " + file.toStdString());
        helpFile = file;
    }
    QList<QWidget*> languageWindows() const override { return {window.root.get()}; }
    void reloadSpeedUnitCaptions() override { calls.push_back("speed unit captions"); }
    void reloadReadAlongPanel() override { calls.push_back("read-along"); }
    void reloadLessonCaptions() override { calls.push_back("lesson"); }
    int runState() const override { return state; }
    QWidget* startButton() const override { return window.btnStart; }
    void selectSpeedUnit(bool wpm) override { calls.push_back(wpm ? "select WpM" : "select BpM"); }

    TextCatalogue& texts;
    Window& window;
    std::vector<std::string> calls;
    QString helpFile;
    // The start button's caption depends on it: 0 gives "&Start", 1 "Pau&se", 2 "Fort&setzen" or
    // "Continue". It must be set before the language is applied.
    int state = 0;
};

TEST(LanguageSwitch, EveryTaggedControlTakesItsTextsByKind)
{
    struct Language {
        uint16_t offset;
        bool english;
    };
    for (const Language lang : {Language{TextCatalogue::kGerman, false}, Language{TextCatalogue::kEnglish, true}}) {
        // Window, catalogue and host are new for each language, so no text left by the German pass
        // can make the English one succeed.
        Window w;
        TextCatalogue texts;
        texts.languageOffset = lang.offset;
        Host host(texts, w);
        ApplyLanguage(texts, host);
        const std::string in = lang.english ? "English" : "German";

        // The test sets just the offset; the flag has to be brought into line by the switch.
        EXPECT_EQ(texts.englishUi, lang.english);
        // captions and hints by number; the first tab shows the catalogue's
        // text, not the page name it was designed with
        EXPECT_EQ(w.btnStart->text(), texts.LoadText(100)) << in;
        // A hint has the number of its caption plus 20000: 100 has its hint at 20100, and in the
        // same way 10 leads to 20010, 1192 to 21192 and 2040 to 22040.
        EXPECT_EQ(w.btnStart->toolTip(), texts.LoadText(20100)) << in;
        EXPECT_EQ(w.lblTon->text(), lang.english ? u"Tone (H&z):" : u"Ton (H&z):");
        EXPECT_EQ(w.ckbMitlesen->text(), u"Te&xt");
        EXPECT_EQ(w.gpbSonderZ->title(), lang.english ? u" Prosigns " : u" Verkehrszeichen ");
        EXPECT_EQ(w.label2->text(), texts.LoadText(3060));
        EXPECT_EQ(w.tabTabSet->tabText(0), lang.english ? u"&Main" : u"&CW");
        EXPECT_EQ(w.tabTabSet->tabText(3), lang.english ? u"Character Set" : u"Zeichen&vorrat");
        EXPECT_EQ(w.tabTabSet->tabText(5), lang.english ? u"&Preferences" : u"&Einstellungen");
        EXPECT_EQ(w.tabTabSet->toolTip(), texts.LoadText(20010));
        EXPECT_TRUE(w.tabTabSet->toolTip().contains(u'\n'));   // a hint with a line break
        // numbers with hints but no caption text: the caption goes empty
        EXPECT_EQ(w.lblWort->text(), u"");
        EXPECT_EQ(w.pnlDateiName->text(), u"");
        EXPECT_EQ(w.ckbHint->text(), u"");
        EXPECT_EQ(w.ckbHint->toolTip(), lang.english ? u"Switch off bubble help" : u"Bubble-Help ausschalten");
        // a caption without hint text: no bubble
        EXPECT_EQ(w.btnHelp->text(), lang.english ? u"Help" : u"Hilfe");
        EXPECT_TRUE(w.btnHelp->toolTip().isEmpty());
        // hint only: the text the control holds stays
        EXPECT_EQ(w.memKontrolle->toPlainText(), u"log text");
        EXPECT_EQ(w.memKontrolle->toolTip(), texts.LoadText(22040));
        EXPECT_EQ(w.spnTon->text(), u"666");
        EXPECT_EQ(w.spnTon->toolTip(), lang.english ? u"Sound frequency (Hz)" : u"Tonfrequenz");
        EXPECT_EQ(w.scrWort->toolTip(), texts.LoadText(21192));
        // kinds that take no texts, and controls without a Tag
        EXPECT_EQ(w.cmbBu->currentText(), u"abc");
        EXPECT_EQ(w.cmbBu->toolTip(), u"mine");
        EXPECT_EQ(w.spfOszi->toolTip(), u"fast");
        EXPECT_EQ(w.untagged->text(), u"(BpM)");
        EXPECT_EQ(w.untagged->toolTip(), u"keep");
        // the help file follows the language
        EXPECT_EQ(host.helpFile, lang.english ? u"qrc:/help/en/index.html" : u"qrc:/help/de/index.html");
    }
}

TEST(LanguageSwitch, ClickingTheOtherLanguageSwitchesTextsAndSpeedUnit)
{
    Window w;
    TextCatalogue texts;
    Host host(texts, w);
    // Selects the German button by way of the host, so the click below starts from a settled
    // window. The calls of this pass are cleared before the click.
    ApplyLanguage(texts, host);   // German, as loaded
    ASSERT_TRUE(w.rbtDeutsch->isChecked());
    host.calls.clear();

    // The two radio buttons share a parent, so checking one unchecks the other. As no clicked
    // signal is emitted, the handler is called on the next line.
    w.rbtEnglisch->setChecked(true);   // the user's click
    rbtEnglischClick(texts, host);
    EXPECT_EQ(texts.languageOffset, TextCatalogue::kEnglish);
    EXPECT_TRUE(texts.englishUi);
    EXPECT_EQ(w.rbtEnglisch->text(), u"En&glish");
    EXPECT_EQ(w.rbtDeutsch->text(), u"De&utsch");
    // The button is already checked when the host is asked for it, so there is no nested pass and
    // each request appears once. The speed unit is chosen last, after the language has been
    // applied.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"select English", "help qrc:/help/en/index.html",
                                                    "speed unit captions", "read-along", "lesson", "select WpM"}));

    host.calls.clear();
    w.rbtDeutsch->setChecked(true);
    rbtEnglischClick(texts, host);
    EXPECT_EQ(texts.languageOffset, TextCatalogue::kGerman);
    EXPECT_FALSE(texts.englishUi);
    EXPECT_EQ(w.btnHelp->text(), u"Hilfe");
    EXPECT_EQ(host.calls.back(), "select BpM");
}

TEST(LanguageSwitch, AtStartUpSelectingTheLanguageButtonRunsTheSwitchOnceMore)
{
    // Neither button is selected yet; the loaded language selects one, whose
    // click handler applies the language from the start and chooses the
    // speed unit. The outer pass then finishes.
    Window w;
    TextCatalogue texts;
    texts.languageOffset = TextCatalogue::kEnglish;
    Host host(texts, w);
    ApplyLanguage(texts, host);
    // What a single pass of ApplyLanguage requests, in order.
    const std::vector<std::string> inner = {"select English", "help qrc:/help/en/index.html",
                                            "speed unit captions", "read-along", "lesson"};
    std::vector<std::string> expected = {"select English"};
    expected.insert(expected.end(), inner.begin(), inner.end());
    expected.push_back("select WpM");
    // The outer pass made its own "select English" before the nested one began, so that entry is
    // skipped here. In all there are 1 + 5 + 1 + 4 = 11 calls, with "select WpM" between the two
    // passes.
    expected.insert(expected.end(), inner.begin() + 1, inner.end());
    EXPECT_EQ(host.calls, expected);
    EXPECT_TRUE(w.rbtEnglisch->isChecked());
    EXPECT_FALSE(w.rbtDeutsch->isChecked());
}

TEST(LanguageSwitch, TheStartButtonKeepsTheCaptionOfTheRunState)
{
    struct Case {
        int state;
        const char16_t* german;
        const char16_t* english;
    };
    for (const Case c : {Case{0, u"&Start", u"&Start"}, Case{1, u"Pau&se", u"Pau&se"},
                         Case{2, u"Fort&setzen", u"Continue"}}) {
        Window w;
        TextCatalogue texts;
        Host host(texts, w);
        host.state = c.state;
        ApplyLanguage(texts, host);
        EXPECT_EQ(w.btnStart->text(), QStringView(c.german)) << c.state;
        // The run state stays as it is while the language changes, so the English caption must
        // again be that of the state: for 2, "Fort&setzen" becomes "Continue" and not "&Start".
        w.rbtEnglisch->setChecked(true);
        rbtEnglischClick(texts, host);
        EXPECT_EQ(w.btnStart->text(), QStringView(c.english)) << c.state;
        // the hint is that of the Start button in every state
        EXPECT_EQ(w.btnStart->toolTip(), u"Start/pause/continue practice");
    }
}

} // namespace
