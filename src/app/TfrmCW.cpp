#include "app/TfrmCW.h"
#include "app/WindowSizeHints.h"
#include "app/AccessibleControls.h"
#include "app/Announcer.h"

#include "app/DesignFonts.h"
#include "app/KeyPicture.h"
#include "app/PanelWidgets.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/audio/EmulatedPc.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>

const std::array<const char*, 6> TfrmCW::kPageNames{
    "&Hauptseite", "&Kontrolle", "Edit&or", "Zeichen&vorrat", "&Geben", "&Einstellungen",
};

TfrmCW::TfrmCW(TimerService& timers, PortBus& bus, QWidget* parent)
    : QWidget(parent), timers_(timers), engine_(timers, bus, this), bus_(bus)
{
    setObjectName(QStringLiteral("frmCW"));
    installAccessibleControls();
    setWindowTitle(QStringLiteral("Quillbox "));
    setFont(designFont(DesignFont::System, 17, true));
    // Designed client area; the layout fits the window around the panel.
    resize(640, 461);

    createFrame();
    announcer = new Announcer(this);
    createControlColumn();
    createPageMain(nbkNotebook->widget(0));
    createPageCheck(nbkNotebook->widget(1));
    createPageEditor(nbkNotebook->widget(2));
    createPageCharacterSet(nbkNotebook->widget(3));
    createPageSend(nbkNotebook->widget(4));
    createPagePreferences(nbkNotebook->widget(5));
    applyTexts([this](uint16_t n) { return LoadText(n); });

    engine_.tone.setKeyPicture(Image1);
    engine_.timerRegistry.setExceptionDisplay([this](const std::exception& e) { tickErrors(e); });
    FormPaint();
    connectHandlers();
    connectFrameHandlers();
    createKeyInputs();
    createSendingPage();
    applyTabOrder();
}

TfrmCW::~TfrmCW()
{
    // The controls would otherwise be deleted after the engine and the
    // window's own members: take them down first, with their handlers cut off
    // so that no focus change on the way runs a handler of a half-gone window.
    engine_.tone.setKeyPicture(nullptr);
    // A field that still has the focus is left now, while every control
    // exists: its focus-out filter (a character-set field commits there)
    // would otherwise run while the controls are being deleted.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    delete pnlGesamt;
    pnlGesamt = nullptr;
}

void TfrmCW::applyRendererSettings(const RendererSettings& settings)
{
    rendererSettings_ = settings;
    // Tests may run the window on a bus of their own, without sound.
    if (auto* pc = dynamic_cast<EmulatedPc*>(&bus_)) {
        pc->selectFmCore(settings.fmCore);
        pc->selectSoftEdges(uint8_t(settings.softEdgesMs));
    }
}

void TfrmCW::setTag(QWidget* control, uint16_t tag, TextKind kind)
{
    control->setProperty("Tag", int(tag));
    tagged_.push_back({control, tag, kind});
}

namespace {

// Caption text without its access-key marks ("&&" stays a single '&').
QString withoutAccessKeys(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

int TfrmCW::autoWidth(const QWidget* control)
{
    auto* button = qobject_cast<const QAbstractButton*>(control);
    const bool radio = qobject_cast<const QRadioButton*>(control) != nullptr;
    if (!button || (!radio && !qobject_cast<const QCheckBox*>(control)))
        return control->sizeHint().width();
    // Indicator, spacing and caption; Qt's size hint adds more room than the
    // designed boxes have.
    const QStyle* st = button->style();
    const int indicator = st->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                          nullptr, button);
    const int spacing = st->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                        nullptr, button);
    QString text = button->text();
    text.remove(u'&');
    if (text.isEmpty())
        return indicator + 2;
    return indicator + spacing + button->fontMetrics().horizontalAdvance(text) + 1;
}

namespace {

void setCaption(QWidget* control, const QString& text)
{
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* panel = qobject_cast<TPanel*>(control)) {
        panel->setText(withoutAccessKeys(text));
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        // A label shows its access key only when it focuses another control.
        label->setText(label->buddy() ? text : withoutAccessKeys(text));
    }
    // Controls that size themselves to their caption keep doing so; those
    // anchored at their right edge grow to the left.
    if (control->property("autoSize").toBool()) {
        QRect g = control->geometry();
        const int w = TfrmCW::autoWidth(control);
        if (control->property("anchorRight").toBool())
            control->setGeometry(g.right() + 1 - w, g.y(), w, g.height());
        else
            control->setGeometry(g.x(), g.y(), w, g.height());
    }
}

} // namespace

void TfrmCW::applyTexts(const TextLoader& load)
{
    for (const TaggedControl& t : tagged_) {
        const uint16_t n = t.tag;
        switch (t.kind) {
        case TextKind::Caption:
            setCaption(t.control, load(n));
            t.control->setToolTip(load(uint16_t(n + 20000)));
            break;
        case TextKind::HintOnly:
            t.control->setToolTip(load(uint16_t(n + 20000)));
            break;
        case TextKind::TabStrip:
            t.control->setToolTip(load(uint16_t(n + 20000)));
            if (auto* tabs = qobject_cast<QTabBar*>(t.control))
                for (int k = 0; k < tabs->count(); ++k)
                    tabs->setTabText(k, load(uint16_t(n + k)));
            break;
        case TextKind::None:
            break;
        }
    }
    copyTextsApplied();
    applyAccessibleNames(load);
    if (keyInputs_)
        ShowKeyInputState();
    if (btnBand)
        ShowBandState();
}

std::vector<TSpinSliderEdit*> TfrmCW::spinEdits() const
{
    auto found = findChildren<TSpinSliderEdit*>();
    return {found.begin(), found.end()};
}

// ---- layout ------------------------------------------------------------------

void TfrmCW::FormPaint()
{
    Image1->paintReleasedPicture();
}

void TfrmCW::FormResize()
{
    if (inFormResize_)
        return;
    inFormResize_ = true;
    FormPaint();
    const QSize panel = pnlGesamt->size();
    if (isMaximized()) {
        pnlGesamt->move((width() - panel.width()) / 2, (height() - panel.height()) / 2);
    } else {
        pnlGesamt->move(0, 0);
        applyFixedSizeHints(*this, QSize(panel.width() + 1, panel.height()));
        if (QScreen* s = screen()) {
            const QSize screenSize = s->size();
            const QSize frame = frameGeometry().size();
            move((screenSize.width() - frame.width()) / 2, (screenSize.height() - frame.height()) / 2);
        }
    }
    inFormResize_ = false;
}

void TfrmCW::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmCW::changeEvent(QEvent* event)
{
    // Before the window manager maximises the window its fixed size must go;
    // back in the normal state the layout fixes it again.
    if (event->type() == QEvent::WindowStateChange && !inFormResize_)
        applyFixedSizeHints(*this, QSize(pnlGesamt->width() + 1, pnlGesamt->height()));
    QWidget::changeEvent(event);
}

void TfrmCW::keyPressEvent(QKeyEvent* event)
{
    // Enter clicks the default button Start, Esc the cancel button Stop,
    // whenever the focused control did not take the key itself.
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (btnStart->isEnabled() && btnStart->isVisible()) {
            btnStart->click();
            return;
        }
    } else if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // While the editor loads or adjusts, Esc is its cancel button.
        if (btnEdiAbbruch->isEnabled() && btnEdiAbbruch->isVisible()) {
            btnEdiAbbruch->click();
            return;
        }
        if (btnFertig->isEnabled() && btnFertig->isVisible()) {
            btnFertig->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// ---- what the sequencer asks of the window -------------------------------------

int16_t TfrmCW::toneSpinValue() const
{
    return int16_t(spnTon->Value());
}

void TfrmCW::QuitDuringRun()
{
    tabTabSet->setEnabled(true);
    QCoreApplication::quit();
}
