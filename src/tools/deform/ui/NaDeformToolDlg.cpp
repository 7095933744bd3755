/*
 * Runs the panel that stays open while a global deformation is adjusted. Button presses go from
 * the edits through readFields into `values`, are adjusted there, and are then sent to the handler
 * with setParameters. In the other direction, setAmount and setRange put new numbers into `values`
 * and the edits without calling the handler. The handler pointer may be cleared by detach while
 * the panel still exists, so it is tested before each use. The seven subclasses differ only in the
 * tool description they pass to the base.
 */
#include "tools/deform/ui/NaDeformToolDlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "tools/deform/NaGlobalCPointMoveHandler.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

bool readNumber(const Na3DViewInputEdit* edit, double& out) {
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// The enum value is the index, so a kind must lie in 0..6; a new kind needs another slot here. The
// reference points into static storage, which lets closeEvent assign through it.
int& NaDeformToolDlg::rememberedProfile(NaDeformKind kind) {
    static int profiles[7] = {0, 0, 0, 0, 0, 0, 0};
    return profiles[static_cast<int>(kind)];
}

// `info` is kept by reference and read again in closeEvent, so it must outlive the panel. The
// remembered profile is put into `values` before the combo box is built, and the final showFields
// selects it.
NaDeformToolDlg::NaDeformToolDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager,
                                 const NaDeformToolInfo& info)
    : NaToolDialog(manager, QString::fromWCharArray(info.name)), m_info(info), m_handler(handler) {
    setObjectName(QString::number(info.panelId));
    values.profile = rememberedProfile(info.kind);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_amount = makeEdit(this, info.amountEditId, 3);
    m_range = makeEdit(this, 1407, 4);
    // The flag after each bound tells whether that bound applies: the second case has a lower
    // limit of 0 and its upper 0 is only a filler.
    switch (info.rangeLimits) {
        case NaDeformRangeLimits::ZeroToOne:
            m_range->setRealRange(0, true, 1, true);
            break;
        case NaDeformRangeLimits::MinimumZero:
            m_range->setRealRange(0, true, 0, false);
            break;
        case NaDeformRangeLimits::None:
            break;
    }
    grid->addWidget(new QLabel(QString::fromWCharArray(info.amountLabel), this), 0, 0);
    grid->addWidget(m_amount, 0, 1);
    grid->addWidget(new QLabel(QString::fromWCharArray(info.rangeLabel), this), 1, 0);
    grid->addWidget(m_range, 1, 1);
    // The combo index is itself the profile number, so the order of the items matters and depends
    // on profileCount: the spline is 3 in the four-item list and 2 in the three-item list. Without
    // a label there is no box, and m_profile stays null, which the other methods test for.
    if (info.profileLabel) {
        m_profile = new QComboBox(this);
        m_profile->setObjectName(QStringLiteral("1335"));
        if (info.profileCount == 4)
            m_profile->addItems({QStringLiteral("直線"), QStringLiteral("2次関数（凸）"),
                                 QStringLiteral("2次関数（凹）"), QStringLiteral("スプライン")});
        else
            m_profile->addItems(
                {QStringLiteral("直線"), QStringLiteral("2次関数"), QStringLiteral("スプライン")});
        grid->addWidget(new QLabel(QString::fromWCharArray(info.profileLabel), this), 2, 0);
        grid->addWidget(m_profile, 2, 1);
    }
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton(QStringLiteral("適用"), this);
    apply->setObjectName(QStringLiteral("1078"));
    auto* zero = new QPushButton(QStringLiteral("0"), this);
    zero->setObjectName(QStringLiteral("1621"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("2"));
    for (QPushButton* b : {apply, zero, close}) {
        // Keeps Enter from pressing whichever of these buttons has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(apply, &QPushButton::clicked, this, &NaDeformToolDlg::onApply);
    connect(zero, &QPushButton::clicked, this, &NaDeformToolDlg::onZero);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // `activated` is emitted only when the user picks an item, so the setCurrentIndex in
    // showFields does not come back as a profile change.
    if (m_profile)
        connect(m_profile, &QComboBox::activated, this, [this](int) { onProfileChanged(); });
    onOk = onCancel = [this] { endTool(); };
    showFields();
}

// Clearing the callbacks as well as the pointer keeps a later OK or cancel from running endTool
// through them. The buttons still update the panel's own values afterwards.
void NaDeformToolDlg::detach() {
    m_handler = nullptr;
    onOk = onCancel = nullptr;
}

// In the normal mode it is all or nothing: one bad field leaves `values` as it was. In the quiet
// mode each good field is stored and a bad one keeps its old value. With 30 and "abc" typed over a
// stored range of 0.5, a quiet read stores 30, keeps 0.5, takes the profile and returns false.
bool NaDeformToolDlg::readFields(bool quietly) {
    m_amount->normalizeText();
    m_range->normalizeText();
    // Starting from the stored values is what makes a field that fails to read write its old
    // number back below.
    double amount = values.amountField, range = values.rangeField;
    const bool amountRead = readNumber(m_amount, amount);
    const bool rangeRead = readNumber(m_range, range);
    if (!quietly && (!amountRead || !rangeRead)) {
        // The focus goes to the field that failed, or to the amount when both did.
        naMessage(QStringLiteral("数字を入力してください。"), QMessageBox::Warning, this);
        (amountRead ? m_range : m_amount)->setFocus();
        return false;
    }
    values.amountField = static_cast<float>(amount);
    values.rangeField = static_cast<float>(range);
    if (m_profile) values.profile = m_profile->currentIndex();
    return amountRead && rangeRead;
}

void NaDeformToolDlg::showFields() {
    setValue(m_amount, values.amountField);
    setValue(m_range, values.rangeField);
    if (m_profile) m_profile->setCurrentIndex(values.profile);
}

// `values.apply` runs before the handler is called because it may change the numbers to be sent;
// the fields are shown again for the same reason.
void NaDeformToolDlg::onApply() {
    if (!readFields()) return;
    values.apply();
    if (m_handler) m_handler->setParameters(values.amountField, values.rangeField);
    showFields();
}

// The handler is given a literal 0 for the amount while the range just read is kept, so only the
// amount is reset.
void NaDeformToolDlg::onZero() {
    if (!readFields()) return;
    values.zero();
    if (m_handler) m_handler->setParameters(0, values.rangeField);
    showFields();
}

// readFields is what moves the newly chosen index into `values`, so it must run before the handler
// is called.
void NaDeformToolDlg::onProfileChanged() {
    if (!readFields()) return;
    // Clamped for the application; the field is not shown again.
    values.clampRange();
    if (m_handler) m_handler->setParameters(values.amountField, values.rangeField);
}

// Only the panel changes here. Since the handler is not called, it can report a drag without being
// asked to apply it again.
void NaDeformToolDlg::setAmount(double value) {
    values.setAmount(value);
    showFields();
}

void NaDeformToolDlg::setRange(double value) {
    values.rangeField = static_cast<float>(value);
    showFields();
}

// The read is quiet so that unreadable text cannot raise a message during closing, and its result
// is ignored. The profile is stored before the base class handles the close.
void NaDeformToolDlg::closeEvent(QCloseEvent* event) {
    readFields(true);
    if (m_profile) rememberedProfile(m_info.kind) = values.profile;
    NaToolDialog::closeEvent(event);
}

NaTwistDlg::NaTwistDlg(NaGlobalCPointMoveHandler* h, Na3DViewManager* m)
    : NaDeformToolDlg(h, m, naDeformToolInfo(NaDeformKind::Twist)) {}
NaBendDlg::NaBendDlg(NaGlobalCPointMoveHandler* h, Na3DViewManager* m)
    : NaDeformToolDlg(h, m, naDeformToolInfo(NaDeformKind::Bend)) {}
NaTaperDlg::NaTaperDlg(NaGlobalCPointMoveHandler* h, Na3DViewManager* m)
    : NaDeformToolDlg(h, m, naDeformToolInfo(NaDeformKind::Taper)) {}
NaWringDlg::NaWringDlg(NaGlobalCPointMoveHandler* h, Na3DViewManager* m)
    : NaDeformToolDlg(h, m, naDeformToolInfo(NaDeformKind::Wring)) {}
NaShearDlg::NaShearDlg(NaGlobalCPointMoveHandler* h, Na3DViewManager* m)
    : NaDeformToolDlg(h, m, naDeformToolInfo(NaDeformKind::Shear)) {}
NaCrushDlg::NaCrushDlg(NaGlobalCPointMoveHandler* h, Na3DViewManager* m)
    : NaDeformToolDlg(h, m, naDeformToolInfo(NaDeformKind::Crush)) {}
NaPinchDlg::NaPinchDlg(NaGlobalCPointMoveHandler* h, Na3DViewManager* m)
    : NaDeformToolDlg(h, m, naDeformToolInfo(NaDeformKind::Pinch)) {}

// Only `info.kind` is used: the chosen subclass looks up its own description, so other fields of a
// modified `info` would have no effect. The switch has no default, which lets compilers warn about
// an unhandled kind; a value outside the enum's names yields nullptr.
NaDeformToolDlg* naMakeDeformToolDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager,
                                     const NaDeformToolInfo& info) {
    switch (info.kind) {
        case NaDeformKind::Twist:
            return new NaTwistDlg(handler, manager);
        case NaDeformKind::Bend:
            return new NaBendDlg(handler, manager);
        case NaDeformKind::Taper:
            return new NaTaperDlg(handler, manager);
        case NaDeformKind::Wring:
            return new NaWringDlg(handler, manager);
        case NaDeformKind::Shear:
            return new NaShearDlg(handler, manager);
        case NaDeformKind::Crush:
            return new NaCrushDlg(handler, manager);
        case NaDeformKind::Pinch:
            return new NaPinchDlg(handler, manager);
    }
    return nullptr;
}
