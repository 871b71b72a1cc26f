#pragma once
// The exit confirmation: "Programm verlassen?" with Ja / Nein.

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { ResultOK = 1, ResultCancel = 2 };

    explicit TfrmDlg(QWidget* parent = nullptr);

    /// Sets the caption and the texts in the interface language; runs each
    /// time the dialog is shown.
    void FormCreate(bool englishUi);

    /// Shows the dialog modally; returns ResultOK or ResultCancel (closing it
    /// any other way counts as Cancel).
    int execute(bool englishUi);

    QLabel* Label1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
