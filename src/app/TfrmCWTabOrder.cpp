// The way the Tab key goes through the window, in one place: on each page
// its controls in reading order (top left to bottom right within a group,
// the groups in the order the page is laid out), then the tab strip, then
// the column of controls on the right. Of a group of radio buttons the Tab
// key stops at the chosen one; the arrow keys move within the group. A new
// control goes into its page's list where it stands on the page.

#include "app/TfrmCW.h"

#include "app/CopyPanel.h"
#include "app/ProgressView.h"
#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>

#include <initializer_list>

namespace {

// Of a group of radio buttons Qt's Tab key stops at one: the one focused
// last. A learner who reached the group that way and pressed Space would
// choose it, and one that has been disabled since (a set without
// characters) would leave the whole group out of the way. The stop is kept
// at the chosen button instead, or at the first enabled one while the
// chosen one is disabled, and a button entered by the Tab key hands the
// focus on to the chosen one.
class RadioTabStops : public QObject {
public:
    using QObject::QObject;

    void watch(QButtonGroup* group)
    {
        connect(group, &QButtonGroup::buttonToggled, this, [this, group] { settle(group); });
        for (QAbstractButton* b : group->buttons())
            b->installEventFilter(this);
        settle(group);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->group())
            return false;
        if (event->type() == QEvent::EnabledChange) {
            settle(button->group());
        } else if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            QAbstractButton* chosen = button->group()->checkedButton();
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && chosen && chosen != button
                && chosen->isEnabled() && chosen->isVisibleTo(chosen->window()))
                chosen->setFocus(reason);
        }
        return false;
    }

private:
    static void settle(QButtonGroup* group)
    {
        QAbstractButton* stop = group->checkedButton();
        if (!stop || !stop->isEnabled()) {
            stop = nullptr;
            for (QAbstractButton* b : group->buttons())
                if (b->isEnabled()) {
                    stop = b;
                    break;
                }
        }
        if (!stop)
            return;
        for (QAbstractButton* b : group->buttons())
            b->setFocusPolicy(b == stop ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                        : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
    }
};

} // namespace

void TfrmCW::applyTabOrder()
{
    const std::initializer_list<QWidget*> way[] = {
        // "Hauptseite": the characters, the practice mode and its length on
        // the left; read-along and the rhythm on the right.
        {rbtAlle, rbtLektBis, spnLekt, rbtLektNeu, btnChr1, btnChr2, btnChr3, btnChr4, btnChr5,
         rbtGruppen, rbtMenge1, rbtMenge2, rbtGetrennt, rbtGemischt, spnAnteil, rbtGrpEinfach, rbtPseudorufzeichen,
         rbtKlartext, scrWort, rbtNormal, rbtZufallsKlartext, ckbFilter, rbtDatei, btnOpen, spnGruppenZahl,
         ckbMitlesen,
         spnRatio, spnStrLg, spnZA, spnWA, btnBand, ckbLerngerecht, btnResetRhythm},
        // "Kontrolle": the log, or the typed copy in its place, then the buttons.
        {memKontrolle, pnlCopy->memCopy, pnlCopy->btnScore, pnlCopy->ckbTypeCopy, pnlCopy->btnTakeBack,
         pnlCopy->memMarked, pnlCopy->btnProgress, pnlCopy->ckbWeakFirst, pnlCopy->btnSaveWav,
         pnlCopy->pbxProgress, pnlCopy->btnBack, pnlCopy->btnClearStats,
         btnKontrSpeich, btnKontrDruck, btnAktual, btnCopy},
        // "Editor".
        {memEdit, btnEdiLaden, btnEdiLoesch, btnEdiAnpass, btnEdiSpeich, btnEdiDruck, btnEdiAbbruch,
         rbtEdiNormal, rbtEdiZufall, ckbEdiFilter},
        // "Zeichenvorrat".
        {cmbBu, cmbUml, cmbZi, cmbSatzZ, cmbSonderZ, ckbBu1, ckbUml1, ckbZi1, ckbSatzZ1, ckbSonder1,
         ckbBu2, ckbUml2, ckbZi2, ckbSatzZ2, ckbSonder2, btnVorgabe},
        // "Geben": the oscillogram's controls, the fist, the key's chooser,
        // the buttons of send mode.
        {ckbOszi, ckbSkala, spfOszi, spnZoomOszi, spnZoomSkala, spnSkala, btnFistGeben, btnIdealGeben,
         cmbTaste, btnTaste, btnStartGeben, btnPlaybackGeben, btnEndGeben},
        // "Einstellungen": the left column, then the sound card's.
        {ckbSaveOnExit, ckbHint, ckbFilterSort, ckbUmlaute, rbtBpm, rbtWpm, rbtEnglisch, rbtDeutsch,
         btnKlang, ckbBlaster, btnSBAdr, rbtSB0, rbtSB8, rbtTon1, rbtTon2, rbtTon3, rbtTon4, spnAttack, spnRelease,
         spnLautstaerke},
        // The tab strip under the pages, then the column beside them.
        {tabTabSet, btnHelp, btnAbout, spnTon, spnBpm, spnWPM, ckbDeltaTempo, spnDeltaBpm, spnDeltaWpM, spnDeltaSek,
         btnStart, btnFertig, btnExit},
    };
    QWidget* previous = nullptr;
    for (const auto& stops : way) {
        for (QWidget* control : stops) {
            if (previous)
                setTabOrder(previous, control);
            previous = control;
        }
    }
    // The text fields pass the Tab key on instead of writing a tab, which has
    // no Morse code: the keyboard never stays caught in them.
    for (QPlainTextEdit* field : {memEdit, pnlCopy->memCopy})
        field->setTabChangesFocus(true);
    pnlCopy->memMarked->setTabChangesFocus(true);
    // The start word of a plain-text run is chosen with the arrow keys too.
    scrWort->setFocusPolicy(Qt::StrongFocus);
    auto* radioStops = new RadioTabStops(this);
    for (QButtonGroup* group : findChildren<QButtonGroup*>())
        if (group->exclusive())
            radioStops->watch(group);
}
