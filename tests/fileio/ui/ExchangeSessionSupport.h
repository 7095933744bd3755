#pragma once

// Helpers of the exchange-format tests that drive the application or its loading frame: the file
// dialog's name field and accept button, modal dialogs picked by title while others (the
// progress dialog) pass by, message boxes collected instead of shown, files written for a test,
// and a box added as a user's add command adds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "figures/NaAppSession.h"
#include "tools/add/NaAddFigureCommit.h"

namespace exchange_session {

// Types the file name (the dialog opens in the work folder) and accepts it.
inline void chooseFile(QDialog* dialog, const QString& name) {
    EXPECT_TRUE(NaAppSession::acceptFileDialog(dialog, name));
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

// Collects the message boxes instead of showing them.
struct Messages {
    Messages() {
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            texts.append(r.text);
            return QMessageBox::Ok;
        });
    }
    ~Messages() { naSetMessageBoxHook(old); }
    QStringList texts;
    NaMessageBoxHook old;
};

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A closed box 2 × 3 × 4 of 12 triangles added as one step "直方体の追加"; the new figure.
inline Na3DViewFigureBase* addBox(CTalvixDoc& doc) {
    const Na3DPoint p[8] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0},
                            {0, 0, 4}, {2, 0, 4}, {2, 3, 4}, {0, 3, 4}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    NaMeshAddOptions options;
    options.undoName = L"直方体の追加";
    options.normals = NaMeshNormals::Flat;
    std::wstring message;
    naAddMeshFigure(
        doc, doc.m_materials.front(), options,
        [&](NaTriangleSink& sink) {
            for (const auto& k : f) sink.triangle(p[k[0]], p[k[1]], p[k[2]]);
        },
        message);
    doc.RecountFigureTypes();
    return doc.m_figures.empty() ? nullptr : doc.m_figures.back();
}

// Answers the placement dialog "読み込む場所を指定": into the 3D cursor, keeping proportions.
inline void placeAtCursorKeepingProportions(QDialog* place) {
    for (QRadioButton* r : place->findChildren<QRadioButton*>())
        if (r->text() == QStringLiteral("三次元カーソルの位置にあわせる") ||
            r->text() == QStringLiteral("比率を変更しない"))
            QTest::mouseClick(r, Qt::LeftButton);
    EXPECT_TRUE(NaAppSession::clickButton(place, QStringLiteral("OK")));
}

// Ctrl+Z on the main frame, brought to the front first as a user would click it.
inline void undoWithCtrlZ(NaAppSession& session) {
    session.frame()->raise();
    session.frame()->activateWindow();
    QApplication::setActiveWindow(session.frame());
    NaAppSession::settle();
    QTest::keyClick(session.frame(), Qt::Key_Z, Qt::ControlModifier);
    NaAppSession::settle(100);
}

}  // namespace exchange_session
