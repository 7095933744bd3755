/*
 * Lays out six number fields and moves a position and a direction between them and Na3DPoint
 * values. Fields 0 to 2 hold the position and 3 to 5 the direction, an order the constructor,
 * showValues and readValues all rely on. Both accept and reject set okFlag before calling finish,
 * so the handler can read it; neither calls the QDialog base, so hiding the window is left to that
 * handler.
 */
#include "groups/ui/NaSetJointParamDlg.h"

#include <QDialogButtonBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "commands/ui/NaDialogExchange.h"

NaSetJointParamDlg::NaSetJointParamDlg() {
    setWindowTitle(QStringLiteral("関節の位置"));
    setObjectName(QStringLiteral("NaSetJointParamDlg"));
    auto* layout = new QVBoxLayout(this);
    const int ids[6] = {1045, 1048, 1051, 1052, 1054, 1055};
    const char* axes[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    for (int group = 0; group < 2; ++group) {
        auto* box = new QGroupBox(group == 0 ? QStringLiteral("位置") : QStringLiteral("方向"));
        auto* grid = new QGridLayout(box);
        for (int k = 0; k < 3; ++k) {
            auto* e = new Na3DViewInputEdit();
            e->setValueKind(3);
            e->setObjectName(QString::number(ids[group * 3 + k]));
            edits[group * 3 + k] = e;
            grid->addWidget(new QLabel(QString::fromUtf8(axes[k])), k, 0);
            grid->addWidget(e, k, 1);
        }
        layout->addWidget(box);
    }
    layout->addWidget(NaDialogExchange::okCancel(this));
}

void NaSetJointParamDlg::showValues(const Na3DPoint& p, const Na3DPoint& d) {
    const double v[6] = {p.x, p.y, p.z, d.x, d.y, d.z};
    for (int i = 0; i < 6; ++i)
        NaDialogExchange::writeFloat(edits[i], static_cast<float>(v[i]));
}

bool NaSetJointParamDlg::readValues(Na3DPoint& p, Na3DPoint& d) {
    float v[6];
    for (int i = 0; i < 6; ++i)
        if (!NaDialogExchange::readFloat(edits[i], v[i])) return false;
    // Reached only when all six fields could be read, so a failed read leaves p and d as they
    // were.
    p = Na3DPoint(v[0], v[1], v[2]);
    d = Na3DPoint(v[3], v[4], v[5]);
    return true;
}

void NaSetJointParamDlg::accept() {
    Na3DPoint p, d;
    // The values serve only as a check here; a finish handler that needs them calls readValues
    // itself.
    if (!readValues(p, d)) return;
    okFlag = true;
    if (finish) finish();
}

void NaSetJointParamDlg::reject() {
    okFlag = false;
    if (finish) finish();
}

void NaSetJointParamDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}
