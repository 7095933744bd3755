/*
 * Edits a metaball's deformations as 24 numbers and accepts them only as a complete valid set.
 * editImplicitWarp copies the chain into values, the dialog fills its fields from there when it is
 * shown, and OK parses the fields into a local array, runs check on it and only then stores it in
 * values for the chain to take over. Group g and axis a share the index g * 3 + a in the fields
 * and the values, so row g of the range table must stay in step with the chain's dialog values.
 */
#include "figures/metaball/ui/NaWarpImplicitSurfDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "foundation/NaReadableNumber.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "figures/metaball/ui/NaMetaDialogButtons.h"

namespace {
// An empty unit string makes the constructor leave out the unit label. Both lo and hi are
// themselves allowed values.
struct Group {
    const char* title;
    int ids[3];
    const char* unit;
    float lo, hi;
};
// In the order the deformations are applied. Shear, rotation, move and twist have wide ranges
// that only keep out values no surface can be built from (a 1e30 shear); every range lies
// within what a document file may hold (Na3DVImplicitWarp::withinLimits).
const Group kGroups[8] = {
    {"せん断(1)", {1374, 1375, 1376}, "倍", -100, 100},
    {"拡大(2)", {1370, 1371, 1373}, "倍", 0.1f, 5},
    {"回転(3)", {1181, 1183, 1184}, "度", -36000, 36000},
    {"移動(4)", {1170, 1171, 1172}, "", -1000000, 1000000},
    {"先細り(5)", {1190, 1192, 1194}, "倍", -1, 1},
    {"ねじる(6)", {1173, 1174, 1176}, "度", -36000, 36000},
    {"曲げる(7)", {1178, 1180, 1187}, "度", -360, 360},
    {"絞る(8)", {1196, 1198, 1200}, "倍", -1, 1},
};

}  // namespace

NaWarpImplicitSurfDlg::NaWarpImplicitSurfDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("変形"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    static const QString axes[3] = {QStringLiteral("Ｘ："), QStringLiteral("Y："),
                                    QStringLiteral("Ｚ：")};
    int label = 1670;
    for (int g = 0; g < 8; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(kGroups[g].title), this);
        auto* inner = new QGridLayout(box);
        for (int a = 0; a < 3; ++a) {
            auto* l = new QLabel(axes[a], box);
            // The labels are numbered straight through from 1670 to 1693, while the edits take
            // their numbers from the table.
            l->setObjectName(QStringLiteral("label%1").arg(label++));
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, naAxisColour(a));
            l->setPalette(p);
            auto* e = new Na3DViewInputEdit(box);
            e->setObjectName(QStringLiteral("edit%1").arg(kGroups[g].ids[a]));
            e->setValueKind(g == 1 ? 4 : 3);
            m_edits[g * 3 + a] = e;
            inner->addWidget(l, a, 0);
            inner->addWidget(e, a, 1);
            if (*kGroups[g].unit)
                inner->addWidget(new QLabel(QString::fromUtf8(kGroups[g].unit), box), a, 2);
        }
        // Four groups to a row: g = 5 lands in row 1, column 1.
        grid->addWidget(box, g / 4, g % 4);
    }
    top->addLayout(grid);
    top->addWidget(
        new QLabel(QStringLiteral("かっこの中の数字は、変形される順番を表しています。"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    naAddMetaOkCancel(this, buttons);
    top->addLayout(buttons);
}

void NaWarpImplicitSurfDlg::showEvent(QShowEvent* event) {
    for (int i = 0; i < 24; ++i) {
        m_edits[i]->setText(QString::fromStdString(naReadableFloat(values[i])));
        m_edits[i]->normalizeText();
    }
    QDialog::showEvent(event);
}

// The first test that fails decides the message. NaN has to be caught up front, because both
// comparisons of the range test are false for it and would let it through.
std::wstring NaWarpImplicitSurfDlg::check(const float v[24]) {
    // Infinity and NaN read as numbers but are none.
    for (int i = 0; i < 24; ++i)
        if (!std::isfinite(v[i])) return L"数字を入力してください。";
    // The scale's own message first: a factor below 0.1 collapses the metaball.
    for (int a = 0; a < 3; ++a)
        if (v[3 + a] < 0.1f) return L"拡大は、0.1より大きな値を指定して下さい。";
    // Scale factors below 0.1 have already returned, so for the scale group only the upper limit
    // of 5 can still fail here.
    for (int g = 0; g < 8; ++g) {
        for (int a = 0; a < 3; ++a) {
            const float x = v[g * 3 + a];
            if (x < kGroups[g].lo || x > kGroups[g].hi)
                return QStringLiteral("%1 から %2 までの数字を入力してください。")
                    .arg(static_cast<double>(kGroups[g].lo), 0, 'g', 10)
                    .arg(static_cast<double>(kGroups[g].hi), 0, 'g', 10)
                    .toStdWString();
        }
    }
    return std::wstring();
}

void NaWarpImplicitSurfDlg::accept() {
    float read[24];
    for (int i = 0; i < 24; ++i) {
        bool ok = false;
        // Apart from blanks around it the whole text must be a number, so an empty field is
        // refused too and gets the focus.
        const double x = m_edits[i]->text().trimmed().toDouble(&ok);
        if (!ok) {
            naMessage(QStringLiteral("数字を入力してください。"), QMessageBox::Warning, this);
            m_edits[i]->setFocus();
            return;
        }
        read[i] = static_cast<float>(x);
    }
    const std::wstring message = check(read);
    if (!message.empty()) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    // Reached only when all 24 numbers have passed, so a refused OK leaves values as they were.
    for (int i = 0; i < 24; ++i) values[i] = read[i];
    QDialog::accept();
}

bool editImplicitWarp(Na3DVImplicitWarp*& chain, float ex, float ey, float ez, QWidget* parent) {
    bool made = false;
    if (!chain) {
        // A fresh chain has nothing set: giving it the extent builds no warp.
        chain = new Na3DVImplicitWarp;
        chain->setExtent(ex, ey, ez);
        made = true;
    }
    NaWarpImplicitSurfDlg dlg(parent);
    chain->toDialogValues(dlg.values);
    if (dlg.exec() != QDialog::Accepted) {
        // Cancel deletes only a chain made in this call and sets the caller's pointer back to
        // null; a chain that was passed in is left as it is.
        if (made) {
            delete chain;
            chain = nullptr;
        }
        return false;
    }
    chain->fromDialogValues(dlg.values);
    // The chain may be deleted here, so a copy of the pointer taken before the call must not be
    // used afterwards.
    Na3DVImplicitWarp::rebuildOrDelete(chain);
    return true;
}
