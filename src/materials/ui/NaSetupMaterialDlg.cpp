/*
 * Edits one material of the document through a working copy. Input from the controls goes into
 * `values`, the previews draw `values` through temporary materials, and applyToMaterial() commits
 * them to the edited material. In the other direction, refreshFromMaterial() rereads the material
 * and showReadValues() refills controls, swatches and previews, with m_refreshing keeping the
 * scroll bars from answering their own update. The editor has two forms: one owned by a material
 * list, which is a tool window, and one without an owner, which lives in a pane and can be reached
 * through paneEditor(). A second, modal dialog picks the plug-in for a new effect and returns its
 * key.
 */
#include "materials/ui/NaSetupMaterialDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CTalvixApp.h"
#include "app/NaDlgExpandButton.h"
#include "app/NaFramePane.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "app/NaPathUtils.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "foundation/NaBmp.h"
#include "materials/material/NaMaterialFileIO.h"
#include "materials/material/NaMaterialListOperations.h"
#include "materials/plugins/NaFunctionalPluginRegistry.h"
#include "materials/ui/NaBmpFrame.h"
#include "materials/ui/NaMaterialIOFileDlg.h"
#include "materials/ui/NaSelectMaterialDlg.h"
#include "materials/ui/NaSetMatPreviewRadiusDlg.h"
#include "materials/ui/NaSetupMaterialDlg_ColorPickerCtrl.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaFloatField.h"
#include "viewmanager/NaToolPaneHost.h"

namespace {

// The editor made without an owner list, or null. It is a plain pointer that owns nothing: the
// constructor sets it, and the destructor clears it only if it still points to the dialog being
// destroyed.
NaSetupMaterialDlg* g_paneEditor = nullptr;

// Red sits in the lowest byte, then green, then blue, and the top byte is ignored. 0x00FF8040
// gives red 0x40 = 64, green 0x80 = 128 and blue 0xFF = 255.
QColor toQColor(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of toQColor(). The top byte comes out as 0 and alpha is dropped, so red 64, green
// 128, blue 255 packs to 0x00FF8040.
uint32_t fromQColor(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// The name box rebuilds its list from the document's materials each time it drops down.
class NaMaterialNameBox : public QComboBox {
public:
    NaMaterialNameBox(QWidget* parent, std::function<QStringList()> names)
        : QComboBox(parent), m_names(std::move(names)) {
        setEditable(true);
        // Enter in the box must not add the typed text as a row. The row numbers are used as
        // indexes into the document's material list, so an extra row would shift them.
        setInsertPolicy(QComboBox::NoInsert);
    }
    void showPopup() override {
        // Clearing and refilling the list also changes the edit text, so the text typed so far is
        // saved here and put back before the list opens.
        const QString text = currentText();
        clear();
        addItems(m_names());
        setEditText(text);
        QComboBox::showPopup();
    }

private:
    // Called at each drop-down, not once, so a changed document or a renamed material shows up
    // without anyone telling the box.
    std::function<QStringList()> m_names;
};

// Indexed by NaMaterialSlider, since build() casts the same loop index to it. A change in the
// order of the enum has to be repeated here and in kSliderEnds.
const char* const kSliderLabels[kSliderCount] = {
    "光沢の鋭さ：", "透明度：", "反射率：", "屈折率：", "発光の強さ：", "反射時の表面粗さ："};
// The words beside each scroll bar: the first stands at the left end (position 0), the second at
// the right end (position 100). The refractive index has none.
const char* const kSliderEnds[kSliderCount][2] = {{"鈍い", "鋭い"}, {"不透明", "透明"},
                                                  {"なし", "鏡"},   {"", ""},
                                                  {"弱い", "強い"}, {"滑らか", "粗い"}};
// The order is shared with the pointer table in OnColorButton() and the colour list in
// updateColorSwatches(). The first four also match the target radios; the fifth, the reflection
// colour, has a button but no radio.
const char* const kColorNames[5] = {"環境色", "拡散色", "光沢色", "発光色", "反射色"};

}  // namespace

// Shared by all editors: the destructor stores the state here and the next constructor reads it.
// Only the owned form opens with it, the pane form starts expanded.
bool NaSetupMaterialDlg::lastExpanded = true;

NaSetupMaterialDlg* NaSetupMaterialDlg::paneEditor() {
    return g_paneEditor;
}

// Returns a reference to the one chooser of the process, so assigning to it replaces the colour
// dialog for all editors. A chooser returns false on cancel and then leaves the colour untouched;
// the default relies on QColorDialog giving an invalid colour in that case.
NaSetupMaterialDlg::ColorChooser& NaSetupMaterialDlg::colorChooser() {
    static ColorChooser chooser = [](uint32_t& color, QWidget* parent) {
        const QColor c = QColorDialog::getColor(toQColor(color), parent);
        if (!c.isValid()) return false;
        color = fromQColor(c);
        return true;
    };
    return chooser;
}

NaSetupMaterialDlg::NaSetupMaterialDlg(NaSelectMaterialDlg* ownerList, QWidget* parent,
                                       CTalvixDoc* document, Na3DViewManager* manager)
    : QDialog(parent),
      m_ownerList(ownerList),
      m_document(document),
      m_manager(manager),
      m_previewImage(std::make_unique<NaBmp>()) {
    setObjectName(ownerList ? QStringLiteral("NaSetupMaterialDlgOwned")
                            : QStringLiteral("NaSetupMaterialDlg"));
    setWindowTitle(QStringLiteral("材質設定"));
    // Only the owned form becomes a tool window; the other one is meant to sit in a pane.
    if (ownerList) setWindowFlag(Qt::Tool, true);
    m_expanded = lastExpanded;
    // The widgets have to exist before anything below runs, since showValues() and both previews
    // write to them directly.
    build();
    // Starting ambient and diffuse are equal: "環境色を設定" clear, its button and radio off.
    if (values.ambientColor == values.diffuseColor) {
        setAmbient = 0;
        colourTarget = 1;
    } else {
        setAmbient = 1;
        colourTarget = 0;
    }
    // The image takes the size the frame reports. This has to come before the first
    // renderPreview(), which draws into the image as it finds it.
    const QSize s = m_previewFrame->imageSize();
    m_previewImage->resize(static_cast<uint32_t>(s.width()), static_cast<uint32_t>(s.height()));
    showValues();
    renderPreview();
    renderEffectPreview();
    if (ownerList)
        setExpanded(lastExpanded, true);
    else
        setExpanded(true, false);
    if (!ownerList) g_paneEditor = this;
    // The newest editor takes over as the target of effect previews. The destructor hands the role
    // back.
    NaEffectPreviewTarget::setCurrent(this);
    hide();
}

// The preview target is changed only if it is still this dialog, so the registration of a later
// editor survives. An owned editor gives the role to the pane editor, or to nobody when there is
// none; the pane editor leaves it empty.
NaSetupMaterialDlg::~NaSetupMaterialDlg() {
    lastExpanded = m_expanded;
    if (NaEffectPreviewTarget::current() == this)
        NaEffectPreviewTarget::setCurrent(m_ownerList && g_paneEditor != this ? g_paneEditor
                                                                              : nullptr);
    if (g_paneEditor == this) g_paneEditor = nullptr;
}

// Most connections use signals that Qt sends for user actions only (clicked, activated,
// editingFinished), so showValues() can set those controls freely. The scroll bars' valueChanged
// also fires on setValue(), which is why their handler tests m_refreshing.
void NaSetupMaterialDlg::build() {
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("名前："), this));
    // The names come in the order of m_materials, so a row of the box is also the index of its
    // material. OnNameSelChange() depends on this.
    m_name = new NaMaterialNameBox(this, [this] {
        QStringList names;
        if (m_document)
            for (Na3DViewMaterial* m : m_document->m_materials)
                names << QString::fromStdWString(m->m_name);
        return names;
    });
    m_name->setObjectName(QStringLiteral("materialName"));
    nameRow->addWidget(m_name, 1);
    left->addLayout(nameRow);
    // The filter sees the focus enter and leave the name field: entering turns the main window's
    // shortcuts off, leaving turns them on again and commits the name.
    m_name->lineEdit()->installEventFilter(this);
    connect(m_name, qOverload<int>(&QComboBox::activated), this,
            &NaSetupMaterialDlg::OnNameSelChange);

    auto* colors = new QGridLayout;
    m_setAmbient = new QCheckBox(QStringLiteral("環境色を設定"), this);
    colors->addWidget(m_setAmbient, 0, 0, 1, 2);
    connect(m_setAmbient, &QCheckBox::clicked, this, [this] { OnSetAmbient(); });
    for (int i = 0; i < 5; ++i) {
        m_colorButtons[i] = new QPushButton(QString::fromUtf8(kColorNames[i]), this);
        m_swatches[i] = new NaBmpFrame(this);
        m_swatches[i]->setFixedSize(28, 20);
        colors->addWidget(m_colorButtons[i], 1 + i, 0);
        colors->addWidget(m_swatches[i], 1 + i, 1);
        connect(m_colorButtons[i], &QPushButton::clicked, this, [this, i] { OnColorButton(i); });
        // A swatch acts as a second button for its colour. It asks the button whether it is
        // enabled, so that the ambient swatch is locked together with the ambient button while the
        // ambient colour follows the diffuse one.
        connect(m_swatches[i], &NaBmpFrame::clicked, this, [this, i] {
            if (m_colorButtons[i]->isEnabled()) OnColorButton(i);
        });
    }
    auto* previewBox = new QVBoxLayout;
    m_previewFrame = new NaBmpFrame(this);
    m_previewFrame->setObjectName(QStringLiteral("materialPreview"));
    m_previewFrame->setFixedSize(96, 96);
    previewBox->addWidget(m_previewFrame);
    previewBox->addStretch(1);
    auto* colorRow = new QHBoxLayout;
    colorRow->addLayout(colors);
    colorRow->addLayout(previewBox);
    left->addLayout(colorRow);

    auto* sliders = new QGridLayout;
    // Each slider takes two grid rows: label and edit in row 2i, the end words and the bar in row
    // 2i + 1. Slider 2, for example, fills rows 4 and 5.
    for (int i = 0; i < kSliderCount; ++i) {
        const auto s = static_cast<NaMaterialSlider>(i);
        sliders->addWidget(new QLabel(QString::fromUtf8(kSliderLabels[i]), this), 2 * i, 0);
        m_edits[i] = new Na3DViewInputEdit(this);
        m_edits[i]->setValueKind(4);
        m_edits[i]->setMaximumWidth(70);
        sliders->addWidget(m_edits[i], 2 * i, 1);
        sliders->addWidget(new QLabel(QString::fromUtf8(kSliderEnds[i][0]), this), 2 * i + 1, 0,
                           Qt::AlignRight);
        m_sliders[i] = new QScrollBar(Qt::Horizontal, this);
        // The bars work in whole positions from 0 to 100. naMaterialSliderValue() and
        // naMaterialSliderPosition() convert to and from the material's own value, so a typed
        // value can lie between two positions.
        m_sliders[i]->setRange(0, 100);
        m_sliders[i]->setSingleStep(1);
        m_sliders[i]->setPageStep(10);
        m_sliders[i]->setMinimumWidth(120);
        sliders->addWidget(m_sliders[i], 2 * i + 1, 1, 1, 2);
        sliders->addWidget(new QLabel(QString::fromUtf8(kSliderEnds[i][1]), this), 2 * i + 1, 3);
        connect(m_sliders[i], &QScrollBar::valueChanged, this, [this, s](int position) {
            if (m_refreshing) return;
            // A drag shows every step; the release (or a step of the arrows) completes it.
            OnSliderChanged(s, position, !m_sliders[s]->isSliderDown());
        });
        // The last valueChanged of a drag arrives while the slider is still held down and so
        // counts as incomplete. Without this connection the result of a drag would be shown but
        // not committed.
        connect(m_sliders[i], &QScrollBar::sliderReleased, this,
                [this, s] { OnSliderChanged(s, m_sliders[s]->value(), true); });
        connect(m_edits[i], &QLineEdit::editingFinished, this, [this, s] { OnEditFinished(s); });
    }
    left->addLayout(sliders);
    m_castsShadows = new QCheckBox(QStringLiteral("影を投げかける"), this);
    left->addWidget(m_castsShadows);

    auto* files = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("保存..."), this);
    auto* load = new QPushButton(QStringLiteral("読み込み..."), this);
    m_expandButton = new NaDlgExpandButton(this);
    m_expandButton->setText(QStringLiteral(">>"));
    files->addWidget(save);
    files->addWidget(load);
    files->addStretch(1);
    files->addWidget(m_expandButton);
    left->addLayout(files);
    left->addStretch(1);
    connect(save, &QPushButton::clicked, this, &NaSetupMaterialDlg::OnSave);
    connect(load, &QPushButton::clicked, this, &NaSetupMaterialDlg::OnLoad);
    connect(m_expandButton, &QToolButton::clicked, this, &NaSetupMaterialDlg::OnExpand);

    // The expanded part: colour pickers and effects.
    m_extension = new QWidget(this);
    auto* right = new QVBoxLayout(m_extension);
    right->setContentsMargins(0, 0, 0, 0);
    auto* targets = new QHBoxLayout;
    // The index is the one targetColor() understands: 0 ambient, 1 diffuse, 2 specular, 3
    // emission.
    const char* const targetNames[4] = {"環境", "拡散", "光沢", "発光"};
    for (int i = 0; i < 4; ++i) {
        m_targets[i] = new QRadioButton(QString::fromUtf8(targetNames[i]), m_extension);
        targets->addWidget(m_targets[i]);
        connect(m_targets[i], &QRadioButton::clicked, this, [this, i] { OnColorTarget(i); });
    }
    right->addLayout(targets);
    auto* pickers = new QHBoxLayout;
    m_picker = new NaSetupMaterialDlg_ColorPickerCtrl(NaSetupMaterialDlg_ColorPickerCtrl::Picker,
                                                      m_extension);
    m_luminance = new NaSetupMaterialDlg_ColorPickerCtrl(
        NaSetupMaterialDlg_ColorPickerCtrl::Luminance, m_extension);
    m_picker->setFixedSize(150, 70);
    m_luminance->setFixedSize(24, 70);
    pickers->addWidget(m_picker);
    pickers->addWidget(m_luminance);
    pickers->addStretch(1);
    right->addLayout(pickers);
    // Each colorPicked updates the values and the previews; the commit waits for the release when
    // the colour is being dragged.
    connect(m_picker, &NaSetupMaterialDlg_ColorPickerCtrl::colorPicked, this,
            &NaSetupMaterialDlg::OnPickerChanged);
    connect(m_luminance, &NaSetupMaterialDlg_ColorPickerCtrl::colorPicked, this,
            &NaSetupMaterialDlg::OnLuminanceChanged);
    connect(m_picker, &NaSetupMaterialDlg_ColorPickerCtrl::released, this,
            &NaSetupMaterialDlg::OnPickerReleased);
    connect(m_luminance, &NaSetupMaterialDlg_ColorPickerCtrl::released, this,
            &NaSetupMaterialDlg::OnPickerReleased);

    right->addWidget(new QLabel(QStringLiteral("材質効果の設定："), m_extension));
    auto* effectRow = new QHBoxLayout;
    m_effects = new QListWidget(m_extension);
    m_effects->setObjectName(QStringLiteral("effectList"));
    effectRow->addWidget(m_effects, 1);
    m_effectFrame = new NaBmpFrame(m_extension);
    m_effectFrame->setObjectName(QStringLiteral("effectPreview"));
    m_effectFrame->setFixedSize(96, 96);
    effectRow->addWidget(m_effectFrame, 0, Qt::AlignTop);
    right->addLayout(effectRow);
    auto* effectButtons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("追加..."), m_extension);
    m_deleteEffect = new QPushButton(QStringLiteral("削除"), m_extension);
    m_setupEffect = new QPushButton(QStringLiteral("設定..."), m_extension);
    m_radiusButton = new QPushButton(QStringLiteral("球の\n半径"), m_extension);
    for (QPushButton* b : {add, m_deleteEffect, m_setupEffect, m_radiusButton})
        effectButtons->addWidget(b);
    right->addLayout(effectButtons);
    right->addStretch(1);
    top->addWidget(m_extension);
    connect(add, &QPushButton::clicked, this, &NaSetupMaterialDlg::OnAddEffect);
    connect(m_deleteEffect, &QPushButton::clicked, this, &NaSetupMaterialDlg::OnDeleteEffect);
    connect(m_setupEffect, &QPushButton::clicked, this, &NaSetupMaterialDlg::OnSetupEffect);
    connect(m_radiusButton, &QPushButton::clicked, this, &NaSetupMaterialDlg::OnPreviewRadius);
    // Both buttons need a current row. The row is -1 when nothing is current, for example after
    // the last effect was deleted.
    connect(m_effects, &QListWidget::currentRowChanged, this, [this](int row) {
        m_deleteEffect->setEnabled(row >= 0);
        m_setupEffect->setEnabled(row >= 0);
    });
    connect(m_effects, &QListWidget::itemDoubleClicked, this, &NaSetupMaterialDlg::OnSetupEffect);
    m_deleteEffect->setEnabled(false);
    m_setupEffect->setEnabled(false);

    if (m_ownerList) {
        auto* close = new QPushButton(QStringLiteral("閉じる"), this);
        left->addWidget(close, 0, Qt::AlignRight);
        // Closing hides the dialog and keeps it alive, the same as closeEvent() does for the owned
        // form.
        connect(close, &QPushButton::clicked, this, &QWidget::hide);
    }
}

// ---- document and material ------------------------------------------------------------------

void NaSetupMaterialDlg::setDocument(CTalvixDoc* document, Na3DViewManager* manager) {
    // The new document is set first because inDocument() searches m_document. A material that is
    // not in it is dropped, and refreshFromMaterial() then falls back to the first one. With no
    // document, or an empty one, the controls keep what they showed.
    m_document = document;
    m_manager = manager;
    if (!document || !inDocument(m_edited)) m_edited = nullptr;
    refreshFromMaterial();
}

// Compares pointers only and does not look into the material, so it can also be asked about a
// pointer whose material has since been removed.
bool NaSetupMaterialDlg::inDocument(Na3DViewMaterial* material) const {
    if (!m_document || !material) return false;
    const auto& list = m_document->m_materials;
    return std::find(list.begin(), list.end(), material) != list.end();
}

void NaSetupMaterialDlg::setMaterial(Na3DViewMaterial* material) {
    // The same material again is not reread, so the working values and the selection in the effect
    // list stay as they are.
    if (material == m_edited) return;
    m_edited = material;
    refreshFromMaterial();
}

// The argument does not matter: the edited material itself may have been removed from the list, so
// the state is always read anew.
void NaSetupMaterialDlg::materialsChanged(Na3DViewMaterial* changed) {
    (void)changed;
    refreshFromMaterial();
}

// Overwrites the working values with the material's, so anything not yet committed is lost. An
// edited material that has left the document, or a null one, is replaced by the first in the list.
void NaSetupMaterialDlg::refreshFromMaterial() {
    if (!m_document || m_document->m_materials.empty()) return;
    if (!inDocument(m_edited)) m_edited = m_document->m_materials[0];
    values.readFrom(*m_edited);
    showReadValues();
}

// Whether the ambient colour is set separately is not read from the material but derived: equal
// ambient and diffuse colours mean that ambient follows diffuse. setAmbient has to be known before
// showValues(), which enables the ambient button and radio by it.
void NaSetupMaterialDlg::showReadValues() {
    setAmbient = values.ambientColor != values.diffuseColor ? 1 : 0;
    fillEffectList();
    showValues();
    renderPreview();
    updateColorSwatches(true);
    renderEffectPreview();
}

// The rows follow the order of values.effects, and the row number is later used as the index
// there. Clearing loses the selection, so the two buttons that need a row are switched off.
void NaSetupMaterialDlg::fillEffectList() {
    m_effects->clear();
    for (const auto& e : values.effects)
        m_effects->addItem(QString::fromStdWString(e->displayName()));
    m_radiusButton->setEnabled(!values.effects.empty());
    m_deleteEffect->setEnabled(false);
    m_setupEffect->setEnabled(false);
}

void NaSetupMaterialDlg::showSliders() {
    // setValue() sends valueChanged at once. Without the flag OnSliderChanged() would replace the
    // exact value by the one belonging to the whole position and commit it, so merely showing a
    // material could alter it.
    m_refreshing = true;
    for (int i = 0; i < kSliderCount; ++i) {
        const auto s = static_cast<NaMaterialSlider>(i);
        m_sliders[i]->setValue(naMaterialSliderPosition(s, naMaterialSliderField(values, s)));
    }
    m_refreshing = false;
}

// Copies `values` into the controls; readControls() is the way back.
void NaSetupMaterialDlg::showValues() {
    m_refreshing = true;
    m_name->setEditText(QString::fromStdWString(values.name));
    m_setAmbient->setChecked(setAmbient != 0);
    m_colorButtons[0]->setEnabled(setAmbient != 0);
    m_targets[0]->setEnabled(setAmbient != 0);
    if (colourTarget >= 0 && colourTarget < 4) m_targets[colourTarget]->setChecked(true);
    m_castsShadows->setChecked(values.castsShadows == 1);
    for (int i = 0; i < kSliderCount; ++i) {
        const auto s = static_cast<NaMaterialSlider>(i);
        NaFloatField::show(m_edits[s], naMaterialSliderField(values, s));
    }
    // The flag is a plain bool, not a counter. showSliders() sets and clears it itself, so it is
    // called after this block and not inside it.
    m_refreshing = false;
    showSliders();
}

// Takes the controls into `values` and stops at the first field that is not a number, with a
// message and the focus on that field. The check boxes, the colour target and the fields before
// the bad one have been taken by then, the name has not. Handlers that call it give up when it
// returns false, so nothing is committed.
bool NaSetupMaterialDlg::readControls() {
    setAmbient = m_setAmbient->isChecked() ? 1 : 0;
    values.castsShadows = m_castsShadows->isChecked() ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        if (m_targets[i]->isChecked()) colourTarget = i;
    // The order decides which field is reported when several are wrong.
    static const NaMaterialSlider order[] = {kSliderEmissionStrength, kSliderReflectivity,
                                             kSliderRefractiveIndex,  kSliderRoughness,
                                             kSliderShininess,        kSliderTransparency};
    for (NaMaterialSlider s : order) {
        // A value shown and left as it was keeps every digit, also those the edit does not show.
        float v = 0;
        bool ok = NaFloatField::unchanged(m_edits[s], v);
        // Blanks around the number are accepted, an empty text is not. QString::toFloat() reads
        // the C notation whatever the locale, so "0.5" passes and "0,5" is refused.
        if (!ok) v = m_edits[s]->text().trimmed().toFloat(&ok);
        if (!ok) {
            naMessage(QStringLiteral("数値を入力してください。"), QMessageBox::Warning, this);
            m_edits[s]->setFocus();
            return false;
        }
        naMaterialSliderField(values, s) = v;
    }
    const QString name = m_name->currentText();
    values.name = name.toStdWString();
    return true;
}

// The one place where the dialog changes the document's material for good. It returns true only
// when an edit was recorded, and only then does the owner's list row need a refresh. Without a
// document, or when the material is no longer in it, nothing happens.
bool NaSetupMaterialDlg::applyToMaterial() {
    if (!m_document || !m_edited || !inDocument(m_edited)) return false;
    const bool recorded = naApplyMaterialEdit(*m_document, m_edited, values);
    if (recorded && m_ownerList) m_ownerList->refreshRow(m_edited);
    return recorded;
}

// ---- previews -------------------------------------------------------------------------------

void NaSetupMaterialDlg::renderPreview() {
    // A temporary material is drawn, so the document's material stays untouched until the commit.
    // The last flag is false here and true in renderEffectPreview(), so that only the second
    // picture shows the effects.
    Na3DViewMaterial temporary(L"");
    values.writeTo(temporary, false, false, false);
    temporary.renderPreviewImage(*m_previewImage);
    paintPreview();
}

void NaSetupMaterialDlg::renderEffectPreview() {
    // Without effects there is nothing to show. The paint right after the reset hands the frame a
    // null image, so the old picture does not stay on screen.
    if (values.effects.empty()) {
        m_effectImage.reset();
        paintEffectPreview();
        return;
    }
    // The image is made when the first effect needs it and is then reused until the effect list
    // becomes empty.
    if (!m_effectImage) {
        const QSize s = m_effectFrame->imageSize();
        m_effectImage = std::make_unique<NaBmp>(static_cast<uint32_t>(s.width()),
                                                static_cast<uint32_t>(s.height()));
    }
    Na3DViewMaterial temporary(L"");
    values.writeTo(temporary, false, false, true);
    temporary.renderPreviewImage(*m_effectImage);
    paintEffectPreview();
}

void NaSetupMaterialDlg::paintPreview() {
    m_previewFrame->setImage(m_previewImage.get());
    // repaint() draws at once, where update() would wait for the event loop, so the picture keeps
    // up with a slider being dragged.
    m_previewFrame->repaint();
}

void NaSetupMaterialDlg::paintEffectPreview() {
    // The picture is withheld while the dialog is collapsed. The image itself is kept, so
    // expanding only has to paint it again.
    m_effectFrame->setImage(m_effectImage && m_expanded ? m_effectImage.get() : nullptr);
    m_effectFrame->repaint();
}

// The pointer stays owned by values.effects and is good only until that effect is deleted or the
// values are read anew. An index out of range gives null.
NaBqmManager* NaSetupMaterialDlg::effect(int index) {
    if (index < 0 || index >= effectCount()) return nullptr;
    return values.effects[static_cast<size_t>(index)].get();
}

// The pickers are reset when the colour came from elsewhere. When it came from a picker, the
// caller passes false, since the two picker controls have already been matched to each other. The
// swatches are refreshed in both cases, because a diffuse change may have moved the ambient colour
// too.
void NaSetupMaterialDlg::updateColorSwatches(bool resetPickers) {
    if (resetPickers && colourTarget >= 0 && colourTarget < 4) {
        const QColor c = toQColor(targetColor(colourTarget));
        m_picker->setColor(c);
        m_luminance->setColor(c);
    }
    const uint32_t colors[5] = {values.ambientColor, values.diffuseColor, values.specularColor,
                                values.emissionColor, values.reflectionColor};
    for (int i = 0; i < 5; ++i) m_swatches[i]->setColor(colors[i]);
}

// Returns a reference into `values`, so callers can write through it. Target 1 and any number not
// listed mean the diffuse colour.
uint32_t& NaSetupMaterialDlg::targetColor(int target) {
    switch (target) {
        case 0:
            return values.ambientColor;
        case 2:
            return values.specularColor;
        case 3:
            return values.emissionColor;
        default:
            return values.diffuseColor;
    }
}

void NaSetupMaterialDlg::setTargetColor(uint32_t color) {
    targetColor(colourTarget) = color;
    // While ambient follows diffuse, both must stay equal. Picking 0x000000FF as diffuse also
    // makes ambient 0x000000FF; if it did not, the next read of the material would find two
    // different colours and tick the ambient box.
    if (colourTarget == 1 && setAmbient == 0) values.ambientColor = color;
}

// ---- handlers -------------------------------------------------------------------------------

void NaSetupMaterialDlg::OnColorButton(int which) {
    uint32_t* colors[5] = {&values.ambientColor, &values.diffuseColor, &values.specularColor,
                           &values.emissionColor, &values.reflectionColor};
    if (which < 0 || which > 4) return;
    uint32_t c = *colors[which];
    // The chooser works on a copy, so a cancel leaves the value as it was. A chooser that was set
    // to nothing counts as a cancel.
    if (!colorChooser() || !colorChooser()(c, this)) return;
    *colors[which] = c;
    if (which == 1 && setAmbient == 0) values.ambientColor = c;
    renderPreview();
    updateColorSwatches(true);
    renderEffectPreview();
    applyToMaterial();
}

// Clearing the box copies diffuse over ambient and commits only if that changed something. Ticking
// it commits nothing: the two colours are still equal, and since the box is derived from them, a
// reread clears it again until a different ambient colour is chosen.
void NaSetupMaterialDlg::OnSetAmbient() {
    if (!readControls()) return;
    m_colorButtons[0]->setEnabled(setAmbient != 0);
    m_targets[0]->setEnabled(setAmbient != 0);
    if (setAmbient == 0) {
        const bool changed = values.ambientColor != values.diffuseColor;
        values.ambientColor = values.diffuseColor;
        // The ambient radio has just been disabled, so the pickers move on to the diffuse colour
        // instead of editing a locked one.
        if (colourTarget == 0) {
            colourTarget = 1;
            m_targets[1]->setChecked(true);
        }
        if (changed) {
            renderPreview();
            renderEffectPreview();
            applyToMaterial();
        }
    }
    updateColorSwatches(true);
}

void NaSetupMaterialDlg::OnColorTarget(int target) {
    if (!readControls()) return;
    colourTarget = target;
    updateColorSwatches(true);
}

// The other controls are read first, then the field of this slider is overwritten, because its
// edit still shows the old number. In a drag from 20 to 35 each step comes with complete false and
// redraws just the plain preview; the release comes with 35 and true, which draws the effects and
// makes the single commit.
void NaSetupMaterialDlg::OnSliderChanged(NaMaterialSlider s, int position, bool complete) {
    if (!readControls()) return;
    position = std::clamp(position, 0, 100);
    naMaterialSliderField(values, s) = naMaterialSliderValue(s, position);
    // Moving the bar here would send valueChanged and enter this method again, hence the flag.
    m_refreshing = true;
    m_sliders[s]->setValue(position);
    NaFloatField::show(m_edits[s], naMaterialSliderField(values, s));
    m_refreshing = false;
    renderPreview();
    if (complete) {
        renderEffectPreview();
        applyToMaterial();
    }
}

void NaSetupMaterialDlg::OnEditFinished(NaMaterialSlider s) {
    if (m_refreshing || !readControls()) return;
    // The typed number is kept exactly and the bar only moves to the position for it. Without the
    // flag the bar would answer by replacing the number with that position's value.
    m_refreshing = true;
    m_sliders[s]->setValue(naMaterialSliderPosition(s, naMaterialSliderField(values, s)));
    m_refreshing = false;
    renderPreview();
    renderEffectPreview();
    applyToMaterial();
}

void NaSetupMaterialDlg::OnNameKillFocus() {
    // Comes before the early returns: the shortcuts were switched off when the field got the focus
    // and must come back even if the name is empty or a number is refused.
    if (CTalvixApp* app = CTalvixApp::instance()) app->setMainAcceleratorsEnabled(true);
    if (m_name->currentText().isEmpty()) {
        // An empty name is not taken: the box shows the present one again.
        m_name->setEditText(QString::fromStdWString(values.name));
        return;
    }
    // This also takes the new name into `values`.
    if (!readControls()) return;
    applyToMaterial();
}

// The row is an index into m_materials. It is checked against the present size, since the document
// may have changed after the list was filled.
void NaSetupMaterialDlg::OnNameSelChange(int row) {
    if (!m_document || row < 0 || row >= static_cast<int>(m_document->m_materials.size())) return;
    if (m_ownerList) {
        m_ownerList->selectMaterial(row);
    } else if (m_manager) {
        // The list pane selects the row and hands the material to the editors.
        if (NaToolPaneHost* host = m_manager->toolPaneHost()) host->selectMaterialEntry(row);
        // If the list pane has already handed over this material, setMaterial() returns at once.
        // Without a pane host this call does the whole switch.
        setMaterial(m_document->m_materials[static_cast<size_t>(row)]);
    } else {
        setMaterial(m_document->m_materials[static_cast<size_t>(row)]);
    }
}

void NaSetupMaterialDlg::OnAddEffect() {
    // The plug-in preview starts from the edited material as last committed, not from the working
    // values.
    NaSetupMaterialDlg_AddVfmDlg dlg(m_edited, nullptr);
    if (dlg.exec() != QDialog::Accepted) return;
    std::wstring key;
    if (!dlg.getSelectedKey(key)) return;
    auto effect = std::make_unique<NaBqmManager>();
    effect->attachByKey(key);
    // The effect is appended to the list and to values.effects together, so that row and index
    // stay equal.
    m_effects->addItem(QString::fromStdWString(effect->displayName()));
    values.effects.push_back(std::move(effect));
    m_radiusButton->setEnabled(true);
    renderEffectPreview();
    applyToMaterial();
}

void NaSetupMaterialDlg::OnDeleteEffect() {
    const int row = m_effects->currentRow();
    if (row < 0 || row >= effectCount()) return;
    values.effects.erase(values.effects.begin() + row);
    // takeItem() removes the row but leaves the item to the caller, who has to delete it. The
    // effect with the same index went just before, which keeps the two lists in step.
    delete m_effects->takeItem(row);
    m_radiusButton->setEnabled(!values.effects.empty());
    renderEffectPreview();
    applyToMaterial();
}

// Null without a view manager; the caller has to test for it.
QWidget* NaSetupMaterialDlg::mainWindow() const {
    return m_manager ? m_manager->window() : nullptr;
}

void NaSetupMaterialDlg::OnSetupEffect() {
    const int row = m_effects->currentRow();
    if (row < 0 || row >= effectCount()) return;
    QWidget* main = mainWindow();
    // The main window is blocked while the plug-in's dialog is open. If this editor sits inside
    // the main window, disabling that would disable the editor as well, so it is left alone.
    if (main && main != window()) main->setEnabled(false);
    // The plug-in gets the place of the effect preview in screen coordinates, together with the
    // effect's row.
    const QRect frame(m_effectFrame->mapToGlobal(QPoint(0, 0)), m_effectFrame->size());
    // The plug-in's own dialog runs inside this call; its result is not needed, the change test
    // of the commit finds out whether the settings changed.
    (void)values.effects[static_cast<size_t>(row)]->callSetup(row, frame.left(), frame.top(),
                                                              frame.width(), frame.height());
    if (main && main != window()) main->setEnabled(true);
    activateWindow();
    renderEffectPreview();
    applyToMaterial();
}

void NaSetupMaterialDlg::OnPreviewRadius() {
    if (values.effects.empty()) return;
    NaSetMatPreviewRadiusDlg dlg(this, m_manager, this);
    dlg.anchor = m_effectFrame->mapToGlobal(QPoint(0, 0));
    dlg.radius = values.previewRadius;
    // The radius may be changed through OnApplyPreviewRadius() while the dialog is open. The old
    // one is kept so that a cancel can put it back. Nothing is committed here, the radius stays in
    // the working values.
    const float before = values.previewRadius;
    values.previewRadius = dlg.exec() == QDialog::Accepted ? dlg.radius : before;
    renderEffectPreview();
}

void NaSetupMaterialDlg::OnApplyPreviewRadius(float radius) {
    // An unusable radius leaves the present one in place; the preview is drawn again either way.
    if (naPreviewRadiusUsable(radius)) values.previewRadius = radius;
    renderEffectPreview();
}

void NaSetupMaterialDlg::OnSave() {
    // Numbers and name still in the edits are taken first, so the file gets what the dialog shows.
    if (!readControls()) return;
    CTalvixApp* app = CTalvixApp::instance();
    const std::wstring path =
        NaMaterialIOFileDlg::choose(false, app ? app->workFolder : std::wstring(), nullptr);
    if (path.empty()) return;
    if (app) app->SetWorkFolder(getFolderOfPath(path));
    // From now on OnLoad() starts in the work folder instead of the material folder.
    if (m_document) m_document->m_materialFileSaved = true;
    // The file is written from the working values, not from the document's material, and with all
    // three parts switched on, unlike the previews.
    Na3DViewMaterial temporary(L"");
    values.writeTo(temporary, true, true, true);
    std::wstring failure;
    if (!NaMaterialFileIO().write(path, temporary, &failure))
        naMessage(QString::fromStdWString(failure), QMessageBox::Information, this);
}

void NaSetupMaterialDlg::OnLoad() {
    if (!m_document || !m_edited) return;
    CTalvixApp* app = CTalvixApp::instance();
    const bool saved = m_document->m_materialFileSaved;
    const std::wstring initial = saved && app ? app->workFolder : naMaterialFolder();
    const std::wstring path = NaMaterialIOFileDlg::choose(true, initial, nullptr);
    if (path.empty()) return;
    // As long as no material file was saved, loading starts in the material folder and leaves the
    // work folder as it is.
    if (saved && app) app->SetWorkFolder(getFolderOfPath(path));
    Na3DViewMaterial read(L"");
    // Zero means success. The file is read into a separate material, so a failed read changes
    // neither the document nor the working values.
    if (NaMaterialFileIO().read(path, read) != 0) {
        naMessage(QStringLiteral("ファイルのオープンに失敗しました。"), QMessageBox::Information,
                  this);
        return;
    }
    // The working values take the file's material, and one commit records it.
    Na3DViewMaterial kept(*m_edited);
    *m_edited = read;
    // The document's material holds the file's content only while `values` are read from it and
    // then gets its old content back. The commit below therefore sees a difference between
    // material and values; without the restore there would be no change left to record.
    Na3DViewMaterial* edited = m_edited;
    values.readFrom(*edited);
    *edited = kept;
    showReadValues();
    applyToMaterial();
}

void NaSetupMaterialDlg::OnExpand() {
    setExpanded(!m_expanded, true);
}

// For callers that only want a certain state: if it is already reached, the dialog is not resized
// and the pane is not touched.
void NaSetupMaterialDlg::setExpandedIfChanged(bool expanded, bool tellPane) {
    if (expanded != m_expanded) setExpanded(expanded, tellPane);
}

// m_expanded is set first because paintEffectPreview() looks at it. The size is adjusted after the
// extension was shown or hidden, so that the hint given to the pane counts the right widgets.
void NaSetupMaterialDlg::setExpanded(bool expanded, bool tellPane) {
    m_expanded = expanded;
    m_extension->setVisible(expanded);
    m_expandButton->setExpanded(!expanded);
    m_expandButton->setText(expanded ? QStringLiteral("<<") : QStringLiteral(">>"));
    paintEffectPreview();
    adjustSize();
    if (tellPane)
        if (auto* pane = qobject_cast<NaFramePane*>(parentWidget())) {
            // Only a floating pane is fitted to the dialog; a docked one gets its size from the
            // window around it.
            if (pane->isFloating()) pane->fitFloatingFrame(sizeHint());
        }
}

void NaSetupMaterialDlg::OnPickerChanged() {
    const QColor c = m_picker->color();
    m_luminance->setColor(c);
    takePickedColor(c, m_picker->dragging());
}

void NaSetupMaterialDlg::OnLuminanceChanged() {
    const QColor c = m_luminance->color();
    int h, s, l;
    c.getHsl(&h, &s, &l);
    // The picker gets only the luminance, not the whole colour. At the dark end the colour is
    // black, and black no longer tells which hue was chosen.
    m_picker->setLuminance(l);
    takePickedColor(c, m_luminance->dragging());
}

// Shared by both pickers. Every step of a drag updates the values and both previews, but the
// commit is left to OnPickerReleased(), so that a drag does not commit at every step. A pick
// without dragging is committed at once.
void NaSetupMaterialDlg::takePickedColor(const QColor& c, bool dragging) {
    setTargetColor(fromQColor(c));
    renderPreview();
    updateColorSwatches(false);
    renderEffectPreview();
    if (!dragging) applyToMaterial();
}

// The last picked colour is already in `values`, so only the commit is left to do.
void NaSetupMaterialDlg::OnPickerReleased() {
    applyToMaterial();
}

bool NaSetupMaterialDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_name->lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            // Typed letters go to the name, not to the main window's shortcuts.
            if (CTalvixApp* app = CTalvixApp::instance()) app->setMainAcceleratorsEnabled(false);
        } else if (event->type() == QEvent::FocusOut) {
            OnNameKillFocus();
        }
    }
    // The event is only observed and passed on, so the edit still handles its own focus change.
    return QDialog::eventFilter(watched, event);
}

// The base class is not called and the event is refused, so Qt neither hides nor deletes the
// dialog by itself, and its working values outlast a close.
void NaSetupMaterialDlg::closeEvent(QCloseEvent* event) {
    // An owned editor only hides; the pane editor stays in its pane.
    event->ignore();
    if (m_ownerList) hide();
}

// QDialog sends Escape here. Hiding the owned form goes through closeEvent() or its close button
// instead.
void NaSetupMaterialDlg::reject() {
    // Escape does nothing in either form.
}

// ---- the add-effect dialog ------------------------------------------------------------------

NaSetupMaterialDlg_AddVfmDlg::NaSetupMaterialDlg_AddVfmDlg(const Na3DViewMaterial* baseMaterial,
                                                           QWidget* parent)
    : QDialog(parent), m_base(baseMaterial), m_preview(std::make_unique<NaBmp>()) {
    setWindowTitle(QStringLiteral("材質効果の追加"));
    setObjectName(QStringLiteral("NaSetupMaterialDlg_AddVfmDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("pluginList"));
    row->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("材質プレビュー："), this));
    m_frame = new NaBmpFrame(this);
    m_frame->setObjectName(QStringLiteral("pluginPreview"));
    m_frame->setFixedSize(92, 92);
    side->addWidget(m_frame);
    side->addStretch(1);
    row->addLayout(side);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // OK stays off until OnListSelChange() has a valid row, so an accepted dialog has a key to
    // return.
    m_ok->setEnabled(false);
    // Names and keys are parallel lists. The widget is filled in the same order and not sorted, so
    // one row number serves for both.
    listFunctionalMaterialPlugins(m_names, m_keys);
    for (const std::wstring& n : m_names) m_list->addItem(QString::fromStdWString(n));
    const QSize s = m_frame->imageSize();
    m_preview->resize(static_cast<uint32_t>(s.width()), static_cast<uint32_t>(s.height()));
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            &NaSetupMaterialDlg_AddVfmDlg::OnListSelChange);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click accepts only once a row has been chosen, the same condition as for OK.
        if (m_chosen >= 0) accept();
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

NaSetupMaterialDlg_AddVfmDlg::~NaSetupMaterialDlg_AddVfmDlg() = default;

void NaSetupMaterialDlg_AddVfmDlg::OnListSelChange() {
    const int row = m_list->currentRow();
    // No current row gives -1 and is ignored. The earlier choice then stays, so m_chosen does not
    // go back to none.
    if (row < 0 || row >= static_cast<int>(m_keys.size())) return;
    m_chosen = row;
    m_ok->setEnabled(true);
    renderPreview();
}

void NaSetupMaterialDlg_AddVfmDlg::renderPreview() {
    if (m_chosen < 0 || !m_base) return;
    // The effect is added to a copy, so the base material is not changed by looking at plug-ins.
    Na3DViewMaterial material(*m_base);
    QLibrary* module = nullptr;
    std::wstring name;
    if (findFunctionalMaterialPlugin(m_keys[static_cast<size_t>(m_chosen)], module, name)) {
        // An attached effect is handed to the copy; one that does not attach is deleted here. If
        // it fails, or the plug-in is not found, the picture shows the base material without the
        // new effect.
        auto* e = new NaBqmManager();
        if (e->attachModule(module))
            material.addFunctionalMaterial(e);
        else
            delete e;
    }
    material.renderPreviewImage(*m_preview);
    m_frame->setImage(m_preview.get());
    m_frame->repaint();
}

// Without a choice it returns false and leaves the key as it was.
bool NaSetupMaterialDlg_AddVfmDlg::getSelectedKey(std::wstring& key) const {
    if (m_chosen < 0) return false;
    key = m_keys[static_cast<size_t>(m_chosen)];
    return true;
}
