#pragma once
// The help viewer: the program's own help pages in a window of their own.
// "Contents" shows the start page of the current language, "quit" closes it.

#include <QDialog>
#include <QUrl>

class QTextBrowser;

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    /// The start page of the help file now in effect (set by the language).
    void setHelpFile(const QUrl& startPage) { helpFile_ = startPage; }
    const QUrl& helpFile() const { return helpFile_; }

    /// Shows the contents of the help file.
    void showContents();
    /// Closes the viewer (the program is ending).
    void quit();

    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
    QUrl helpFile_;
};
