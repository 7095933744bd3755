#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "figures/NaAppSession.h"

namespace nt {

// Types `path` into a file dialog and presses its button.
inline void acceptFileDialog(QDialog* dialog, const QString& path) {
    auto* fd = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(fd, nullptr);
    auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // The completer's list opens when the file model has read a folder, which under load can be
    // after the typing, and then takes the click meant for the button: the test types without it.
    edit->setCompleter(nullptr);
    // The user clicks into the field first. Without the focus the dialog keeps a folder it matched
    // on the way (typing "/tmp/a" selects the folder a in its list) selected after the rest of
    // the name is typed, and its button then opens that folder instead of saving.
    fd->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(fd, 2000);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->setFocus(Qt::MouseFocusReason);
    edit->clear();
    QTest::keyClicks(edit, path);
    const bool save = fd->acceptMode() == QFileDialog::AcceptSave;
    const QString button = save ? QStringLiteral("保存") : QStringLiteral("開く");
    // While the file model loads a folder the accept button may carry another text for a moment.
    const bool clicked =
        QTest::qWaitFor([&] { return NaAppSession::clickButton(fd, button); }, 5000);
    const bool closed = clicked && QTest::qWaitFor([&] { return !fd->isVisible(); }, 5000);
    if (!closed)
        for (QAbstractButton* b : fd->findChildren<QAbstractButton*>())
            ADD_FAILURE() << "button " << b->text().toStdString() << " shown " << b->isVisible()
                          << " enabled " << b->isEnabled();
    EXPECT_TRUE(closed) << "the file dialog did not take " << path.toStdString() << " (edit "
                        << edit->text().toStdString() << ")";
    // A dialog left open would hold the test in its event loop.
    if (!closed) fd->reject();
}

}  // namespace nt
