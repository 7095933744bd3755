#pragma once

// Dialog helpers of the exchange-format tests that drive the application: the file dialog's name
// field and accept button, and modal dialogs picked by title while others (the progress dialog)
// pass by.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace exchange_session {

// Types the file name (the dialog opens in the work folder) into the file dialog's name field and
// clicks its accept button (Enter would go to the name completer's popup first).
inline void chooseFile(QDialog* dialog, const QString& name) {
    auto* fd = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(fd, nullptr);
    auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, name);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    auto* box = fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    QPushButton* accept = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            accept = qobject_cast<QPushButton*>(b);
    ASSERT_NE(accept, nullptr);
    EXPECT_TRUE(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
}

// Fills the next modal dialog that `wanted` accepts, letting others (the progress dialog) pass.
inline void onDialogWhere(std::function<bool(QDialog*)> wanted, std::function<void(QDialog*)> fill) {
    auto* timer = new QTimer;
    auto done = std::make_shared<bool>(false);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg && wanted(dlg) && !*done) {
            *done = true;
            timer->stop();
            timer->deleteLater();
            fill(dlg);
        } else if (started->elapsed() > 15000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected dialog did not open";
        }
    });
    timer->start();
}

inline void onDialogTitled(const QString& title, std::function<void(QDialog*)> fill) {
    onDialogWhere([title](QDialog* d) { return d->windowTitle() == title; }, std::move(fill));
}

inline void onFileDialog(std::function<void(QDialog*)> fill) {
    onDialogWhere([](QDialog* d) { return qobject_cast<QFileDialog*>(d) != nullptr; },
                  std::move(fill));
}

}  // namespace exchange_session
