// The main window as designed: every control with its place, size, range,
// designed value and text number. Places are pixels of a 96-ppi design,
// relative to the parent, used as Qt's device-independent pixels.

#include "app/TfrmCW.h"

#include "app/DesignFonts.h"
#include "app/KeyPicture.h"
#include "app/PanelWidgets.h"
#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderEdit.h"

#include <QButtonGroup>
#include <QGuiApplication>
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
#include <QStyleOption>
#include <QSvgRenderer>
#include <QPainter>
#include <QTabBar>

namespace {

// Bevel codes for the outer and inner edge that makePanel takes as plain numbers; bevel() turns
// them into the panel's own type.
constexpr int kNone = 0;
constexpr int kLowered = 1;
constexpr int kRaised = 2;

// A code other than kLowered or kRaised gives no bevel, so an unknown number does not fail.
BevelKind bevel(int kind)
{
    return kind == kLowered ? BevelKind::Lowered : kind == kRaised ? BevelKind::Raised : BevelKind::None;
}

/// The "highlight colour" of the design: the light face of a raised bevel.
QColor highlightColour(const QWidget* w)
{
    return w->palette().color(QPalette::Light);
}

// Draws the picture at the given logical size. At a pixel ratio of 2, a 16 by 16 picture gets a
// pixmap of 32 by 32 pixels but still takes up 16 by 16 in the layout.
QPixmap renderSvg(const QString& path, QSize size)
{
    // At the screen's pixel ratio, so that the picture stays sharp when scaled.
    const qreal ratio = qGuiApp->devicePixelRatio();
    QPixmap pixmap(size * ratio);
    // Set before the painter is opened: the painter then works in logical coordinates, and the
    // target rectangle can be given as the plain size.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it is cleared before drawing; the parts the picture
    // leaves free stay transparent.
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(path);
    QPainter p(&pixmap);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QPixmap solidPicture(QSize size, QColor colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Radio buttons form one group per parent, as designed. (Qt's own
// auto-exclusivity would also reach into nested group boxes and panels.)
QButtonGroup* radioGroupOf(QWidget* parent)
{
    // The group is made with the parent's first radio button and found again for the later ones.
    // The search is limited to direct children, because a group inside a nested panel would
    // otherwise be taken for the parent's own and join two separate choices.
    auto* group = parent->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QButtonGroup(parent);
        group->setExclusive(true);
    }
    return group;
}

// A plain child widget does not paint its own background by default, so setting the palette colour
// alone would show nothing; the auto fill makes it visible.
void fillBackground(QWidget* w, QColor colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

// ---- factories -------------------------------------------------------------------

QLabel* TfrmCW::makeLabel(QWidget* parent, const char* name, int x, int y, uint16_t tag,
                          const char* literal, int w, int h)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // By default Qt guesses from the content whether a text is rich text. Fixed to plain text,
    // characters such as < are shown as they stand.
    label->setTextFormat(Qt::PlainText);
    // A negative width asks for the width of the text. The choice is kept as a property on the
    // label, so it can still be looked up after the geometry has been set.
    const bool autoSize = w < 0;
    label->setProperty("autoSize", autoSize);
    // A text number takes precedence over the literal. With 0 the label gets no tag and shows the
    // literal, or stays empty if there is none, as lblLernZeichen does.
    if (tag != 0) {
        setTag(label, tag, TextKind::Caption);
        label->setText(LoadText(tag));
    } else if (literal) {
        label->setText(QString::fromUtf8(literal));
    }
    // Measured after the text is set, since it depends on it. Width and height are decided
    // separately: a label with a fixed width can still take its height from the text.
    QSize hint = label->sizeHint();
    label->setGeometry(x, y, autoSize ? hint.width() : w, h < 0 ? hint.height() : h);
    return label;
}

// Places a label by its right edge. It is made at x 0 with its natural width and then moved: with
// rightX 139 and a text 60 wide it starts at 79. The anchorRight property records that the right
// edge is the fixed one, which matters when a new text changes the width.
QLabel* TfrmCW::makeLabelRightAt(QWidget* parent, const char* name, int rightX, int y, uint16_t tag)
{
    QLabel* label = makeLabel(parent, name, 0, y, tag);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("anchorRight", true);
    label->move(rightX - label->width(), y);
    return label;
}

QPushButton* TfrmCW::makeButton(QWidget* parent, const char* name, int x, int y, int w, int h,
                                uint16_t tag, const char* literal)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // An auto-default button takes over the Return key while it has the focus. Switched off here,
    // Return stays with the one default button, btnStart.
    button->setAutoDefault(false);
    if (tag != 0) {
        setTag(button, tag, TextKind::Caption);
        button->setText(LoadText(tag));
    } else if (literal) {
        button->setText(QString::fromUtf8(literal));
    }
    button->setGeometry(x, y, w, h);
    return button;
}

// Note the order of the last two arguments: height comes before width, the reverse of makeCheck.
// The call for rbtLektBis with 17, 127 means 17 high and 127 wide.
QRadioButton* TfrmCW::makeRadio(QWidget* parent, const char* name, int x, int y, uint16_t tag,
                                const char* literal, int h, int w)
{
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(QString::fromLatin1(name));
    // Qt's own exclusivity is turned off because the group of the parent does that work. The
    // parent passed in therefore decides which buttons exclude each other; moving a button to
    // another parent changes the choice it belongs to.
    radio->setAutoExclusive(false);
    radioGroupOf(parent)->addButton(radio);
    radio->setProperty("autoSize", w < 0);
    if (tag != 0) {
        setTag(radio, tag, TextKind::Caption);
        radio->setText(LoadText(tag));
    } else if (literal) {
        radio->setText(QString::fromUtf8(literal));
    }
    // The width is taken last, once the caption is in place, because autoWidth has to measure the
    // final text.
    radio->setGeometry(x, y, w < 0 ? autoWidth(radio) : w, h);
    return radio;
}

// With tag 0 the box has no caption at all; the preferences page uses that for boxes whose text
// stands in a separate label. A negative width fits the box to its caption.
QCheckBox* TfrmCW::makeCheck(QWidget* parent, const char* name, int x, int y, uint16_t tag, int w, int h)
{
    auto* check = new QCheckBox(parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setProperty("autoSize", w < 0);
    if (tag != 0) {
        setTag(check, tag, TextKind::Caption);
        check->setText(LoadText(tag));
    }
    check->setGeometry(x, y, w < 0 ? autoWidth(check) : w, h);
    return check;
}

QGroupBox* TfrmCW::makeGroup(QWidget* parent, const char* name, int x, int y, int w, int h, uint16_t tag)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (tag != 0) {
        setTag(box, tag, TextKind::Caption);
        box->setTitle(LoadText(tag));
    }
    box->setGeometry(x, y, w, h);
    return box;
}

TPanel* TfrmCW::makePanel(QWidget* parent, const char* name, int x, int y, int w, int h,
                          int outer, int inner, uint16_t tag)
{
    auto* panel = new TPanel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setBevels(bevel(outer), bevel(inner));
    // Only the tag is recorded; unlike the label and button factories this one sets no text
    // itself. With tag 0 the panel stays without a text number.
    if (tag != 0)
        setTag(panel, tag, TextKind::Caption);
    panel->setGeometry(x, y, w, h);
    return panel;
}

// The design values stand in the order minimum, maximum, increment, value, length, slider speed.
// For spnTon, {30, 6600, 5, 666, 4, -2} means 30 to 6600 in steps of 5, starting at 666, with up
// to 4 characters.
TSpinSliderEdit* TfrmCW::makeSpin(QWidget* parent, const char* name, int x, int y, int w, int h,
                                  uint16_t tag, SpinDesign d)
{
    auto* spin = new TSpinSliderEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setTimerService(&timers_);
    // The limits go in before the value, so the designed value is set when its own range already
    // holds and not against the range of a fresh control.
    spin->setMinValue(d.minValue);
    spin->setMaxValue(d.maxValue);
    spin->setIncrement(d.increment);
    spin->setSliderSpeed(d.sliderSpeed);
    spin->setMaxLength(d.maxLength);
    spin->setValue(d.value);
    // The number is stored twice: once with the window's text handling as a hint, and once in the
    // control itself. It is no caption, so the figure in the spin is not replaced by a text.
    if (tag != 0) {
        setTag(spin, tag, TextKind::HintOnly);
        spin->setTag(tag);
    }
    spin->setGeometry(x, y, w, h);
    return spin;
}

// ---- the frame ---------------------------------------------------------------------

void TfrmCW::createFrame()
{
    // The outer panel carries two columns with a margin of 4: the notebook runs from 4 to 499, the
    // control column from 499 to 628, and 632 closes the frame. A change of one width has to be
    // carried through to the others.
    pnlGesamt = makePanel(this, "pnlGesamt", 0, 0, 632, 425, kLowered, kNone);
    pnlGesamt->setBorderWidth(3);
    pnlGesamt->setFillColor(highlightColour(this));

    pnlBedienContainer = makePanel(pnlGesamt, "pnlBedienContainer", 499, 4, 129, 417, kNone, kNone);
    pnlBedienContainer->setFillColor(highlightColour(this));

    pnlNotebookContainer = makePanel(pnlGesamt, "pnlNotebookContainer", 4, 4, 495, 417, kNone, kLowered);
    pnlNotebookContainer->setFillColor(palette().color(QPalette::Window));

    nbkNotebook = new QStackedWidget(pnlNotebookContainer);
    nbkNotebook->setObjectName(QStringLiteral("nbkNotebook"));
    // Page area and tab bar share the panel inside its 2 pixel edge: the pages take 2 to 394 in
    // height and the tabs 394 to 415, with 2 left of 417.
    nbkNotebook->setGeometry(2, 2, 491, 392);
    // Pages and tabs are filled from the same list in the same order, so the index of a tab is
    // also the index of its page. The ampersand marks the shortcut key and is removed for the
    // object name, while the pageName property keeps it.
    for (const char* pageName : kPageNames) {
        auto* page = new QWidget;
        QString name = QString::fromUtf8(pageName).remove(u'&');
        page->setObjectName(QStringLiteral("page") + name);
        page->setProperty("pageName", QString::fromUtf8(pageName));
        nbkNotebook->addWidget(page);
    }

    tabTabSet = new QTabBar(pnlNotebookContainer);
    tabTabSet->setObjectName(QStringLiteral("tabTabSet"));
    // The tabs hang below the pages, so their rounded side points down.
    tabTabSet->setShape(QTabBar::RoundedSouth);
    tabTabSet->setDrawBase(false);
    // The tabs keep their natural width instead of being stretched over the strip, and there are
    // no scroll buttons: the captions together have to fit in 491 pixels.
    tabTabSet->setExpanding(false);
    tabTabSet->setUsesScrollButtons(false);
    tabTabSet->setFont(designFont(DesignFont::System, 11, true));
    for (const char* pageName : kPageNames)
        tabTabSet->addTab(QString::fromUtf8(pageName));
    setTag(tabTabSet, 10, TextKind::TabStrip);
    tabTabSet->setGeometry(2, 394, 491, 21);

    // The hidden source of the key picture lies on the window itself.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    // createControlColumn copies this picture into Image1, so the frame has to be created before
    // the control column.
    Image2->setPixmap(QPixmap::fromImage(loadKeyPictureSource(qGuiApp->devicePixelRatio())));
    Image2->setGeometry(5, 16, 120, 126);
    Image2->hide();
}

// Builds the right-hand column from top to bottom into the container made by createFrame: tone,
// speed, speed variation, key picture, run buttons.
void TfrmCW::createControlColumn()
{
    QWidget* c = pnlBedienContainer;
    btnHelp = makeButton(c, "btnHelp", 4, 0, 62, 26, 130);
    btnAbout = makeButton(c, "btnAbout", 66, 0, 63, 26, 140);

    spnTon = makeSpin(c, "spnTon", 34, 51, 64, 26, 152, {30, 6600, 5, 666, 4, -2});
    lblTon = makeLabel(c, "lblTon", 6, 32, 150);
    // A buddy must exist before it can be linked, hence the spin is made first and its label after
    // it.
    lblTon->setBuddy(spnTon);
    bvlTempo1 = new TBevel(TBevel::Edge::Bottom, c);
    bvlTempo1->setObjectName(QStringLiteral("bvlTempo1"));
    // The line is wider than the space left in the column, 3 + 155 against 129; Qt clips a child
    // at its parent's edge, so it simply runs to the border.
    bvlTempo1->setGeometry(3, 88, 155, 3);

    // Two spins for one speed at the same place, in BpM and in WpM. At 5 BpM to 1 WpM, the WpM
    // range of 2 to 120 corresponds to 10 to 600 BpM, less than the BpM spin's 1500.
    spnBpm = makeSpin(c, "spnBpm", 34, 114, 64, 26, 162, {10, 1500, 1, 200, 4, -2});
    spnWPM = makeSpin(c, "spnWPM", 34, 114, 64, 26, 162, {2, 120, 1, 6, 3, -5});
    // The window starts in BpM. The designed 6 of the hidden spin is not a conversion of 200:
    // rbtWpmClick writes the proper value before it shows the spin.
    spnWPM->hide();
    lblBpm = makeLabel(c, "lblBpm", 7, 95, 160);
    lblBpm->setBuddy(spnBpm);
    // Wider than designed, to the left: "(Wpm)" in the bold font needs 42 px.
    lblBpmWpm = makeLabel(c, "lblBpmWpm", 83, 95, 0, "(BpM)", 44, 16);
    lblBpmWpm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ckbDeltaTempo = makeCheck(c, "ckbDeltaTempo", 5, 144, 170, 115, 16);
    // The partial state is a setting of its own here: spnBpmChange treats it like the checked
    // state during a run, while ckbDeltaTempoClick treats it like the unchecked one.
    ckbDeltaTempo->setTristate(true);
    ckbDeltaTempo->setCheckState(Qt::Unchecked);
    // Here the ranges of both units match exactly: 10 to 600 BpM is 2 to 120 WpM. As with the
    // speed above, the WpM spin lies on the same place and starts hidden.
    spnDeltaBpm = makeSpin(c, "spnDeltaBpm", 34, 163, 64, 26, 172, {10, 600, 1, 200, 4, -2});
    spnDeltaWpM = makeSpin(c, "spnDeltaWpM", 34, 163, 64, 26, 172, {2, 120, 1, 6, 4, -5});
    spnDeltaWpM->hide();

    spnDeltaSek = makeSpin(c, "spnDeltaSek", 34, 213, 64, 26, 182, {10, 1800, 1, 60, 4, -2});
    lblSekunden = makeLabel(c, "lblSekunden", 5, 194, 180);
    lblSekunden->setBuddy(spnDeltaSek);
    bvlTempo2 = new TBevel(TBevel::Edge::Bottom, c);
    bvlTempo2->setObjectName(QStringLiteral("bvlTempo2"));
    bvlTempo2->setGeometry(3, 248, 155, 3);

    Panel1 = makePanel(c, "Panel1", 4, 259, 125, 95, kLowered, kRaised);
    Image1 = new TKeyPicture(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(2, 2, 120, 90);
    // Takes its image from the hidden Image2, which must have its pixmap by now.
    Image1->setSource(Image2->pixmap().toImage());

    // The start button spans the column's 125 pixels and the two below it share the same width: 62
    // from x 4 and 63 from x 66.
    btnStart = makeButton(c, "btnStart", 4, 362, 125, 26, 100);
    btnStart->setDefault(true);
    btnFertig = makeButton(c, "btnFertig", 4, 388, 62, 26, 110);
    // Disabled at first: when the window opens there is no run that could be finished.
    btnFertig->setEnabled(false);
    btnExit = makeButton(c, "btnExit", 66, 388, 63, 26, 120);
}

// ---- page 0 "Hauptseite" ----------------------------------------------------------

void TfrmCW::createPageMain(QWidget* page)
{
    // One font for the parts of this page that show characters: the character buttons, the file
    // name and the read-along output.
    const QFont fixedsys = designFont(DesignFont::Fixedsys, 17);

    gpbLevel = makeGroup(page, "gpbLevel", 4, 6, 259, 107, 1010);
    // A panel without edges that serves as the parent of the three radio buttons, and so holds
    // them together as one choice.
    pnlGruppenLektArt = makePanel(gpbLevel, "pnlGruppenLektArt", 2, 16, 255, 64, kNone, kNone);
    {
        QWidget* p = pnlGruppenLektArt;
        rbtAlle = makeRadio(p, "rbtAlle", 8, 3, 1020);
        rbtAlle->setChecked(true);
        lblE = makeLabel(p, "lblE", 135, 3, 1015);
        lblE->hide();
        // The fixed width keeps a long caption from running under the spin: from 8 the button
        // reaches to 135, and the spin begins at 136. Automatic width would follow the text in
        // either language.
        rbtLektBis = makeRadio(p, "rbtLektBis", 8, 23, 1030, nullptr, 17, 127);
        spnLekt = makeSpin(p, "spnLekt", 136, 27, 43, 26, 1045, {1, 20, 1, 1, 2, -20});
        Label16 = makeLabel(p, "Label16", 184, 33, 1050, nullptr, 65, 16);
        Label16->setAlignment(Qt::AlignCenter);
        rbtLektNeu = makeRadio(p, "rbtLektNeu", 8, 43, 1040, nullptr, 17, 127);
    }
    imgLautsprecher = new QLabel(gpbLevel);
    imgLautsprecher->setObjectName(QStringLiteral("imgLautsprecher"));
    imgLautsprecher->setPixmap(renderSvg(QStringLiteral(":/images/loudspeaker.svg"), QSize(16, 16)));
    imgLautsprecher->setGeometry(5, 82, 16, 16);
    // A disabled label draws its picture greyed, so the loudspeaker starts out dim.
    imgLautsprecher->setEnabled(false);
    lblChr = makeLabel(gpbLevel, "lblChr", 25, 82, 1490);
    const std::array<const char*, 5> chrNames{"btnChr1", "btnChr2", "btnChr3", "btnChr4", "btnChr5"};
    const std::array<int, 5> chrX{137, 160, 183, 206, 229};
    std::array<QPushButton*, 5> chr{};
    // The buttons share one text number and differ in name and place. They stand 23 pixels apart
    // at a width of 24, so neighbouring edges overlap by one pixel and the row looks closed.
    for (size_t i = 0; i < chr.size(); ++i) {
        chr[i] = makeButton(gpbLevel, chrNames[i], chrX[i], 77, 24, 26, 1495);
        chr[i]->setFont(fixedsys);
    }
    // The array serves the loop only; the rest of the class reaches the buttons through these
    // named members.
    btnChr1 = chr[0];
    btnChr2 = chr[1];
    btnChr3 = chr[2];
    btnChr4 = chr[3];
    btnChr5 = chr[4];

    gpbBetriebsart = makeGroup(page, "gpbBetriebsart", 4, 114, 259, 274, 1100);
    {
        QWidget* g = gpbBetriebsart;
        // The buttons placed directly on this group box, from rbtGruppen to rbtDatei, form the
        // main choice. Those inside Panel2 and pnlKlartext have other parents and keep their own
        // selection when the main choice changes.
        rbtGruppen = makeRadio(g, "rbtGruppen", 8, 18, 1110);
        rbtGruppen->setChecked(true);
        Panel2 = makePanel(g, "Panel2", 24, 36, 228, 71, kLowered, kNone);
        // The four buttons on this panel are a single choice, although they stand in two rows: one
        // of them is checked at a time.
        rbtMenge1 = makeRadio(Panel2, "rbtMenge1", 4, 3, 1120);
        rbtMenge1->setChecked(true);
        rbtMenge2 = makeRadio(Panel2, "rbtMenge2", 120, 3, 1130);
        rbtGetrennt = makeRadio(Panel2, "rbtGetrennt", 4, 22, 1140);
        rbtGemischt = makeRadio(Panel2, "rbtGemischt", 120, 22, 1150);
        spnAnteil = makeSpin(Panel2, "spnAnteil", 136, 40, 48, 26, 1162, {0, 100, 1, 20, 3, -10});
        lblAnteil = makeLabel(Panel2, "lblAnteil", 20, 42, 1160);
        lblAnteil->setBuddy(spnAnteil);
        lblProz = makeLabel(Panel2, "lblProz", 191, 42, 0, "&%");
        lblProz->setBuddy(spnAnteil);
        // In a QLabel the ampersand counts as a shortcut mark only once a buddy is set. The size
        // measured in makeLabel came before that, so the label is fitted again here.
        lblProz->setText(QStringLiteral("&%"));
        lblProz->adjustSize();

        rbtGrpEinfach = makeRadio(g, "rbtGrpEinfach", 8, 109, 1170);
        rbtPseudorufzeichen = makeRadio(g, "rbtPseudorufzeichen", 8, 130, 1180);
        rbtKlartext = makeRadio(g, "rbtKlartext", 8, 152, 1190);
        lblWortNummer = makeLabel(g, "lblWortNummer", 223, 152, 0, "0");
        scrWort = new QScrollBar(Qt::Horizontal, g);
        scrWort->setObjectName(QStringLiteral("scrWort"));
        // With a range from 0 to 0 the bar cannot be moved; it becomes usable when a real range is
        // set. A click beside the handle then moves it by 50.
        scrWort->setRange(0, 0);
        scrWort->setPageStep(50);
        setTag(scrWort, 1192, TextKind::HintOnly);
        scrWort->setGeometry(24, 169, 196, 17);
        // The word count has a hint but no caption: the language switch
        // leaves its number.
        lblWort = makeLabel(g, "lblWort", 223, 170, 0, "0");
        setTag(lblWort, 1195, TextKind::HintOnly);
        // An edgeless panel of its own keeps these two buttons apart from the main choice:
        // checking rbtZufallsKlartext does not uncheck rbtKlartext.
        pnlKlartext = makePanel(g, "pnlKlartext", 26, 188, 207, 17, kNone, kNone);
        rbtNormal = makeRadio(pnlKlartext, "rbtNormal", 0, 0, 1200);
        rbtNormal->setChecked(true);
        rbtZufallsKlartext = makeRadio(pnlKlartext, "rbtZufallsKlartext", 74, 0, 1210);
        ckbFilter = makeCheck(pnlKlartext, "ckbFilter", 152, 0, 1220);
        // The widths in this row meet exactly: the button ends at 62 where the file name panel
        // begins, the panel ends at 190, and the open button follows at 193.
        rbtDatei = makeRadio(g, "rbtDatei", 8, 211, 1230, nullptr, 17, 54);
        pnlDateiName = makePanel(g, "pnlDateiName", 62, 209, 128, 22, kLowered, kNone, 1235);
        pnlDateiName->setFont(fixedsys);
        btnOpen = makeButton(g, "btnOpen", 193, 207, 60, 26, 1240);
        bvlBetriebsart = new TBevel(TBevel::Edge::Top, g);
        bvlBetriebsart->setObjectName(QStringLiteral("bvlBetriebsart"));
        bvlBetriebsart->setGeometry(1, 234, 256, 2);
        // Steps of 15 from a minimum of 1, with 60 as the designed number. Like the percentage
        // above, the spin is made before the label that points to it.
        spnGruppenZahl = makeSpin(g, "spnGruppenZahl", 194, 241, 58, 26, 1302, {1, 3600, 15, 60, 5, -5});
        lblGruppen = makeLabel(g, "lblGruppen", 8, 245, 1300);
        lblGruppen->setBuddy(spnGruppenZahl);
    }

    gpbInfo = makeGroup(page, "gpbInfo", 268, 6, 218, 154, 1400);
    {
        QWidget* g = gpbInfo;
        // The style draws a group box's frame below its title, not through
        // it: the read-along panel (and its check box beside it) keeps clear
        // of the frame's top line.
        QStyleOptionGroupBox frame;
        // The style is asked where it would put the title, because this differs between platforms.
        // Only the bottom edge of the title is used, so its wording does not matter here.
        frame.initFrom(g);
        frame.text = QStringLiteral(" Info ");
        frame.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        frame.lineWidth = 1;
        // The line is drawn two pixels under the title.
        const int frameLine =
            g->style()->subControlRect(QStyle::CC_GroupBox, &frame, QStyle::SC_GroupBoxLabel, g).bottom() + 2;
        // With a title ending at 17, the line lies at 19 and the panel starts at 21. With one
        // ending at 10 the sum would be 14, and the designed 15 applies. The panel is 22 high and
        // the first counter row starts at 47, so there is room up to a start of 25.
        const int outputY = std::max(15, frameLine + 2);
        ckbMitlesen = makeCheck(g, "ckbMitlesen", 8, outputY + 3, 1410, 64, 16);
        // Three states, with the partial one as the designed setting. The state is set after
        // tristate has been switched on.
        ckbMitlesen->setTristate(true);
        ckbMitlesen->setCheckState(Qt::PartiallyChecked);
        pnlOutput = makePanel(g, "pnlOutput", 81, outputY, 131, 22, kLowered, kNone, 1415);
        pnlOutput->setFillColor(highlightColour(this));
        pnlOutput->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pnlOutput->setFont(fixedsys);
        // One list of heights for captions and values, so that a figure and its caption stay on
        // the same line when a row is moved.
        const std::array<int, 5> rows{47, 65, 83, 100, 118};
        lblZeichenCpt = makeLabel(g, "lblZeichenCpt", 82, rows[0], 1420);
        lblGruppenCpt = makeLabel(g, "lblGruppenCpt", 82, rows[1], 1430);
        lblBpmZeitCpt = makeLabel(g, "lblBpmZeitCpt", 82, rows[2], 1440);
        lblBpmSollCpt = makeLabel(g, "lblBpmSollCpt", 82, rows[3], 1450);
        lblBpmIstCpt = makeLabel(g, "lblBpmIstCpt", 82, rows[4], 1460);
        const std::array<const char*, 5> valueNames{"lblZeichenZahl", "lblGruppenZahl", "lblZeit",
                                                    "lblBpmSoll", "lblBpmIst"};
        std::array<QLabel*, 5> values{};
        // The values have a fixed width and are aligned right, from 17 to 65: a growing number
        // extends to the left and keeps clear of the captions at 82. The order of the names must
        // match the assignments below.
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = makeLabel(g, valueNames[i], 17, rows[i], 0, "0", 48, 16);
            values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        lblZeichenZahl = values[0];
        lblGruppenZahl = values[1];
        lblZeit = values[2];
        lblBpmSoll = values[3];
        lblBpmIst = values[4];
        // Matches the designed value of spnBpm, so the label is right before the first change of
        // speed.
        lblBpmSoll->setText(QStringLiteral("200"));
        // Covers the counter rows, from 35 to 143. It is made last because Qt stacks later
        // children above earlier ones; made earlier, it would lie behind the counters.
        lblLernZeichen = makeLabel(g, "lblLernZeichen", 2, 35, 0, nullptr, 214, 108);
        lblLernZeichen->setAlignment(Qt::AlignCenter);
        lblLernZeichen->setFont(designFont(DesignFont::TimesNewRoman, 96, true));
        // Shown in front of the counters it covers, which must not show
        // through the large character.
        lblLernZeichen->setAutoFillBackground(true);
        lblLernZeichen->hide();
    }

    gpbRhythmus = makeGroup(page, "gpbRhythmus", 268, 166, 218, 222, 1600);
    {
        // The labels stand right-aligned against their spins.
        QWidget* g = gpbRhythmus;
        // Shared right edge of the labels, 4 pixels before the spins at 143. Each label sits 5
        // pixels lower than its spin, so that the text lines up with the figure.
        constexpr int labelRight = 139;
        spnRatio = makeSpin(g, "spnRatio", 143, 21, 65, 26, 1612, {10, 90, 1, 50, 2, -5});
        lblRatio = makeLabelRightAt(g, "lblRatio", labelRight, 26, 1610);
        lblRatio->setBuddy(spnRatio);
        spnStrLg = makeSpin(g, "spnStrLg", 143, 52, 65, 26, 1622, {150, 900, 10, 300, 3, -5});
        lblStr = makeLabelRightAt(g, "lblStr", labelRight, 57, 1620);
        lblStr->setBuddy(spnStrLg);
        spnZA = makeSpin(g, "spnZA", 143, 83, 65, 26, 1632, {150, 4000, 10, 300, 4, -5});
        lblZA = makeLabelRightAt(g, "lblZA", labelRight, 88, 1630);
        lblZA->setBuddy(spnZA);
        // The widest range on this page, 300 to 30000, so its length is 5 where the ratio, with at
        // most 90, needs 2. The spins follow each other at a distance of 31.
        spnWA = makeSpin(g, "spnWA", 143, 114, 65, 26, 1642, {300, 30000, 10, 700, 5, -5});
        lblWA = makeLabelRightAt(g, "lblWA", labelRight, 119, 1640);
        lblWA->setBuddy(spnWA);
        ckbLerngerecht = makeCheck(g, "ckbLerngerecht", 27, 181, 1650);
        // Ticked by design. From then on RecomputeTiming may overwrite the two spacing spins made
        // above with computed values.
        ckbLerngerecht->setChecked(true);
        btnResetRhythm = makeButton(g, "btnResetRhythm", 143, 176, 65, 26, 1660);
        // Adds its controls to this same group box, so both methods share the box's space.
        createBandControls(g);
    }
}

// ---- page 1 "Kontrolle" -------------------------------------------------------------

void TfrmCW::createPageCheck(QWidget* page)
{
    memKontrolle = new QPlainTextEdit(page);
    memKontrolle->setObjectName(QStringLiteral("memKontrolle"));
    memKontrolle->setFont(designFont(DesignFont::Fixedsys, 17));
    memKontrolle->setReadOnly(true);
    // A scroll bar that is permanently visible keeps the text width constant, so lines do not wrap
    // anew when the text grows beyond the window.
    memKontrolle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memKontrolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hint only: the content is the user's text and must not be replaced by a caption when the
    // language changes.
    setTag(memKontrolle, 2040, TextKind::HintOnly);
    memKontrolle->setGeometry(9, 13, 399, 373);

    btnKontrSpeich = makeButton(page, "btnKontrSpeich", 409, 11, 82, 26, 2010);
    // Starts disabled while the text is still empty.
    btnKontrSpeich->setEnabled(false);
    btnKontrDruck = makeButton(page, "btnKontrDruck", 409, 39, 82, 26, 2020);
    btnAktual = makeButton(page, "btnAktual", 409, 344, 82, 26, 2030);
    btnCopy = makeButton(page, "btnCopy", 409, 80, 82, 26, 2110);
    createCopyPanel(page);
}

// ---- page 2 "Editor" ----------------------------------------------------------------

void TfrmCW::createPageEditor(QWidget* page)
{
    // Same place and size as the text on the check page, but editable. It gets no tag, so a change
    // of language does not touch it.
    memEdit = new QPlainTextEdit(page);
    memEdit->setObjectName(QStringLiteral("memEdit"));
    memEdit->setFont(designFont(DesignFont::Fixedsys, 17));
    memEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memEdit->setGeometry(9, 13, 399, 373);

    btnEdiLaden = makeButton(page, "btnEdiLaden", 409, 11, 82, 26, 2510);
    btnEdiLoesch = makeButton(page, "btnEdiLoesch", 409, 40, 82, 26, 2520);
    btnEdiAnpass = makeButton(page, "btnEdiAnpass", 409, 69, 82, 26, 2530);
    // This button and those for saving, printing and cancelling start disabled; loading and
    // deleting are available from the beginning.
    btnEdiAnpass->setEnabled(false);
    btnEdiSpeich = makeButton(page, "btnEdiSpeich", 409, 131, 82, 26, 2540);
    btnEdiSpeich->setEnabled(false);
    btnEdiDruck = makeButton(page, "btnEdiDruck", 409, 160, 82, 26, 2550);
    btnEdiDruck->setEnabled(false);
    btnEdiAbbruch = makeButton(page, "btnEdiAbbruch", 409, 189, 82, 26, 2560);
    btnEdiAbbruch->setEnabled(false);

    // The panel makes its two radio buttons a choice separate from the similar pair on the main
    // page. Captions come from the same text numbers, 1200 to 1220, so a changed text shows in
    // both places.
    pnlEdiMode = makePanel(page, "pnlEdiMode", 410, 253, 80, 54, kRaised, kNone);
    rbtEdiNormal = makeRadio(pnlEdiMode, "rbtEdiNormal", 3, 2, 1200, nullptr, 16);
    rbtEdiNormal->setChecked(true);
    rbtEdiZufall = makeRadio(pnlEdiMode, "rbtEdiZufall", 3, 18, 1210, nullptr, 16);
    ckbEdiFilter = makeCheck(pnlEdiMode, "ckbEdiFilter", 3, 34, 1220, -1, 16);

    // A fixed text without a number, the same in both languages. It is made hidden and gets its
    // size now, while it is not yet seen.
    lblQRX = makeLabel(page, "lblQRX", 409, 334, 0, "QRX ...");
    lblQRX->hide();
    lblZlZahl = makeLabel(page, "lblZlZahl", 409, 371, 0, "0");
    lblZlZl = makeLabel(page, "lblZlZl", 448, 371, 2600);
}

// ---- page 3 "Zeichenvorrat" -----------------------------------------------------------

void TfrmCW::createPageCharacterSet(QWidget* page)
{
    // One row per character set: the group box with its position and text number, and the combo
    // box with its tag and designed content. Adding a row also means extending the array sizes and
    // the members assigned after the loop.
    struct SetField {
        const char* box;
        int y, h;
        uint16_t number;
        const char* combo;
        uint16_t comboTag;
        const char* text;
    };
    const std::array<SetField, 5> fields{{
        {"gpbZVBu", 8, 44, 3010, "cmbBu", 1, ""},
        {"gpbUml", 55, 44, 3020, "cmbUml", 2, "äöü"},
        {"gpbZi", 103, 44, 3030, "cmbZi", 3, "0123456789"},
        {"gpbSatzZ", 150, 44, 3040, "cmbSatzZ", 4, ".,?/="},
        {"gpbSonderZ", 197, 68, 3050, "cmbSonderZ", 5, "~"},
    }};
    std::array<QGroupBox*, 5> boxes{};
    std::array<QComboBox*, 5> combos{};
    for (size_t i = 0; i < fields.size(); ++i) {
        const SetField& f = fields[i];
        boxes[i] = makeGroup(page, f.box, 6, f.y, 483, f.h, f.number);
        auto* combo = new QComboBox(boxes[i]);
        combo->setObjectName(QString::fromLatin1(f.combo));
        combo->setEditable(true);
        // A set is typed as it is meant: no completion from the drop-down
        // list, which would turn a shortened set back into the long one.
        combo->setCompleter(nullptr);
        // Pressing Return in the edit line leaves the drop-down list as it is; Qt would otherwise
        // add the typed set to it.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEditText(QString::fromUtf8(f.text));
        // The numbers 1 to 5 are tags without a text: kind None means neither caption nor hint is
        // attached to them.
        setTag(combo, f.comboTag, TextKind::None);
        combo->setGeometry(3, 16, 476, 24);
        combos[i] = combo;
    }
    // The positions follow the rows of the table above. A row moved there without changing these
    // lines would connect the members to the wrong boxes.
    gpbZVBu = boxes[0];
    gpbUml = boxes[1];
    gpbZi = boxes[2];
    gpbSatzZ = boxes[3];
    gpbSonderZ = boxes[4];
    cmbBu = combos[0];
    cmbUml = combos[1];
    cmbZi = combos[2];
    cmbSatzZ = combos[3];
    cmbSonderZ = combos[4];
    // Stands under the combo box, which ends at 40; this is why the last group box is 68 high and
    // the others 44.
    Label2 = makeLabel(gpbSonderZ, "Label2", 12, 45, 3060, nullptr, 419, 16);

    // Fills one group box with five check boxes. Both sets use the same places and text numbers,
    // so they look alike and differ in names and in what is ticked. The names must come in the
    // order of the numbers, which the members below rely on.
    auto setBoxes = [this](QGroupBox* box, const std::array<const char*, 5>& names) {
        const std::array<int, 5> ys{20, 38, 57, 75, 93};
        const std::array<uint16_t, 5> numbers{3110, 3120, 3130, 3140, 3150};
        std::array<QCheckBox*, 5> r{};
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = makeCheck(box, names[i], 11, ys[i], numbers[i]);
        return r;
    };
    gpmZV1 = makeGroup(page, "gpmZV1", 6, 270, 155, 114, 3100);
    auto set1 = setBoxes(gpmZV1, {"ckbBu1", "ckbUml1", "ckbZi1", "ckbSatzZ1", "ckbSonder1"});
    ckbBu1 = set1[0];
    ckbUml1 = set1[1];
    ckbZi1 = set1[2];
    ckbSatzZ1 = set1[3];
    ckbSonder1 = set1[4];
    // By design the first set has one box ticked and the second set two others, so the two sets do
    // not overlap at the start.
    ckbBu1->setChecked(true);
    gpbZV2 = makeGroup(page, "gpbZV2", 171, 270, 155, 114, 3200);
    auto set2 = setBoxes(gpbZV2, {"ckbBu2", "ckbUml2", "ckbZi2", "ckbSatzZ2", "ckbSonder2"});
    ckbBu2 = set2[0];
    ckbUml2 = set2[1];
    ckbZi2 = set2[2];
    ckbSatzZ2 = set2[3];
    ckbSonder2 = set2[4];
    ckbZi2->setChecked(true);
    ckbSatzZ2->setChecked(true);
    btnVorgabe = makeButton(page, "btnVorgabe", 336, 277, 152, 26, 3300);
}

// ---- page 4 "Geben" ---------------------------------------------------------------------

void TfrmCW::createPageSend(QWidget* page)
{
    // Oscillogram with its switches, zoom and scale.
    ckbOszi = makeCheck(page, "ckbOszi", 6, 7, 4010);
    ckbOszi->setChecked(true);
    ckbSkala = makeCheck(page, "ckbSkala", 160, 7, 4110);
    ckbSkala->setChecked(true);
    spfOszi = new TSpinButtonFast(page);
    spfOszi->setObjectName(QStringLiteral("spfOszi"));
    spfOszi->setTimerService(&timers_);
    spfOszi->setTabStop(true);
    spfOszi->setGeometry(410, 3, 74, 26);

    // The drawing area fills the panel inside a 2 pixel edge: 478 - 4 = 474 wide and 18 - 4 = 14
    // high. Resize both together.
    pnlOszi = makePanel(page, "pnlOszi", 6, 32, 478, 18, kNone, kLowered);
    pbxOszi = new QWidget(pnlOszi);
    pbxOszi->setObjectName(QStringLiteral("pbxOszi"));
    // The same colour as imgDunkel further down; a change belongs in both places.
    fillBackground(pbxOszi, QColor(33, 66, 115));
    pbxOszi->setGeometry(2, 2, 474, 14);

    // No text number, so neither this spin nor the next two carry a hint; their labels do the
    // explaining.
    spnZoomOszi = makeSpin(page, "spnZoomOszi", 136, 56, 40, 26, 0, {1, 20, 1, 10, 2, -10});
    lblZoomOszi = makeLabel(page, "lblZoomOszi", 6, 61, 4080);
    lblZoomOszi->setBuddy(spnZoomOszi);
    spnZoomSkala = makeSpin(page, "spnZoomSkala", 282, 56, 44, 26, 0, {2, 100, 1, 10, 3, -10});
    lblZoomSkala = makeLabel(page, "lblZoomSkala", 190, 61, 4090);
    lblZoomSkala->setBuddy(spnZoomSkala);
    // Minimum and maximum are both 0, so the spin stands still until a real range is set.
    spnSkala = makeSpin(page, "spnSkala", 444, 56, 40, 26, 0, {0, 0, 1, 0, 3, -10});
    Label10 = makeLabel(page, "Label10", 336, 61, 4100);
    Label10->setBuddy(spnSkala);

    // The decoded text, the last character and the keyed speed.
    pnlGebeText = makePanel(page, "pnlGebeText", 7, 90, 476, 23, kLowered, kNone);
    pbxGebeText = new QWidget(pnlGebeText);
    pbxGebeText->setObjectName(QStringLiteral("pbxGebeText"));
    pbxGebeText->setFont(designFont(DesignFont::Fixedsys, 13));
    // Leaves 1 pixel for the panel's edge on each side: 476 - 2 = 474 and 23 - 2 = 21.
    pbxGebeText->setGeometry(1, 1, 474, 21);

    lblGebeZeichen = makeLabel(page, "lblGebeZeichen", 6, 120, 4070);
    pnlGebeZeichen = makePanel(page, "pnlGebeZeichen", 6, 138, 73, 73, kLowered, kNone);
    pnlGebeZeichen->setFont(designFont(DesignFont::CourierNew, 64, true));
    pnlGebeZeichen->setFillColor(highlightColour(this));
    // rbtWpmClick converts this figure from its text when the unit changes, so it has to stay a
    // bare whole number. The unit stands in a label of its own beside it.
    lblGebeBpmWert = makeLabel(page, "lblGebeBpmWert", 90, 138, 0, "0", 40, 16);
    lblGebeBpmWert->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblGebeBpm = makeLabel(page, "lblGebeBpm", 134, 138, 4050);

    // Measurement of two elements, shown once send mode has ended.
    pnlGebeWerte = makePanel(page, "pnlGebeWerte", 250, 118, 234, 66, kLowered, kNone);
    {
        // The values have a fixed width and end together at 180. Their tag is 0, so a change of
        // language reloads the captions and leaves the figures.
        QWidget* p = pnlGebeWerte;
        lblEle1 = makeLabel(p, "lblEle1", 8, 4, 4020);
        lblEleWert1 = makeLabel(p, "lblEleWert1", 120, 4, 0, "0", 60, 16);
        lblEle2 = makeLabel(p, "lblEle2", 8, 24, 4030);
        lblEleWert2 = makeLabel(p, "lblEleWert2", 120, 24, 0, "0", 60, 16);
        lblGebeRatio = makeLabel(p, "lblGebeRatio", 8, 44, 4040);
        lblGebeRatioWert = makeLabel(p, "lblGebeRatioWert", 120, 44, 0, "0", 60, 16);
        for (QLabel* v : {lblEleWert1, lblEleWert2, lblGebeRatioWert})
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    pnlGebeWerte->hide();
    btnFistGeben = makeButton(page, "btnFistGeben", 250, 188, 116, 24, 4350);
    btnIdealGeben = makeButton(page, "btnIdealGeben", 368, 188, 116, 24, 4390);
    btnIdealGeben->setEnabled(false);

    // The colours of the trace, as two small hidden pictures.
    imgHell = new QLabel(page);
    imgHell->setObjectName(QStringLiteral("imgHell"));
    imgHell->setPixmap(solidPicture(QSize(4, 20), QColor(0, 255, 255)));
    imgHell->setGeometry(90, 170, 4, 20);
    imgHell->hide();
    imgDunkel = new QLabel(page);
    imgDunkel->setObjectName(QStringLiteral("imgDunkel"));
    imgDunkel->setPixmap(solidPicture(QSize(4, 20), QColor(33, 66, 115)));
    imgDunkel->setGeometry(96, 170, 4, 20);
    imgDunkel->hide();

    // The template to key.
    gpbVorlage = makeGroup(page, "gpbVorlage", 6, 214, 478, 112, 4200);
    // Wrapping needs a fixed width, hence the given size of 462 by 96. makeLabel has set plain
    // text, so the template's characters appear as they are.
    lblVorlage = makeLabel(gpbVorlage, "lblVorlage", 8, 14, 0, nullptr, 462, 96);
    lblVorlage->setFont(designFont(DesignFont::CourierNew, 24, true));
    lblVorlage->setWordWrap(true);
    lblVorlage->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Designed over the full width. createKeyInputs later narrows this label to 238 and puts its
    // chooser beside it; it also finds the page through this label's parent, so the page has to be
    // built before that call.
    lblGebeWarnung = makeLabel(page, "lblGebeWarnung", 6, 328, 4300, nullptr, 478, 32);
    lblGebeWarnung->setWordWrap(true);
    lblGebeWarnung->setAlignment(Qt::AlignCenter);

    // The three buttons fill the width from 6 to 484 with gaps of 2: 6 to 166, 168 to 328, 330 to
    // 484. Playback and end are disabled until there is something for them to act on.
    btnStartGeben = makeButton(page, "btnStartGeben", 6, 362, 160, 26, 4310);
    btnPlaybackGeben = makeButton(page, "btnPlaybackGeben", 168, 362, 160, 26, 4320);
    btnPlaybackGeben->setEnabled(false);
    btnEndGeben = makeButton(page, "btnEndGeben", 330, 362, 154, 26, 4330);
    btnEndGeben->setEnabled(false);
}

// ---- page 5 "Einstellungen" ---------------------------------------------------------------

void TfrmCW::createPagePreferences(QWidget* page)
{
    lblEinstell = makeLabel(page, "lblEinstell", 40, 25, 5100);

    // For captions of several lines. Width and height are given because an automatic size would be
    // measured before wrapping is switched on, as a single line.
    auto wrapped = [this, page](const char* name, int x, int y, uint16_t tag, int w, int h) {
        QLabel* l = makeLabel(page, name, x, y, tag, nullptr, w, h);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    // A QCheckBox does not wrap its caption, so the box itself is a bare 17 by 17 square and the
    // text stands in a wrapped label beside it.
    ckbSaveOnExit = makeCheck(page, "ckbSaveOnExit", 39, 54, 0, 17, 17);
    ckbSaveOnExit->setChecked(true);
    lblSaveOnExit = wrapped("lblSaveOnExit", 64, 56, 5110, 145, 48);
    ckbHint = makeCheck(page, "ckbHint", 39, 104, 5121, 17, 17);
    ckbHint->setChecked(true);
    lblBubble = wrapped("lblBubble", 64, 106, 5120, 129, 32);
    ckbFilterSort = makeCheck(page, "ckbFilterSort", 39, 151, 0, 17, 17);
    ckbFilterSort->setChecked(true);
    lblFilterSort = wrapped("lblFilterSort", 64, 153, 5130, 145, 48);
    ckbUmlaute = makeCheck(page, "ckbUmlaute", 39, 200, 5140, 209, 16);
    ckbUmlaute->setChecked(true);

    // The group boxes are separate parents, so the choice of unit and the choice of language do
    // not exclude each other. rbtBpm is checked to match the BpM spins that are visible at the
    // start.
    GroupBox2 = makeGroup(page, "GroupBox2", 39, 229, 185, 67, 5150);
    rbtBpm = makeRadio(GroupBox2, "rbtBpm", 22, 20, 5160);
    rbtBpm->setChecked(true);
    rbtWpm = makeRadio(GroupBox2, "rbtWpm", 22, 40, 5170);
    GroupBox3 = makeGroup(page, "GroupBox3", 39, 301, 185, 67, 5180);
    rbtEnglisch = makeRadio(GroupBox3, "rbtEnglisch", 22, 20, 5185);
    rbtDeutsch = makeRadio(GroupBox3, "rbtDeutsch", 22, 40, 5190);
    rbtDeutsch->setChecked(true);

    bvlBevel1 = new TBevel(TBevel::Edge::Right, page);
    bvlBevel1->setObjectName(QStringLiteral("bvlBevel1"));
    bvlBevel1->setGeometry(248, 0, 3, 397);

    lblBlaster = makeLabel(page, "lblBlaster", 325, 25, 5200);
    ckbBlaster = makeCheck(page, "ckbBlaster", 303, 56, 5210);
    lblSBAdr = makeLabel(page, "lblSBAdr", 310, 83, 5220);
    // A literal start value without a text number, so a change of language leaves it alone.
    // btnSBAdrClick replaces it with the text the engine returns.
    btnSBAdr = makeButton(page, "btnSBAdr", 381, 79, 38, 26, 0, "380");
    // These two sit directly on the page and form its own group; the other radio buttons here are
    // inside group boxes and are not affected.
    rbtSB0 = makeRadio(page, "rbtSB0", 425, 76, 0, "+0", 16);
    rbtSB0->setChecked(true);
    rbtSB8 = makeRadio(page, "rbtSB8", 425, 92, 0, "+8", 16);

    // The order of the buttons gives the timbre numbers 1 to 4 that selectedTimbre reports; the
    // first is also its answer when none is checked.
    gbpKlangfarbe = makeGroup(page, "gbpKlangfarbe", 293, 109, 150, 111, 5230);
    rbtTon1 = makeRadio(gbpKlangfarbe, "rbtTon1", 16, 20, 5240);
    rbtTon1->setChecked(true);
    rbtTon2 = makeRadio(gbpKlangfarbe, "rbtTon2", 16, 42, 5250);
    rbtTon3 = makeRadio(gbpKlangfarbe, "rbtTon3", 16, 65, 5260);
    rbtTon4 = makeRadio(gbpKlangfarbe, "rbtTon4", 16, 87, 5270);

    gpbHuellkurve = makeGroup(page, "gpbHuellkurve", 293, 229, 150, 139, 5280);
    {
        // The labels stand right-aligned against their spins.
        QWidget* g = gpbHuellkurve;
        // The same scheme as in the rhythm box: labels end at 90, spins begin at 94, and each
        // label lies 7 pixels lower than its spin.
        constexpr int labelRight = 90;
        spnAttack = makeSpin(g, "spnAttack", 94, 24, 40, 31, 5295, {0, 15, 1, 0, 2, -12});
        lblAttack = makeLabelRightAt(g, "lblAttack", labelRight, 31, 5290);
        lblAttack->setBuddy(spnAttack);
        spnRelease = makeSpin(g, "spnRelease", 94, 61, 40, 31, 5305, {0, 15, 1, 0, 2, -12});
        lblRelease = makeLabelRightAt(g, "lblRelease", labelRight, 68, 5300);
        lblRelease->setBuddy(spnRelease);
        // Volume shares the range 0 to 15 with attack and release, but starts at the top of it
        // while those two start at 0.
        spnLautstaerke = makeSpin(g, "spnLautstaerke", 94, 98, 40, 31, 5315, {0, 15, 1, 15, 2, -12});
        lblLautstaerke = makeLabelRightAt(g, "lblLautstaerke", labelRight, 105, 5310);
        lblLautstaerke->setBuddy(spnLautstaerke);
    }
    // Beside the heading of the sound group: the page has no row to spare below.
    btnKlang = makeButton(page, "btnKlang", 414, 20, 74, 24, 5330);
}
