/*
 * Keeps one non-modal window that is hidden and shown again, loading the start page anew on each
 * showContents().
 */
#include "app/HelpWindow.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Quillbox"));
    setModal(false);
    resize(640, 560);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(browser_);
}

void HelpWindow::showContents()
{
    // With no help file set, the window still opens, its page and title unchanged.
    if (!helpFile_.isEmpty()) {
        browser_->clearHistory();
        browser_->setSource(helpFile_);
        // Read after setSource(), since the title belongs to the page just loaded.
        setWindowTitle(browser_->documentTitle().isEmpty() ? QStringLiteral("Quillbox") : browser_->documentTitle());
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::quit()
{
    hide();
}
