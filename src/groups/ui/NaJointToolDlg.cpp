/*
 * Sends accept, reject and the close box to one callback, so none of them closes the dialog by
 * itself.
 */
#include "groups/ui/NaJointToolDlg.h"

#include <QCloseEvent>

NaJointToolDlg::NaJointToolDlg(const QString& title, const QString& objectName) {
    setWindowTitle(title);
    setObjectName(objectName);
}

void NaJointToolDlg::accept() {
    if (close) close();
}

void NaJointToolDlg::reject() {
    if (close) close();
}

void NaJointToolDlg::closeEvent(QCloseEvent* event) {
    // Comes before the callback, which may destroy this dialog.
    event->ignore();
    if (close) close();
}
