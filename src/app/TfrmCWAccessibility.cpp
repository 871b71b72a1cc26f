// The names a screen reader says for controls whose caption is not their
// own: a check box whose text is a label beside it, a field named by the
// box around it or by a check box, the fields of the pages, the arrows and
// the pictures of the send page. Qt names the other controls by their
// caption or by the label whose buddy they are, and describes every control
// by its hint; both follow the language switch, and so do these names,
// which are set whenever the window's texts are. Below them, what the window
// announces as it happens.

#include "app/TfrmCW.h"

#include "app/AccessibleControls.h"
#include "app/Announcer.h"
#include "app/KeyPicture.h"
#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderEdit.h"
#include "keying/KeyedRun.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>

namespace {

enum : uint16_t {
    kScopeArrowsText = 6000,
    kKeyPictureText = 6010,
    kOscillogramText = 6020,
    kOscillogramElements = 6021,
    kHint = 20000,
};

QString captionOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return spokenText(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return spokenText(button->text());
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return spokenText(box->title());
    return {};
}

} // namespace

void TfrmCW::applyAccessibleNames(const TextLoader& load)
{
    const auto text = [&load](uint16_t n) { return spokenText(load(n)); };
    const std::pair<QWidget*, QString> names[] = {
        // Check boxes whose text is a label of its own beside them.
        {ckbSaveOnExit, captionOf(lblSaveOnExit)},
        {ckbHint, captionOf(lblBubble)},
        {ckbFilterSort, captionOf(lblFilterSort)},
        // The speed variation's targets, named by the check box over them.
        {spnDeltaBpm, captionOf(ckbDeltaTempo)},
        {spnDeltaWpM, captionOf(ckbDeltaTempo)},
        // The start word's scroll bar, named by the mode it belongs to.
        {scrWort, captionOf(rbtKlartext)},
        // The lesson field stands after the lesson radio buttons; its hint
        // says what it is.
        {spnLekt, text(uint16_t(spnLekt->Tag() + kHint))},
        // The fields of the check and editor pages, named by their pages.
        {memKontrolle, spokenText(tabTabSet->tabText(1))},
        {memEdit, spokenText(tabTabSet->tabText(2))},
        // The character-set fields, named by the boxes around them.
        {cmbBu, captionOf(cmbBu->parentWidget())},
        {cmbUml, captionOf(cmbUml->parentWidget())},
        {cmbZi, captionOf(cmbZi->parentWidget())},
        {cmbSatzZ, captionOf(cmbSatzZ->parentWidget())},
        {cmbSonderZ, captionOf(cmbSonderZ->parentWidget())},
        // The send page's arrows and pictures.
        {spfOszi, text(kScopeArrowsText)},
        {Image1, text(kKeyPictureText)},
        {pbxOszi, text(kOscillogramText)},
    };
    for (const auto& [control, name] : names) {
        control->setAccessibleName(name);
        // An editable combo box is reached through its edit field.
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
    // The card's address button shows only the number, which the label
    // before it explains.
    btnSBAdr->setAccessibleDescription(captionOf(lblSBAdr));
    spfOszi->setAccessibleDescription(text(kScopeArrowsText + kHint));
    Image1->setAccessibleDescription(text(kKeyPictureText + kHint));
    describeOscillogram();
}

void TfrmCW::describeOscillogram()
{
    // The recording exists once the send page is made.
    const size_t elements = sendingPage_ ? keyedRun().size() : 0;
    pbxOszi->setAccessibleDescription(spokenText(LoadText(kOscillogramElements)).arg(elements));
}

// ---- announcements ------------------------------------------------------------

namespace {

enum : uint16_t {
    kRunStarts = 6100,
    kRunEnded = 6101,
    kRunStopped = 6102,
    kSendModeStarts = 6103,
    kSendModeEnded = 6104,
    kError = 6106,
};

} // namespace

void TfrmCW::announceRunStart()
{
    announcer->announce(LoadText(kRunStarts));
}

void TfrmCW::announceRunEnd(bool stopped)
{
    announcer->announce(LoadText(stopped ? kRunStopped : kRunEnded).arg(lblZeichenZahl->text(), lblZeit->text()));
}

void TfrmCW::announceSendModeStart()
{
    announcer->announce(LoadText(kSendModeStarts).arg(spokenGroups(lblVorlage->text(), [this](uint16_t n) { return LoadText(n); })));
}

void TfrmCW::announceSendModeEnd(size_t decodedCharacters)
{
    announcer->announce(LoadText(kSendModeEnded).arg(decodedCharacters));
}

void TfrmCW::announceDecodedCharacter(uint8_t code)
{
    announcer->announce(spokenDecodedCharacter(code, [this](uint16_t n) { return LoadText(n); }));
}

void TfrmCW::announceError(const QString& text)
{
    announcer->announce(LoadText(kError).arg(spokenText(text)));
}
