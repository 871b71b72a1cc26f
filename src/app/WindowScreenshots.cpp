/*
 * Walks through the window's tabs and saves each page as a PNG, running the pending events after
 * each change so that the page is laid out before it is grabbed.
 */
#include "app/WindowScreenshots.h"

#include "app/TfrmCW.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabBar>

bool saveWindowScreenshots(TfrmCW& window, const QString& folder)
{
    QDir().mkpath(folder);
    window.showNormal();
    QApplication::processEvents();
    bool ok = true;
    for (int index = 0; index < int(TfrmCW::kPageNames.size()); ++index) {
        window.tabTabSet->setCurrentIndex(index);
        QApplication::processEvents();
        const QString name = QString::fromUtf8(TfrmCW::kPageNames[size_t(index)]).remove(u'&').toLower();
        const QString path = QDir(folder).filePath(QStringLiteral("page-%1-%2.png").arg(index).arg(name));
        // With the save left of the &&, later pages are still written after one has failed.
        ok = window.grab().save(path) && ok;
    }
    return ok;
}
