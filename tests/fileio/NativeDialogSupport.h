#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QStatusBar>
#include <QStringList>
#include <QTest>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "figures/NaAppSession.h"

namespace nt {

// Types `path` into a file dialog and presses its button.
inline void acceptFileDialog(QDialog* dialog, const QString& path) {
    EXPECT_TRUE(NaAppSession::acceptFileDialog(dialog, path));
}

// Switches auto-save on, a copy a minute and `copies` of them kept; what the status bar shows from
// then on goes into `texts` while `listener` lives (declared after the list, it ends the
// connection before the list goes, whatever the window still shows as it closes).
inline void startAutoSave(NaAppSession& s, int copies, QStringList& texts, QObject& listener) {
    CTalvixApp* app = CTalvixApp::instance();
    app->SetAutoSaveInterval(1);
    app->SetAutoSaveFileCount(copies);
    app->applyToOwners();
    app->SetAutoSave(true);
    QObject::connect(s.frame()->statusBar(), &QStatusBar::messageChanged, &listener,
                     [&texts](const QString& t) { texts.append(t); });
}

}  // namespace nt
