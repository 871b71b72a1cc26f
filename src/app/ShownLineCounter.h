#pragma once
// The number of shown lines of a text field, kept up to date as its text
// changes: each paragraph's lines are counted once and recounted only when
// the paragraph changes, so a key press in a text of megabytes costs what
// its own paragraph costs. The count is that of the field's whole text as
// it is saved (CountShownLines of the field's Windows-1252 text).

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <vector>

class QTextBlock;
class QTextDocument;

class ShownLineCounter : public QObject {
public:
    explicit ShownLineCounter(QTextDocument* document);

    /// The number of shown lines; a trailing empty line does not count.
    size_t count();

private:
    void contentsChange(int position, int charsRemoved, int charsAdded);
    void contentsChanged();
    void recount();
    static uint32_t blockLines(const QTextBlock& block);

    QTextDocument* document_;
    std::vector<uint32_t> perBlock_;
    size_t total_ = 0;
    bool dirty_ = true;
    bool changeSeen_ = false;
};
