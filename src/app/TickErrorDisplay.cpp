/*
 * Turns exceptions into message boxes that don't block, letting each pairing of class and message
 * through once per object.
 */
#include "app/TickErrorDisplay.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <typeinfo>

TickErrorDisplay::TickErrorDisplay(QWidget* parent)
{
    // The parent may be gone when a later error arrives; the QPointer is then null and the box
    // opens without an owner.
    QPointer<QWidget> owner(parent);
    show = [owner](const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Quillbox"), text, QMessageBox::Ok, owner);
        box->setObjectName(QStringLiteral("tickError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    };
}

void TickErrorDisplay::operator()(const std::exception& error)
{
    const std::string kind = std::string(typeid(error).name()) + '\n' + error.what();
    if (!shown_.insert(kind).second)
        return;
    if (show)
        show(QString::fromLocal8Bit(error.what()));
}
