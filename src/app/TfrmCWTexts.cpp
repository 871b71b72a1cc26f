// The plain-text sources on the main page: the word list built from the
// editor's text, the start word, the filter options and the file of the
// file mode; and the wiring of the check log and editor pages.

#include "app/TfrmCW.h"

#include "app/PanelWidgets.h"
#include "app/TextFields.h"
#include "practice/WordList.h"

#include <QFileDialog>
#include <QFileInfo>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

std::vector<std::string> TfrmCW::editorLines() const
{
    return fieldLines(memEdit);
}

void TfrmCW::BuildWordList()
{
    HourglassCursor hourglass;
    BuildCharacterPools();
    WordListOptions options;
    options.filter = ckbFilter->isChecked();
    options.sortFiltered = ckbFilterSort->isChecked();
    options.umlautsOwnCodes = ckbUmlaute->isChecked();
    wordList = ::BuildWordList(editorLines(), pools.pool1, pools.pool2, options);
    showNumber(lblWort, wordList.size());
    // Every rebuild starts again from the first word.
    if (!wordList.empty()) {
        scrWort->setMaximum(int(wordList.size()));
        scrWort->setMinimum(1);
        scrWort->setValue(1);
    } else {
        scrWort->setMinimum(0);
        scrWort->setValue(0);
        scrWort->setMaximum(0);
    }
    scrWortChange();
}

void TfrmCW::btnOpenClick()
{
    engine().state.sendEnabled = false;
    engine().tone.ToneOff();
    QFileDialog* dialog = dlgOpen();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    // The file is sent at the next Start.
    const QString path = dialog->selectedFiles().constFirst();
    rbtDatei->setChecked(true);
    practiceFileName = path;
    pnlDateiName->setText(QFileInfo(path).fileName());
}

void TfrmCW::scrWortChange()
{
    showNumber(lblWortNummer, scrWort->value());
}

void TfrmCW::ckbFilterClick()
{
    wordListStale = true;
}

void TfrmCW::ckbFilterSortClick()
{
    wordListStale = true;
}

void TfrmCW::connectTextHandlers()
{
    connect(scrWort, &QScrollBar::valueChanged, this, &TfrmCW::scrWortChange);
    connect(ckbFilter, &QCheckBox::stateChanged, this, &TfrmCW::ckbFilterClick);
    connect(ckbFilterSort, &QCheckBox::stateChanged, this, &TfrmCW::ckbFilterSortClick);

    connect(btnAktual, &QPushButton::clicked, this, &TfrmCW::btnAktualClick);
    connect(btnKontrDruck, &QPushButton::clicked, this, &TfrmCW::btnKontrDruckClick);
    connect(btnKontrSpeich, &QPushButton::clicked, this, &TfrmCW::btnKontrSpeichClick);
    connectCheckLogMarkTips();

    connect(memEdit, &QPlainTextEdit::textChanged, this, &TfrmCW::memEditChange);
    connect(btnEdiLaden, &QPushButton::clicked, this, &TfrmCW::btnEdiLadenClick);
    connect(btnEdiLoesch, &QPushButton::clicked, this, &TfrmCW::btnEdiLoeschClick);
    connect(btnEdiAnpass, &QPushButton::clicked, this, &TfrmCW::btnEdiAnpassClick);
    connect(btnEdiAbbruch, &QPushButton::clicked, this, &TfrmCW::btnEdiAbbruchClick);
    connect(btnEdiSpeich, &QPushButton::clicked, this, &TfrmCW::btnKontrSpeichClick);
    connect(btnEdiDruck, &QPushButton::clicked, this, &TfrmCW::btnKontrDruckClick);
    // A radio button's click runs when it becomes selected; the check box's
    // whenever its state changes.
    connect(rbtEdiNormal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbtEdiNormalClick();
    });
    connect(rbtEdiZufall, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbtEdiZufallClick();
    });
    connect(ckbEdiFilter, &QCheckBox::stateChanged, this, &TfrmCW::ckbEdiFilterClick);
}
