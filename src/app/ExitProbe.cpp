/*
 * Schedules a single timed close of the window, together with the click that confirms it.
 */
#include "app/ExitProbe.h"

#include "app/TfrmCW.h"
#include "app/TfrmDlg.h"

#include <QDateTime>
#include <QPushButton>
#include <QTimer>

#include <iostream>

void installExitProbe(TfrmCW& w, int afterSeconds)
{
    QTimer::singleShot(afterSeconds * 1000, &w, [&w] {
        std::cout << "exit-asked " << QDateTime::currentMSecsSinceEpoch() << std::endl;
        // Queued before close(), because a modal dialog opened there would hold back any statement
        // after it.
        QTimer::singleShot(0, &w, [&w] { w.frmDlg()->btnOK->click(); });
        w.close();
    });
}
