#include "app/SaveErrorText.h"

#include <cerrno>
#include <cstring>

namespace {

uint16_t stepText(SaveError::Step step)
{
    using Step = SaveError::Step;
    switch (step) {
    case Step::FileReadOnly: return 5410;
    case Step::FileUnreadable: return 5411;
    case Step::CreateInFolder: return 5412;
    case Step::WriteFile: return 5413;
    case Step::ReplaceFile: return 5414;
    case Step::None: break;
    }
    return 0;
}

// The kinds of error a save meets in practice; others keep the system's text.
uint16_t kindText(int code)
{
    switch (code) {
    case EACCES:
    case EPERM: return 5420;
    case ENOSPC:
    case EDQUOT: return 5421;
    case EROFS: return 5422;
    case EFBIG: return 5423;
    case EISDIR: return 5424;
    case ENOENT: return 5425;
    case ENOTDIR: return 5426;
    case EIO: return 5427;
    case ENAMETOOLONG: return 5428;
    case ENXIO: return 5429;   // a FIFO that no program reads from
    default: return 0;
    }
}

} // namespace

QString saveErrorReason(const SaveError& error, const std::function<QString(uint16_t)>& loadText)
{
    QString reason;
    if (const uint16_t step = stepText(error.step))
        reason = loadText(step);
    // A read-only or unreadable file says it all; the number adds nothing.
    if (error.code == 0 || error.step == SaveError::Step::FileReadOnly || error.step == SaveError::Step::FileUnreadable)
        return reason;
    const uint16_t kind = kindText(error.code);
    const QString why = kind ? loadText(kind) : QString::fromLocal8Bit(std::strerror(error.code));
    return reason.isEmpty() ? why : reason + QStringLiteral(": ") + why;
}

QString saveErrorReason(const SaveError& error, const TextCatalogue& texts)
{
    return saveErrorReason(error, [&texts](uint16_t n) { return texts.LoadText(n); });
}
