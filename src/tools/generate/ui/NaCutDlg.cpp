/*
 * Builds the option boxes from one of two static records, chosen by the edge slit flag. The query
 * methods read the live check boxes, a click on the button leaves through the `cut` callback, and
 * the destructor writes the boxes back for the next dialog of the same tool.
 */
#include "tools/generate/ui/NaCutDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct CutOptions {
    bool closeLine = false, grid = false, front = false, connect = true;
};

// The slit record starts with front side only on and connecting off, the reverse of the cut
// record's defaults.
CutOptions& remembered(bool edgeSlit) {
    static CutOptions cut;
    static CutOptions slit{false, false, true, false};
    return edgeSlit ? slit : cut;
}

}  // namespace

NaCutDlg::NaCutDlg(bool edgeSlit)
    : NaGenerateToolDlg(edgeSlit ? QStringLiteral("辺の切断") : QStringLiteral("図形を切断")),
      m_edgeSlit(edgeSlit) {
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    cutButton = new QPushButton(QStringLiteral("切断"), this);
    cutButton->setEnabled(false);
    layout->addWidget(cutButton);
    const CutOptions& o = remembered(edgeSlit);
    closeCheck = new QCheckBox(QStringLiteral("切断線を閉じる"), this);
    closeCheck->setChecked(o.closeLine);
    layout->addWidget(closeCheck);
    gridCheck = new QCheckBox(edgeSlit ? QStringLiteral("描画平面のグリッドに合わせる")
                                       : QStringLiteral("描画平面のグリッド"),
                              this);
    gridCheck->setChecked(o.grid);
    layout->addWidget(gridCheck);
    frontCheck = new QCheckBox(QStringLiteral("表側のみ切断"), this);
    frontCheck->setChecked(o.front);
    layout->addWidget(frontCheck);
    // For an edge slit connectCheck stays null, which is why connects() tests the pointer first
    // and answers false.
    if (!edgeSlit) {
        connectCheck = new QCheckBox(QStringLiteral("連結（細分割曲面）"), this);
        connectCheck->setChecked(o.connect);
        layout->addWidget(connectCheck);
    }
    connect(cutButton, &QPushButton::clicked, this, [this] {
        if (cut) cut();
    });
}

// The child check boxes still exist here, since the base destructor deletes them after this body.
NaCutDlg::~NaCutDlg() {
    CutOptions& o = remembered(m_edgeSlit);
    o.closeLine = closesLine();
    o.grid = snapsToGrid();
    o.front = frontOnly();
    o.connect = connects();
}

bool NaCutDlg::closesLine() const {
    return closeCheck->isChecked();
}

bool NaCutDlg::snapsToGrid() const {
    return gridCheck->isChecked();
}

bool NaCutDlg::frontOnly() const {
    return frontCheck->isChecked();
}

bool NaCutDlg::connects() const {
    return connectCheck && connectCheck->isChecked();
}
