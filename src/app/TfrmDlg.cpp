/*
 * Asks whether to leave the program and reports a yes or no. The constructor builds the widgets
 * once at fixed places; execute then puts in the texts for the wanted language, focuses the yes
 * button and blocks until the dialog ends. Each button ends it with its own result code, and
 * execute folds every other ending into a cancel.
 */
#include "app/TfrmDlg.h"

#include "controls/Glyphs.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QIcon>

namespace {

constexpr QSize kGlyphSize(18, 18);

} // namespace

TfrmDlg::TfrmDlg(QWidget* parent) : QDialog(parent)
{
    // A dialog border: a title and a close button, no minimise or maximise,
    // and a size the window manager cannot change.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // The children below are placed by absolute coordinates, with no layout, so a change of size
    // here means moving them too.
    setFixedSize(252, 97);
    setModal(true);
    QFont f = font();
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(5, 5, 242, 50);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(10, 22, 232, 16);

    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(5, 60, 90, 32);
    // The glyphs of the OK and Cancel kinds of button: a tick and a cross.
    btnOK->setIcon(QIcon(loadGlyph(QStringLiteral("BtnOK"), kGlyphSize)));
    btnOK->setIconSize(kGlyphSize);
    btnOK->setDefault(true);

    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(158, 60, 89, 32);
    btnCancel->setIcon(QIcon(loadGlyph(QStringLiteral("BtnCancel"), kGlyphSize)));
    btnCancel->setIconSize(kGlyphSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    // German texts stand in until execute sets the language asked for.
    FormCreate(false);
}

void TfrmDlg::FormCreate(bool englishUi)
{
    setWindowTitle(englishUi ? QStringLiteral("Confirm") : QStringLiteral("Bestätigen"));
    Label1->setText(englishUi ? QStringLiteral("Exit program?") : QStringLiteral("Programm verlassen?"));
    btnOK->setText(englishUi ? QStringLiteral("Yes") : QStringLiteral("Ja"));
    btnCancel->setText(englishUi ? QStringLiteral("No") : QStringLiteral("Nein"));
}

int TfrmDlg::execute(bool englishUi)
{
    FormCreate(englishUi);
    btnOK->setFocus();
    int r = exec();
    // Escape and the close button end exec() with QDialog::Rejected, which is 0 and neither of the
    // two results, so anything but ResultOK is returned as ResultCancel.
    return r == ResultOK ? ResultOK : ResultCancel;
}
