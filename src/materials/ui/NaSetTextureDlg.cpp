/*
 * Lets the user choose a texture and how it is laid on figures, and passes the work to a
 * NaSetTextureHandler. The values member is the shared state: showValues() writes it to the
 * controls and readValues() takes it back, so handlers that change part of it read first and show
 * afterwards. Applying, removing, finishing and cancelling are calls on the handler, which must
 * therefore outlive the dialog's use of it.
 */
#include "materials/ui/NaSetTextureDlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaReadableNumber.h"
#include "materials/texture/NaSetTextureHandler.h"
#include "materials/ui/NaSelectTextureDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// The position in this table is the channel number kept in values.channel; kMethods works the same
// way for values.method.
const char* const kChannels[7] = {"標準",   "凹凸",         "透明度", "光沢",
                                  "反射率", "クリッピング", "発光"};
const char* const kMethods[4] = {"平行投影", "円筒", "球", "直方体"};
// The direction is kept as text and not as an index, so values.direction has to match one of these
// strings exactly to be shown.
const char* const kDirections[7] = {"Ｘ軸正から", "Ｘ軸負から", "Ｙ軸正から", "Ｙ軸負から",
                                    "Ｚ軸正から", "Ｚ軸負から", "視線方向"};
// The numeric edits in the order of their members.
enum Edit { kRefX, kRefY, kRefZ, kHCount, kHStart, kAngle, kVCount, kVStart };

}  // namespace

// Shared by the dialogs of one program run: the constructor starts from it and accept() stores the
// mode chosen last.
int NaSetTextureDlg::rememberedMode = 0;

// The edits are left empty here, and readValues() refuses an empty edit. Set values and call
// showValues() before the user works with the dialog.
NaSetTextureDlg::NaSetTextureDlg(NaSetTextureHandler* handler, QWidget* parent)
    : m_handler(handler) {
    setObjectName(QStringLiteral("NaSetTextureDlg"));
    setWindowTitle(QStringLiteral("テクスチャの設定"));
    NaToolWindow::adopt(this, parent, NaToolWindow::Focus::MovesToWindow);
    mode = rememberedMode;
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_channel = new QComboBox(this);
    m_method = new QComboBox(this);
    m_direction = new QComboBox(this);
    for (const char* c : kChannels) m_channel->addItem(QString::fromUtf8(c));
    for (const char* c : kMethods) m_method->addItem(QString::fromUtf8(c));
    for (const char* c : kDirections) m_direction->addItem(QString::fromUtf8(c));
    form->addRow(QStringLiteral("テクスチャの種類："), m_channel);
    form->addRow(QStringLiteral("貼り付け方法："), m_method);
    form->addRow(QStringLiteral("投影方向："), m_direction);
    top->addLayout(form);
    auto* row = new QHBoxLayout;
    auto* select = new QPushButton(QStringLiteral("選択..."), this);
    m_apply = new QPushButton(QStringLiteral("適用"), this);
    m_expand = new QPushButton(QStringLiteral(">>"), this);
    row->addWidget(select);
    row->addWidget(m_apply);
    row->addWidget(m_expand);
    top->addLayout(row);

    m_extension = new QWidget(this);
    auto* ext = new QVBoxLayout(m_extension);
    ext->setContentsMargins(0, 0, 0, 0);
    m_modes = new QButtonGroup(this);
    const char* modeTexts[3] = {"開始位置/枚数の指定", "回転角度の指定", "基準点の指定"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(modeTexts[i]), m_extension);
        // The button id is the mode number, 0 to 2, which readValues() gets back through
        // checkedId().
        m_modes->addButton(r, i);
        ext->addWidget(r);
    }
    auto* reference = new QGroupBox(QStringLiteral("基準点"), m_extension);
    auto* refForm = new QHBoxLayout(reference);
    auto* grid = new QFormLayout;
    const char* labels[8] = {"Ｘ：",
                             "Ｙ：",
                             "Ｚ：",
                             "横方向枚数：",
                             "横方向開始位置：",
                             "回転角度：",
                             "縦方向枚数：",
                             "縦方向開始位置："};
    // The index follows the Edit enum. The first three edits are the reference point and go into
    // its group box, the other five into the form below.
    for (int i = 0; i < 8; ++i) {
        m_edits[i] = new QLineEdit(m_extension);
        auto* v = new QDoubleValidator(m_edits[i]);
        // Matches the C locale used by readValues(), so a decimal point is accepted whatever the
        // system's locale is.
        v->setLocale(QLocale::c());
        m_edits[i]->setValidator(v);
        if (i < 3) {
            refForm->addWidget(new QLabel(QString::fromUtf8(labels[i]), reference));
            refForm->addWidget(m_edits[i]);
        } else {
            grid->addRow(QString::fromUtf8(labels[i]), m_edits[i]);
        }
    }
    ext->addWidget(reference);
    ext->addLayout(grid);
    auto* reset = new QPushButton(QStringLiteral("0"), m_extension);
    ext->addWidget(reset);
    top->addWidget(m_extension);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    auto* remove = new QPushButton(QStringLiteral("削除"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    top->addLayout(buttons);

    connect(select, &QPushButton::clicked, this, &NaSetTextureDlg::OnSelect);
    connect(m_apply, &QPushButton::clicked, this, &NaSetTextureDlg::OnApply);
    connect(m_expand, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(reset, &QPushButton::clicked, this, &NaSetTextureDlg::OnReset);
    connect(remove, &QPushButton::clicked, this, &NaSetTextureDlg::OnRemove);
    connect(m_ok, &QPushButton::clicked, this, &NaSetTextureDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaSetTextureDlg::reject);
    // activated is emitted for a user's choice and not for setCurrentIndex(), so showValues() does
    // not set off these handlers. The views take the channel from the signal's argument.
    connect(m_channel, qOverload<int>(&QComboBox::activated), this, [this](int channel) {
        readValues();
        if (Na3DViewManager* m = m_handler->manager())
            for (int i = 0; i < m->viewCount(); ++i)
                if (Na3DView* v = m->getView(i)) v->setTextureChannel(channel);
        m_handler->clearApplied();
    });
    connect(m_method, qOverload<int>(&QComboBox::activated), this,
            [this] { m_handler->clearApplied(); });
    connect(m_direction, qOverload<int>(&QComboBox::activated), this, [this] {
        // showValues() below rewrites all the controls from values. Without this read, the combo
        // box would jump back to the former direction and numbers just typed would be lost.
        readValues();
        takeDefaultReference();
        m_handler->clearApplied();
        showValues();
    });
    connect(m_modes, &QButtonGroup::idClicked, this, [this] {
        // Brings mode up to date before the prompt is refreshed.
        readValues();
        if (Na3DViewManager* m = m_handler->manager()) m->updatePrompt();
    });
    // OK, apply and the expand button stay disabled until enableApply(true), which OnSelect()
    // calls once a texture is chosen.
    enableApply(false);
    setExpanded(false);
}

QPushButton* NaSetTextureDlg::button(const QString& text) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void NaSetTextureDlg::enableApply(bool on) {
    m_ok->setEnabled(on);
    m_apply->setEnabled(on);
    m_expand->setEnabled(on);
}

void NaSetTextureDlg::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_extension->setVisible(expanded);
    m_expand->setText(expanded ? QStringLiteral("<<") : QStringLiteral(">>"));
    // Lets the window shrink or grow to its new contents, so it has to come after the visibility
    // change.
    adjustSize();
}

void NaSetTextureDlg::setSurfacesOnly() {
    // NURBS surfaces and height fields lay the texture out by their own parameters: only the
    // channel, the starts and the counts apply to them.
    m_direction->setEnabled(false);
    m_method->setEnabled(false);
    // Ids 1 and 2 are the rotation and reference point modes, which leaves id 0, the starts and
    // counts. The dialog has no step that enables these controls again.
    m_modes->button(1)->setEnabled(false);
    m_modes->button(2)->setEnabled(false);
    for (int i : {kRefX, kRefY, kRefZ, kAngle}) m_edits[i]->setEnabled(false);
}

void NaSetTextureDlg::showValues() {
    m_channel->setCurrentIndex(values.channel);
    m_method->setCurrentIndex(values.method);
    // In a combo box that is not editable, a text without a matching entry leaves the current
    // choice as it is.
    m_direction->setCurrentText(QString::fromStdWString(values.direction));
    if (QAbstractButton* b = m_modes->button(mode)) b->setChecked(true);
    // This order must stay that of the Edit enum, because readValues() picks the numbers out by
    // those names.
    const float numbers[8] = {values.referenceX,      values.referenceY,      values.referenceZ,
                              values.horizontalCount, values.horizontalStart, values.rotation,
                              values.verticalCount,   values.verticalStart};
    for (int i = 0; i < 8; ++i) m_edits[i]->setText(QString::fromStdString(naReadableFloat(numbers[i])));
}

// All eight edits are parsed before values is touched, so one bad number leaves the former
// settings whole. The edits of a collapsed extension are checked as well.
bool NaSetTextureDlg::readValues() {
    float numbers[8];
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        numbers[i] = QLocale::c().toFloat(m_edits[i]->text(), &ok);
        if (!ok) {
            naMessage(QStringLiteral("数値を入力してください。"), QMessageBox::Warning, this);
            m_edits[i]->setFocus();
            return false;
        }
    }
    values.channel = m_channel->currentIndex();
    values.method = m_method->currentIndex();
    values.direction = m_direction->currentText().toStdWString();
    // checkedId() is -1 while no mode button is checked; that counts as mode 0.
    mode = std::max(0, m_modes->checkedId());
    values.referenceX = numbers[kRefX];
    values.referenceY = numbers[kRefY];
    values.referenceZ = numbers[kRefZ];
    values.horizontalCount = numbers[kHCount];
    values.horizontalStart = numbers[kHStart];
    values.rotation = numbers[kAngle];
    values.verticalCount = numbers[kVCount];
    values.verticalStart = numbers[kVStart];
    return true;
}

void NaSetTextureDlg::OnSelect() {
    if (!readValues()) return;
    Na3DViewManager* m = m_handler->manager();
    CTalvixDoc* doc = m ? m->document() : nullptr;
    if (!doc) return;
    // Looks up the row of the handler's present texture to preselect it. When the texture is not
    // in the document's list, index stays -1 and the form opens without a selection.
    int index = -1;
    for (size_t i = 0; i < doc->m_textures.size(); ++i)
        if (doc->m_textures[i] == m_handler->texture()) index = static_cast<int>(i);
    if (!naSelectTexture(doc, index, this)) return;
    // The index is tested against the list as it stands after the modal form, in which textures
    // can be created.
    if (index < 0 || index >= static_cast<int>(doc->m_textures.size())) return;
    m_handler->setTexture(doc->m_textures[static_cast<size_t>(index)]);
    enableApply(true);
    doc->m_sceneChanged = true;
}

void NaSetTextureDlg::OnApply() {
    m_handler->applyAndRedraw();
}

void NaSetTextureDlg::OnReset() {
    // Keeps the channel, method, direction and mode from the controls, since showValues() writes
    // them all back after the numbers are reset.
    if (!readValues()) return;
    values.horizontalCount = 1;
    values.horizontalStart = 0;
    values.rotation = 0;
    values.verticalStart = 0;
    values.verticalCount = 1;
    // Needs the current values in place first, and it replaces only the three reference
    // coordinates.
    takeDefaultReference();
    showValues();
    m_handler->applyAndRedraw();
}

void NaSetTextureDlg::OnRemove() {
    // An unreadable number stops the removal too, after the message from readValues().
    if (!readValues()) return;
    m_handler->removeTextures();
}

// The mode is remembered even when a bad number then keeps the dialog open. Ending the dialog is
// left to the handler's finish().
void NaSetTextureDlg::accept() {
    rememberedMode = std::max(0, m_modes->checkedId());
    if (!readValues()) return;
    m_handler->finish();
}

void NaSetTextureDlg::reject() {
    if (m_closing) return;
    // Set before cancel() is called: if that closes the window, closeEvent() comes back to
    // reject(), and the flag ends the second call at once.
    m_closing = true;
    m_handler->cancel();
}

void NaSetTextureDlg::closeEvent(QCloseEvent* event) {
    // The event is refused so that Qt does not close the window itself; closing it this way
    // becomes a cancel through the handler.
    event->ignore();
    reject();
}

// The handler's point is converted in place from world coordinates to the document's UCS, the form
// in which the edits show it. Without a manager or document it is taken unconverted. The
// coordinates are then narrowed to float.
void NaSetTextureDlg::takeDefaultReference() {
    Na3DPoint r = m_handler->getDefaultReferencePoint();
    if (Na3DViewManager* m = m_handler->manager())
        if (m->document()) m->document()->PointWorldToUCS(r);
    values.referenceX = float(r.x);
    values.referenceY = float(r.y);
    values.referenceZ = float(r.z);
}
