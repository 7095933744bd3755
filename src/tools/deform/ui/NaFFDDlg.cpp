/*
 * Shows and edits the displacement of the selected lattice vertices. The panel keeps its numbers
 * in user coordinates while the handler works with world vectors, so showMoveVector converts on
 * the way in and onApply on the way out. `values` holds the state between the two, and detach cuts
 * the link to the handler.
 */
#include "tools/deform/ui/NaFFDDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "tools/deform/NaFFDHandler.h"
#include "viewmanager/Na3DViewManager.h"

NaFFDDlg::NaFFDDlg(NaFFDHandler* handler, Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("枠変形")), m_handler(handler) {
    setObjectName(QStringLiteral("252"));
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("移動量"), this);
    auto* grid = new QGridLayout(box);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    // The axis number is added to the base ids, giving labels 1670 to 1672 and edits 1170 to 1172
    // for X, Y and Z.
    for (int a = 0; a < 3; ++a) {
        QLabel* label = makeLabel(box, 1670 + a, QString::fromUtf8(names[a]));
        m_edits[a] = makeEdit(box, 1170 + a, 3);
        colourAxis(label, m_edits[a], a);
        grid->addWidget(label, a, 0);
        grid->addWidget(m_edits[a], a, 1);
    }
    outer->addWidget(box);
    auto* row = new QHBoxLayout;
    m_apply = new QPushButton(QStringLiteral("適用"), this);
    m_apply->setObjectName(QStringLiteral("1333"));
    auto* zero = new QPushButton(QStringLiteral("0"), this);
    zero->setObjectName(QStringLiteral("1621"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("1320"));
    for (QPushButton* b : {m_apply, zero, close}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    outer->addLayout(row);
    connect(m_apply, &QPushButton::clicked, this, &NaFFDDlg::onApply);
    connect(zero, &QPushButton::clicked, this, &NaFFDDlg::onZero);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    onOk = onCancel = [this] { endTool(); };
    showFields();
    // Move input starts disabled until enableMoveInput(true) is called; the "0" and close buttons
    // are not affected.
    enableMoveInput(false);
}

void NaFFDDlg::detach() {
    m_handler = nullptr;
    onOk = onCancel = nullptr;
}

// The apply button can answer for the edits too, because enableMoveInput switches them together.
bool NaFFDDlg::moveInputEnabled() const {
    return m_apply->isEnabled();
}

void NaFFDDlg::enableMoveInput(bool on) {
    for (Na3DViewInputEdit* e : m_edits) e->setEnabled(on);
    m_apply->setEnabled(on);
}

// Numbers are collected in a local array and stored only after all three have read. With "1", "2"
// and "x" typed, the message appears, Z gets the focus and `values` keeps its former X and Y.
bool NaFFDDlg::readFields() {
    float v[3];
    for (int a = 0; a < 3; ++a) {
        m_edits[a]->normalizeText();
        bool ok = false;
        const double d = m_edits[a]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            naMessage(QStringLiteral("数字を入力してください。"), QMessageBox::Warning, this);
            m_edits[a]->setFocus();
            return false;
        }
        v[a] = static_cast<float>(d);
    }
    for (int a = 0; a < 3; ++a) values.fields[a] = v[a];
    return true;
}

void NaFFDDlg::showFields() {
    for (int a = 0; a < 3; ++a) setValue(m_edits[a], values.fields[a]);
}

// Converts a copy, as the argument belongs to the caller. Without a manager or document the world
// components are shown unconverted.
void NaFFDDlg::showMoveVector(const Na3DPoint& world) {
    Na3DPoint v = world;
    if (m_manager && m_manager->document()) m_manager->document()->VectorWorldToUCS(v);
    values.show(v);
    showFields();
}

// `total` comes back in user coordinates and is converted in place, so from that line on it is a
// world vector, as the handler expects.
void NaFFDDlg::onApply() {
    if (!readFields()) return;
    Na3DPoint total = values.apply();
    showFields();
    if (m_manager && m_manager->document()) m_manager->document()->VectorUCSToWorld(total);
    if (m_handler) m_handler->applyMoveVector(total);
}

// Does not read the fields, so unreadable text cannot block the reset; it is overwritten. A zero
// displacement is the same in both coordinate systems and needs no conversion.
void NaFFDDlg::onZero() {
    values.show(Na3DPoint(0, 0, 0));
    showFields();
    if (m_handler) m_handler->applyMoveVector(Na3DPoint(0, 0, 0));
}
