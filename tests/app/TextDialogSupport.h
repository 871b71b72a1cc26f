#pragma once
// Answering the modal dialogs of the check and editor pages in window tests:
// a zero-interval Qt timer looks at the dialog in front and acts on it, so a
// handler that runs a dialog returns without anyone at the keyboard.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

/// Acts on every modal dialog that comes to the front while it lives:
/// `answer` gets each dialog once; it returns whether it knew the dialog.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<bool(QWidget*)> answer) : answer_(std::move(answer))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* front = QApplication::activeModalWidget();
            if (!front || handled_.contains(front))
                return;
            handled_.append(front);
            // Answered from the event loop, not from inside this timer: a
            // dialog that opens another (the overwrite question) then finds
            // this timer running again.
            QMetaObject::invokeMethod(
                front, [this, front] { answer_(front); }, Qt::QueuedConnection);
        });
        timer_.start();
    }

private:
    std::function<bool(QWidget*)> answer_;
    QTimer timer_;
    // Each dialog is answered once, also when it comes to the front again.
    QList<QPointer<QWidget>> handled_;
};

/// Chooses `path` in the file dialog (and confirms replacing it), cancels the
/// print dialog or accepts it, and records any message box before closing it.
struct TextDialogs {
    explicit TextDialogs(QString chosen = {}) : path(std::move(chosen)) {}

    QString path;               ///< empty: cancel the file dialog
    bool acceptPrint = true;
    QStringList messages;       ///< texts of the message boxes shown
    QStringList messageNames;   ///< their object names

    std::unique_ptr<DialogAnswerer> start()
    {
        return std::make_unique<DialogAnswerer>([this](QWidget* front) {
            if (auto* box = qobject_cast<QMessageBox*>(front)) {
                messages << box->text();
                messageNames << box->objectName();
                // The overwrite question of the save dialog is answered yes.
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
                return true;
            }
            if (auto* files = qobject_cast<QFileDialog*>(front)) {
                if (path.isEmpty()) {
                    files->reject();
                } else {
                    // Typed into the name field, as a user would: selectFile()
                    // of another folder takes effect only once it is listed.
                    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        name->setText(path);
                    else
                        files->selectFile(path);
                    static_cast<QDialog*>(files)->accept();   // QFileDialog hides accept()
                }
                return true;
            }
            if (auto* print = qobject_cast<QPrintDialog*>(front)) {
                if (acceptPrint)
                    print->accept();
                else
                    print->reject();
                return true;
            }
            return false;
        });
    }
};
