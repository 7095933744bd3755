/*
 * Builds a tabbed settings dialog over its own copy of NaEnvFields and moves values between that
 * copy and the controls. The constructor makes the pages first, then showFields() fills the
 * controls and updateEnabling() greys out the dependent ones. Values come back through exchange(),
 * which runs on OK and also when the auto-save box or a history radio button is clicked, and which
 * stores nothing unless validate() accepts the whole set. Because a click can already store
 * values, a caller must tell OK from Cancel by the dialog result, not by fields().
 */
#include "app/NaEnvSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaColorFrameCtrl.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"

namespace {

// Lives as long as the process and is shared by all sheets; it starts at 0, the first tab.
int g_rememberedPage = 0;

Na3DViewInputEdit* numberEdit(QWidget* parent, int kind) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setValueKind(kind);
    e->setMaximumWidth(90);
    return e;
}

QString num(int v) {
    return QString::number(v);
}
// Eight significant digits with trailing zeros dropped: 0.1f, which is 0.10000000149 as a double,
// shows as "0.1". exchange() parses this text again, so even an untouched real value passes
// through these digits.
QString num(float v) {
    return QString::asprintf("%-.8g", static_cast<double>(v));
}

}  // namespace

// Changes only when a sheet is destroyed: while one is open, this still gives the page it was
// opened with in mind, not its current tab.
int NaEnvSheet::rememberedPage() {
    return g_rememberedPage;
}

// The order matters. The build functions create the controls that showFields() writes to, and
// addTab() appends, so their sequence also fixes the tab indexes that are remembered between
// sheets.
NaEnvSheet::NaEnvSheet(const NaEnvFields& fields, QWidget* parent)
    : QDialog(parent), fields_(fields) {
    setWindowTitle(QStringLiteral("編集画面の設定"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    buildSavePage();
    buildHistoryPage();
    buildDrawPage();
    buildInitPage();
    buildColorPage();
    buildWindowPage();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &NaEnvSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NaEnvSheet::reject);
    layout->addWidget(buttons);
    // The values go in before the enabling is worked out, because updateEnabling() reads the check
    // box and the radio button, not fields_.
    showFields();
    updateEnabling();
    // Clamped to the tabs that exist: with six pages the index ends up in 0 to 5, even if the
    // remembered value is -1, which QTabWidget gives when it has no current tab.
    tabs_->setCurrentIndex(std::clamp(g_rememberedPage, 0, tabs_->count() - 1));
}

// The tab widget can still be read here: Qt deletes child widgets in the base class destructor,
// which runs after this body.
NaEnvSheet::~NaEnvSheet() {
    g_rememberedPage = tabs_->currentIndex();
}

void NaEnvSheet::buildSavePage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    autoSave_ = new QCheckBox(QStringLiteral("自動保存を行う"), page);
    interval_ = numberEdit(page, NaInputEditLogic::UnsignedInt);
    interval_->setIntRange(1, true, 0, false);
    fileCount_ = numberEdit(page, NaInputEditLogic::UnsignedInt);
    fileCount_->setIntRange(1, true, 0, false);
    auto* l1 = new QLabel(QStringLiteral("時間間隔："), page);
    auto* l2 = new QLabel(QStringLiteral("分"), page);
    auto* l3 = new QLabel(QStringLiteral("保存ファイルの個数："), page);
    auto* l4 = new QLabel(QStringLiteral("ファイル名~"), page);
    auto* l5 = new QLabel(QStringLiteral(".vlmまで"), page);
    grid->addWidget(autoSave_, 0, 0, 1, 4);
    grid->addWidget(l1, 1, 0);
    grid->addWidget(interval_, 1, 1);
    grid->addWidget(l2, 1, 2);
    grid->addWidget(l3, 2, 0);
    grid->addWidget(l4, 2, 1);
    grid->addWidget(fileCount_, 2, 2);
    grid->addWidget(l5, 2, 3);
    grid->setRowStretch(3, 1);
    // All that has a meaning only with auto-save on. The check box itself stays out of the list,
    // or it could not be switched on again.
    saveDependents_ = {l1, l2, l3, l4, l5, interval_, fileCount_};
    // Uses clicked, not toggled: setChecked() in showFields() does not emit it, so loading the
    // values never starts an exchange() over half-filled controls. The exchange reads the other
    // pages too, so a value refused there shows its message on this click and leaves the enabling
    // as it was.
    connect(autoSave_, &QCheckBox::clicked, this, [this] {
        if (exchange()) updateEnabling();
    });
    tabs_->addTab(page, QStringLiteral("保存"));
}

void NaEnvSheet::buildHistoryPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    historyAll_ = new QRadioButton(QStringLiteral("編集履歴をすべて保持"), page);
    historyCountRadio_ = new QRadioButton(QStringLiteral("指定の回数だけ保持"), page);
    // Keeps exactly one of the two choices on once one is set. The ids 0 and 1 equal the
    // historyIndex values, but exchange() reads the radio buttons directly and the handler below
    // ignores the id.
    auto* group = new QButtonGroup(page);
    group->addButton(historyAll_, 0);
    group->addButton(historyCountRadio_, 1);
    historyCount_ = numberEdit(page, NaInputEditLogic::UnsignedInt);
    auto* l1 = new QLabel(QStringLiteral("回数："), page);
    auto* l2 = new QLabel(QStringLiteral("回"), page);
    grid->addWidget(historyAll_, 0, 0, 1, 3);
    grid->addWidget(historyCountRadio_, 1, 0, 1, 3);
    grid->addWidget(l1, 2, 0);
    grid->addWidget(historyCount_, 2, 1);
    grid->addWidget(l2, 2, 2);
    grid->setRowStretch(3, 1);
    // Greyed out while the whole history is kept, as the count then has no effect on the choice;
    // the text stays in the edit and is still read by exchange().
    historyDependents_ = {l1, l2, historyCount_};
    connect(group, &QButtonGroup::idClicked, this, [this] {
        if (exchange()) updateEnabling();
    });
    tabs_->addTab(page, QStringLiteral("編集履歴"));
}

void NaEnvSheet::buildDrawPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* cp = new QGroupBox(QStringLiteral("制御点"), page);
    auto* cpl = new QGridLayout(cp);
    cpSize_ = numberEdit(cp, NaInputEditLogic::UnsignedInt);
    cpSize_->setIntRange(1, true, 0, false);
    cube_ = new QCheckBox(QStringLiteral("立方体で表示"), cp);
    cpThisSide_ = new QCheckBox(QStringLiteral("常に手前に表示"), cp);
    cpl->addWidget(new QLabel(QStringLiteral("表示の大きさ："), cp), 0, 0);
    cpl->addWidget(cpSize_, 0, 1);
    cpl->addWidget(cube_, 1, 0);
    cpl->addWidget(cpThisSide_, 1, 1);
    auto* joint = new QGroupBox(QStringLiteral("関節"), page);
    auto* jl = new QHBoxLayout(joint);
    jointThisSide_ = new QCheckBox(QStringLiteral("常に手前に表示"), joint);
    jl->addWidget(jointThisSide_);
    auto* pt = new QGroupBox(QStringLiteral("点"), page);
    auto* pl = new QGridLayout(pt);
    pointRect_ = new QCheckBox(QStringLiteral("四角形で表示"), pt);
    pointSize_ = numberEdit(pt, NaInputEditLogic::UnsignedInt);
    pointSize_->setIntRange(1, true, 20, true);
    pointSlider_ = new QSlider(Qt::Horizontal, pt);
    // Set before the slider is connected: raising the minimum to 1 moves the slider from its
    // initial 0 and emits valueChanged, which would otherwise write into the edit.
    pointSlider_->setRange(1, 10);
    pl->addWidget(pointRect_, 0, 0, 1, 3);
    pl->addWidget(new QLabel(QStringLiteral("表示の大きさ："), pt), 1, 0);
    pl->addWidget(pointSize_, 1, 1);
    pl->addWidget(pointSlider_, 1, 2);
    auto* arc = new QGroupBox(QStringLiteral("円弧"), page);
    auto* al = new QHBoxLayout(arc);
    arcAngle_ = numberEdit(arc, NaInputEditLogic::UnsignedInt);
    arcAngle_->setIntRange(1, true, 180, true);
    al->addWidget(new QLabel(QStringLiteral("表示時の分割角度："), arc));
    al->addWidget(arcAngle_);
    al->addWidget(new QLabel(QStringLiteral("度"), arc));
    auto* upd = new QGroupBox(QStringLiteral("形状移動時の更新"), page);
    auto* ul = new QHBoxLayout(upd);
    updateAfterMoving_ = new QCheckBox(QStringLiteral("移動終了時に更新"), upd);
    ul->addWidget(updateAfterMoving_);
    doubleBuffer_ = new QCheckBox(
        QStringLiteral("ダブルバッファを使用（本ソフトウェアの再起動が必要です。）"), page);
    v->addWidget(cp);
    v->addWidget(joint);
    v->addWidget(pt);
    v->addWidget(arc);
    v->addWidget(upd);
    v->addWidget(doubleBuffer_);
    v->addStretch(1);
    // The slider follows the edit; moving the slider writes the edit.
    connect(pointSize_, &QLineEdit::textEdited, this,
            [this] { pointSlider_->setValue(NaInputEditLogic::parseInt(pointSize_->text())); });
    // Writes the slider's value into the edit unless the text already says the same. There is no
    // endless loop, since setText() does not emit textEdited. The second condition protects sizes
    // beyond the slider's end: typing 15 pushes the slider to 10, and without the test that move
    // would overwrite the 15 with 10. Dragging on to 7 differs from 15 and is below 10, so the
    // edit becomes 7.
    connect(pointSlider_, &QSlider::valueChanged, this, [this](int v) {
        if (NaInputEditLogic::parseInt(pointSize_->text()) != v &&
            !(v == 10 && NaInputEditLogic::parseInt(pointSize_->text()) > 10))
            pointSize_->setText(QString::number(v));
    });
    tabs_->addTab(page, QStringLiteral("表示"));
}

void NaEnvSheet::buildInitPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    const char* axes[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const CTalvixApp* app = CTalvixApp::instance();
    // Without an application object the labels fall back to fixed red, green and blue tones, so
    // the page can be built without one.
    const std::uint32_t axisColors[3] = {app ? app->GetAxisColorX() : naRGB(200, 0, 0),
                                         app ? app->GetAxisColorY() : naRGB(0, 100, 0),
                                         app ? app->GetAxisColorZ() : naRGB(0, 0, 180)};
    // Counts on across the four calls of row below, three labels each, and so fills the 12 entries
    // of axisLabels_ exactly; a fifth row would need a larger array.
    int label = 0;
    // Adds one titled row of three labelled edits. `first` is the offset into the group of six: 0
    // for the upper row, 3 for the lower, so the upper row holds elements 0 to 2 and the lower 3
    // to 5, the order exchange() and the two sources use.
    auto row = [&](QGridLayout* g, int r, const QString& title,
                   std::array<Na3DViewInputEdit*, 6>& edits, int first, int kind) {
        g->addWidget(new QLabel(title), r, 0);
        for (int i = 0; i < 3; ++i) {
            // Created without a parent; adding it to the grid hands it to the group box. The edits
            // start as children of the page and move to the box the same way.
            auto* l = new QLabel(QString::fromUtf8(axes[i]));
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, naColorFromRef(axisColors[i]));
            l->setPalette(p);
            axisLabels_[static_cast<std::size_t>(label++)] = l;
            edits[static_cast<std::size_t>(first + i)] = numberEdit(page, kind);
            // The title takes column 0, then labels and edits alternate: labels in 1, 3 and 5,
            // edits in 2, 4 and 6. The button below sits in column 6, under the last edit.
            g->addWidget(l, r, 1 + 2 * i);
            g->addWidget(edits[static_cast<std::size_t>(first + i)], r, 2 + 2 * i);
        }
    };
    auto* cursorBox = new QGroupBox(QStringLiteral("三次元カーソル"), page);
    auto* cg = new QGridLayout(cursorBox);
    row(cg, 0, QStringLiteral("中心位置"), cursor_, 0, NaInputEditLogic::SignedReal);
    row(cg, 1, QStringLiteral("大きさ"), cursor_, 3, NaInputEditLogic::SignedReal);
    auto* cursorNow = new QPushButton(QStringLiteral("現在の状態"), cursorBox);
    cg->addWidget(cursorNow, 2, 6);
    auto* areaBox = new QGroupBox(QStringLiteral("描画範囲"), page);
    auto* ag = new QGridLayout(areaBox);
    row(ag, 0, QStringLiteral("最小"), area_, 0, NaInputEditLogic::Text);
    row(ag, 1, QStringLiteral("最大"), area_, 3, NaInputEditLogic::Text);
    auto* areaNow = new QPushButton(QStringLiteral("現在の状態"), areaBox);
    ag->addWidget(areaNow, 2, 6);
    v->addWidget(cursorBox);
    v->addWidget(areaBox);
    v->addStretch(1);
    // The source is looked up at the click, so it may be set after construction. It must fill all
    // six values, centre first and then size, before it returns true; on false the array is not
    // read and the edits keep their text.
    connect(cursorNow, &QPushButton::clicked, this, [this] {
        float c[6];
        if (cursorSource_ && cursorSource_(c))
            for (int i = 0; i < 6; ++i) cursor_[static_cast<std::size_t>(i)]->setText(num(c[i]));
    });
    // Works like the cursor button, with the three minima first and then the three maxima. Only
    // the edits change; fields_ follows at the next successful exchange().
    connect(areaNow, &QPushButton::clicked, this, [this] {
        float a[6];
        if (extentSource_ && extentSource_(a))
            for (int i = 0; i < 6; ++i) area_[static_cast<std::size_t>(i)]->setText(num(a[i]));
    });
    tabs_->addTab(page, QStringLiteral("初期状態"));
}

void NaEnvSheet::buildColorPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // The position in this list is the colour's index. The arrays in showFields() and exchange()
    // must keep the same order, or a colour is shown under one label and stored in the field of
    // another.
    const char* labels[12] = {"選択された図形：",
                              "部分選択された図形：",
                              "制御点：",
                              "選択された制御点：",
                              "レンダリング範囲：",
                              "ウインドウのＸ：",
                              "ウインドウのＹ：",
                              "ウインドウのＺ：",
                              "図形の枠：",
                              "関節：",
                              "アニメーションで移動する制御点：",
                              "描画平面："};
    for (int i = 0; i < 12; ++i) {
        colors_[static_cast<std::size_t>(i)] = new NaColorFrameCtrl(page);
        form->addRow(QString::fromUtf8(labels[i]), colors_[static_cast<std::size_t>(i)]);
    }
    tabs_->addTab(page, QStringLiteral("色"));
}

void NaEnvSheet::buildWindowPage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    miniViews_ = new QSpinBox(page);
    miniViews_->setRange(1, 10);
    h->addWidget(new QLabel(QStringLiteral("ミニ3D画面の最大表示数："), page));
    h->addWidget(miniViews_);
    h->addStretch(1);
    tabs_->addTab(page, QStringLiteral("ウインドウ"));
}

// Loads the controls from fields_. Setting them from code emits no click signals, so neither
// exchange() nor updateEnabling() runs from here and the constructor calls the latter itself.
void NaEnvSheet::showFields() {
    const NaEnvFields& f = fields_;
    autoSave_->setChecked(f.autoSave);
    interval_->setText(num(f.autoSaveInterval));
    fileCount_->setText(num(f.autoSaveFileCount));
    (f.historyIndex == 0 ? historyAll_ : historyCountRadio_)->setChecked(true);
    // Any historyIndex other than 0 has selected the counted choice above, and exchange() later
    // writes it back as 1.
    historyCount_->setText(num(f.historyCount));
    cpSize_->setText(num(f.controlPointSize));
    cube_->setChecked(f.controlPointCube);
    cpThisSide_->setChecked(f.controlPointThisSide);
    jointThisSide_->setChecked(f.jointThisSide);
    pointRect_->setChecked(f.pointRect);
    pointSize_->setText(num(f.pointSize));
    // The slider ends at 10 while the edit may hold more: for a size of 15 the edit shows 15 and
    // the slider rests at 10.
    pointSlider_->setValue(std::clamp(f.pointSize, 1, 10));
    arcAngle_->setText(num(f.arcDivAngle));
    updateAfterMoving_->setChecked(f.updateAfterMoving);
    doubleBuffer_->setChecked(f.doubleBuffer);
    for (int i = 0; i < 6; ++i) {
        cursor_[static_cast<std::size_t>(i)]->setText(num(f.cursor[i]));
        area_[static_cast<std::size_t>(i)]->setText(num(f.drawingArea[i]));
    }
    const std::uint32_t colors[12] = {f.selection,
                                      f.partSelection,
                                      f.controlPoint,
                                      f.selectedControlPoint,
                                      f.renderingRange,
                                      f.axisX,
                                      f.axisY,
                                      f.axisZ,
                                      f.figureFrame,
                                      f.joint,
                                      f.animatedControlPoint,
                                      f.drawingPlane};
    for (int i = 0; i < 12; ++i) colors_[static_cast<std::size_t>(i)]->setColor(colors[i]);
    // A stored count outside 1 to 10 is shown at the nearest limit, and the next successful
    // exchange() stores that limit: 0 becomes 1.
    miniViews_->setValue(std::clamp(f.miniViewCount, 1, 10));
}

bool NaEnvSheet::exchange() {
    // Works on a copy, so a refused value leaves fields_ as it was and a field without a control
    // would keep its value.
    NaEnvFields f = fields_;
    f.autoSave = autoSave_->isChecked();
    f.autoSaveInterval = NaInputEditLogic::parseInt(interval_->text());
    f.autoSaveFileCount = NaInputEditLogic::parseInt(fileCount_->text());
    f.historyIndex = historyAll_->isChecked() ? 0 : 1;
    f.historyCount = NaInputEditLogic::parseInt(historyCount_->text());
    f.controlPointSize = NaInputEditLogic::parseInt(cpSize_->text());
    f.controlPointCube = cube_->isChecked();
    f.controlPointThisSide = cpThisSide_->isChecked();
    f.jointThisSide = jointThisSide_->isChecked();
    f.pointRect = pointRect_->isChecked();
    f.pointSize = NaInputEditLogic::parseInt(pointSize_->text());
    f.arcDivAngle = NaInputEditLogic::parseInt(arcAngle_->text());
    f.updateAfterMoving = updateAfterMoving_->isChecked();
    f.doubleBuffer = doubleBuffer_->isChecked();
    for (int i = 0; i < 6; ++i) {
        f.cursor[i] = static_cast<float>(
            NaInputEditLogic::parseReal(cursor_[static_cast<std::size_t>(i)]->text()));
        f.drawingArea[i] = static_cast<float>(
            NaInputEditLogic::parseReal(area_[static_cast<std::size_t>(i)]->text()));
    }
    // Pointers into the copy, in the order of the labels on the colour page, so that one loop can
    // write all twelve.
    std::uint32_t* colors[12] = {&f.selection,
                                 &f.partSelection,
                                 &f.controlPoint,
                                 &f.selectedControlPoint,
                                 &f.renderingRange,
                                 &f.axisX,
                                 &f.axisY,
                                 &f.axisZ,
                                 &f.figureFrame,
                                 &f.joint,
                                 &f.animatedControlPoint,
                                 &f.drawingPlane};
    for (int i = 0; i < 12; ++i) *colors[i] = colors_[static_cast<std::size_t>(i)]->color();
    f.miniViewCount = miniViews_->value();
    // Text set from code does not emit textEdited, so the slider may lag behind the edit; it is
    // brought in line here, whether or not the values are accepted.
    pointSlider_->setValue(std::clamp(f.pointSize, 1, 10));
    // An empty string means accepted; otherwise it is the message for the user. The set is checked
    // as a whole, so one bad value holds back the others too.
    const QString refused = f.validate();
    if (!refused.isEmpty()) {
        naMessage(refused, QMessageBox::Warning, this);
        return false;
    }
    fields_ = f;
    return true;
}

// Goes by what the controls show now, so it can follow a click at once. It has to be called after
// each change of the two switches, including those made from code.
void NaEnvSheet::updateEnabling() {
    for (QWidget* w : saveDependents_) w->setEnabled(autoSave_->isChecked());
    for (QWidget* w : historyDependents_) w->setEnabled(historyCountRadio_->isChecked());
}

// Enter can press OK without taking the focus from an edit, so the focused one is settled by hand
// before reading. Any other focused widget, or none, gives a null cast and is passed over.
void NaEnvSheet::accept() {
    // Edits settle their text when they lose the focus; OK must see settled values too.
    if (auto* e = qobject_cast<NaInputEdit*>(focusWidget())) e->normalizeText();
    // Returning without the base call keeps the sheet open, with the refused text still there to
    // correct.
    if (!exchange()) return;
    QDialog::accept();
}
