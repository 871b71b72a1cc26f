// Changing the notebook page: what leaving a page and entering the next one
// does, and where the focus goes.
//
// A click on a tab runs, in order: tabTabSetChange with the new index, the
// change of the selected tab, tabTabSetClick (the notebook follows), and
// nbkNotebookPageChanged once the page is shown.

#include "app/TfrmCW.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>

namespace page {
constexpr int kCheckLog = 1;
constexpr int kEditor = 2;
constexpr int kCharacterSet = 3;
constexpr int kSend = 4;
} // namespace page

void TfrmCW::tabTabSetChange(int newTab, bool& allowChange)
{
    // The pools are rebuilt whenever the page "Zeichenvorrat" is left, and at
    // the first tab change after start-up.
    if (poolsRebuildMark) {
        poolsRebuildMark = false;
        BuildCharacterPools();
    }
    if (newTab == page::kCharacterSet) {
        for (QComboBox* field : {cmbBu, cmbZi, cmbUml, cmbSatzZ, cmbSonderZ}) {
            const int tag = field->property("Tag").toInt();
            characterSetReference[size_t(tag)] = field->currentText();
        }
        poolsRebuildMark = true;
    }
    if (editorChangedMark) {
        BuildWordList();
        editorChangedMark = false;
        if (practiceMode != PracticeMode::RandomPlainText)
            rbtKlartext->setChecked(true);
    }
    if (newTab == page::kCheckLog) {
        ShowCheckLog();
    } else if (newTab == page::kSend) {
        spnZoomSkalaChange();
    }
    allowChange = true;
}

void TfrmCW::tabTabSetClick()
{
    nbkNotebook->setCurrentIndex(tabTabSet->currentIndex());
}

void TfrmCW::nbkNotebookPageChanged()
{
    switch (nbkNotebook->currentIndex()) {
    case page::kCheckLog:
        checkLogPageEntry();
        copyPageEntry();
        break;
    case page::kEditor:
        editorPageEntry();
        break;
    case page::kSend:
        btnStartGeben->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}
