/*
 * Reads the count, twist and scale for a copy along a path and starts the copy. The constructor
 * fills values from the last accepted OK, and showFields writes them into the widgets. OnOK takes
 * the edits back, checks the count, remembers the values and only then runs the handler's
 * copyAlongPaths, which reads the dialog's values itself. What is typed therefore counts only
 * after takeFields has succeeded.
 */
#include "tools/copy/NaPathCopyDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "tools/copy/NaCopyDialogSupport.h"
#include "tools/copy/NaCopyFields.h"
#include "tools/copy/NaCopyOperations.h"
#include "tools/copy/NaPathCopyHandler.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Outlives each dialog: only OnOK writes it, and the next constructor copies it.
NaCopyMath::PathCopyValues g_values;

}  // namespace

NaCopyMath::PathCopyValues NaPathCopyDlg::remembered() {
    return g_values;
}

NaPathCopyDlg::NaPathCopyDlg(Na3DViewManager* manager, NaPathCopyHandler* handler)
    : NaToolDialog(manager, QStringLiteral("経路に沿った複製")), values(g_values),
      m_handler(handler) {
    setObjectName(QStringLiteral("370"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("経路となる\n線分、ポリラインを\n選んでください。"), this));
    auto* grid = new QGridLayout;
    grid->addWidget(makeLabel(this, 0, QStringLiteral("複製回数：")), 0, 0);
    m_count = makeEdit(this, 1199, 2);
    m_count->setIntRange(1, true, NaCopyMath::kMaxCopyCount, true);
    grid->addWidget(m_count, 0, 1);
    m_plusOne = makeLabel(this, 1609, QStringLiteral("+1"));
    grid->addWidget(m_plusOne, 0, 2);
    m_match = new QCheckBox(QStringLiteral("中心を合わせる"), this);
    m_match->setObjectName(QStringLiteral("1109"));
    grid->addWidget(m_match, 1, 0, 1, 3);
    grid->addWidget(makeLabel(this, 0, QStringLiteral("回転：")), 2, 0);
    m_twist = makeEdit(this, 1572, 3);
    grid->addWidget(m_twist, 2, 1);
    grid->addWidget(makeLabel(this, 0, QStringLiteral("度")), 2, 2);
    grid->addWidget(makeLabel(this, 0, QStringLiteral("拡大：")), 3, 0);
    m_scale = makeEdit(this, 1251, 3);
    grid->addWidget(m_scale, 3, 1);
    grid->addWidget(makeLabel(this, 0, QStringLiteral("倍")), 3, 2);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_match, &QCheckBox::clicked, this, [this] { OnMatchCentre(); });
    onOk = [this] { OnOK(); };
    onCancel = [this] { OnCancel(); };
    // The widgets, the visibility of the +1 label among them, are set before the window is placed
    // and shown.
    showFields();
    placeAndShow();
}

// The locals are committed together after the third read, so a scale that cannot be read leaves
// count and twist unchanged too.
bool NaPathCopyDlg::takeFields() {
    int count = values.count;
    float twist = values.twist, scale = values.scale;
    if (!NaCopyFields::readInt(m_count, count, this) ||
        !NaCopyFields::readFloat(m_twist, twist, this) ||
        !NaCopyFields::readFloat(m_scale, scale, this))
        return false;
    values.count = count;
    values.twist = twist;
    values.scale = scale;
    values.matchCentre = m_match->isChecked();
    return true;
}

void NaPathCopyDlg::showFields() {
    NaCopyFields::showInt(m_count, values.count);
    NaCopyFields::showFloat(m_twist, values.twist);
    NaCopyFields::showFloat(m_scale, values.scale);
    m_match->setChecked(values.matchCentre);
    m_plusOne->setVisible(values.matchCentre);
}

void NaPathCopyDlg::OnMatchCentre() {
    if (!takeFields()) {
        // The failed read did not touch values.matchCentre, so the box returns to it and the +1
        // label still fits.
        m_match->setChecked(values.matchCentre);
        return;
    }
    m_plusOne->setVisible(values.matchCentre);
}

void NaPathCopyDlg::OnOK() {
    if (!takeFields()) return;
    // An empty text means the count is accepted. A refused count stays in values but does not
    // reach g_values.
    const std::wstring refusal = NaCopyOperations::countMessage(values.count);
    if (!refusal.empty()) {
        naMessage(QString::fromStdWString(refusal), QMessageBox::Warning, this);
        return;
    }
    // Stored before the run, so the values are kept even when no path is selected and nothing is
    // copied.
    g_values = values;
    // m_handler is tested when the copy runs because detachHandler can clear it.
    naRunCopy(this, m_manager, [this] { return m_handler && m_handler->copyAlongPaths(); },
              NaCopyOperations::kNoPath);
}

void NaPathCopyDlg::OnCancel() {
    if (m_manager) m_manager->endTool();
}
