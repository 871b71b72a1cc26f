#include "app/ShownLineCounter.h"

#include "practice/ShownText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// The characters the field's plain text turns into line ends.
bool isLineEndInBlock(QChar c)
{
    const char16_t u = c.unicode();
    return u == QChar::LineSeparator || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1;
}

} // namespace

ShownLineCounter::ShownLineCounter(QTextDocument* document)
    : QObject(document), document_(document)
{
    connect(document, &QTextDocument::contentsChange, this, &ShownLineCounter::contentsChange);
    connect(document, &QTextDocument::contentsChanged, this, &ShownLineCounter::contentsChanged);
    recount();
}

uint32_t ShownLineCounter::blockLines(const QTextBlock& block)
{
    const QString text = block.text();
    const bool plain = std::none_of(text.begin(), text.end(), isLineEndInBlock);
    if (plain && size_t(text.size()) <= kShownLineChars)
        return 1;
    // As the field's text is saved: line ends, and the no-break spaces kept
    // (the field does not break a line at them either).
    QString paragraph = text;
    for (QChar& c : paragraph) {
        if (isLineEndInBlock(c))
            c = u'\n';
    }
    return uint32_t(CountShownLines(LayoutBytes(paragraph) + '\n'));
}

void ShownLineCounter::recount()
{
    perBlock_.clear();
    perBlock_.reserve(size_t(document_->blockCount()));
    total_ = 0;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        perBlock_.push_back(blockLines(block));
        total_ += perBlock_.back();
    }
    dirty_ = false;
}

void ShownLineCounter::contentsChange(int position, int, int charsAdded)
{
    changeSeen_ = true;
    if (dirty_)
        return;
    // The paragraphs from the one holding `position` to the one holding the
    // end of what was added replace as many old ones as the block count says.
    const QTextBlock first = document_->findBlock(position);
    QTextBlock last = document_->findBlock(position + charsAdded);
    if (!last.isValid())
        last = document_->lastBlock();
    const long oldBlocks = long(perBlock_.size());
    const long newBlocks = document_->blockCount();
    if (!first.isValid() || !last.isValid()) {
        dirty_ = true;
        return;
    }
    const long from = first.blockNumber();
    const long replacing = last.blockNumber() - from + 1;
    const long replaced = replacing - (newBlocks - oldBlocks);
    if (replacing < 1 || replaced < 1 || from + replaced > oldBlocks) {
        dirty_ = true;
        return;
    }
    const auto begin = perBlock_.begin() + from;
    for (auto it = begin; it != begin + replaced; ++it)
        total_ -= *it;
    std::vector<uint32_t> counts;
    counts.reserve(size_t(replacing));
    for (QTextBlock block = first; counts.size() < size_t(replacing); block = block.next()) {
        counts.push_back(blockLines(block));
        total_ += counts.back();
    }
    perBlock_.erase(begin, begin + replaced);
    perBlock_.insert(perBlock_.begin() + from, counts.begin(), counts.end());
}

void ShownLineCounter::contentsChanged()
{
    // A change that came without saying where: count everything next time.
    if (!changeSeen_)
        dirty_ = true;
    changeSeen_ = false;
}

size_t ShownLineCounter::count()
{
    if (dirty_ || perBlock_.size() != size_t(document_->blockCount()))
        recount();
    // A trailing line end starts no further line.
    const QString lastText = document_->lastBlock().text();
    const bool endsWithLineEnd = lastText.isEmpty() || isLineEndInBlock(lastText.back());
    return endsWithLineEnd && total_ > 0 ? total_ - 1 : total_;
}
