#pragma once
// Helpers of the dialog tests: a document with its default material, message boxes read instead
// of shown, and typing into the control a dialog names by its id.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"

namespace tools_test {

// Collects the texts of the message boxes shown while it lives; every box is answered OK.
class MessageCatcher {
public:
    MessageCatcher() {
        m_old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            texts.append(r.text);
            return QMessageBox::Ok;
        });
    }
    ~MessageCatcher() { naSetMessageBoxHook(m_old); }
    QStringList texts;

private:
    NaMessageBoxHook m_old;
};

template <class W = QWidget>
W* child(QWidget* dialog, int id) {
    W* w = dialog->findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// Replaces the text of edit `id` by typing, as a user does.
inline void type(QWidget* dialog, int id, const QString& text) {
    QLineEdit* e = child<QLineEdit>(dialog, id);
    if (!e) return;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

inline void click(QWidget* dialog, int id) {
    if (auto* b = child<QAbstractButton>(dialog, id)) QTest::mouseClick(b, Qt::LeftButton);
}

inline QString textOf(QWidget* dialog, int id) {
    QLineEdit* e = child<QLineEdit>(dialog, id);
    return e ? e->text() : QString();
}

}  // namespace tools_test

namespace tools_test {

// Runs `fill` on the next modal dialog that opens (for buttons that open one).
inline void onNextModal(std::function<void(QDialog*)> fill) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fill] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fill(dlg);
        }
    });
    timer->start();
}

}  // namespace tools_test
