/*
 * Edits the background part of the render settings: colour, fog, sky image in reflections and a
 * list of plug-in effects, with a small rendered preview. Colour and effect changes go into the
 * settings at once and redraw the preview, while the fog and sky values wait for the reader
 * function that the constructor adds to the sheet's list. A row of the list widget and an index
 * into the effects vector mean the same effect, so both are changed together. The add dialog
 * borrows the page's effects and its renderPreview() to show a candidate before it is added.
 */
#include "render/ui/NaRenderWndSetupBkGroundPage.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaColorButton.h"
#include "app/NaColorFrameCtrl.h"
#include "document/NaBqdManager.h"
#include "document/NaFunctionalPluginLibraries.h"
#include "render/NaBackgroundPreview.h"
#include "render/ui/NaRenderSheetData.h"
#include "render/ui/NaRenderWndSetupSheet.h"
#include "render/ui/NaSetupImageDlgBase.h"

namespace {

// The preview frames: 100 x 100 pixels inside a one-pixel sunken edge.
constexpr int kPreviewSide = 100;

// The edge is added on both sides, so with a one-pixel edge the widget is 102 x 102 and its
// contents 100 x 100. The preview code takes its render size from that contents rectangle.
NaImagePreviewFrame* makePreviewFrame(QWidget* parent, const QString& name) {
    auto* f = new NaImagePreviewFrame(parent);
    f->setObjectName(name);
    f->setUnscaled(true);
    f->setFixedSize(kPreviewSide + 2 * f->frameWidth(), kPreviewSide + 2 * f->frameWidth());
    return f;
}

QString effectName(const NaBqdManager& e) {
    // A background whose plug-in is missing is still listed, by its key.
    return QString::fromStdWString(e.displayName().empty() ? e.key() : e.displayName());
}

}  // namespace

NaRenderWndSetupBkGroundPage::NaRenderWndSetupBkGroundPage(
    NaRenderWndSetupSheet* sheet, NaRenderSheetData& data,
    std::vector<std::function<bool(QString&)>>& readers)
    : m_sheet(sheet), m_data(data) {
    setObjectName(QStringLiteral("NaRenderWndSetupBkGroundPage"));
    NaRenderSettings& s = m_data.values;
    auto* column = new QVBoxLayout(this);

    // Background colour.
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("背景色："), this));
    m_color = new NaColorFrameCtrl(this);
    m_color->setObjectName(QStringLiteral("frame1034"));
    m_color->setFixedSize(40, 20);
    // Set before colorChanged is connected further down, so filling in the first colour does not
    // run OnColorFrameChanged() on a half-built page.
    m_color->setColor(s.backgroundColor);
    auto* choose = new QPushButton(QStringLiteral("設定..."), this);
    m_match = new QPushButton(QStringLiteral("編集画面に合わせる"), this);
    colourRow->addWidget(m_color);
    colourRow->addWidget(choose);
    colourRow->addWidget(m_match);
    colourRow->addStretch(1);
    column->addLayout(colourRow);

    // Fog and the sky image in reflections.
    m_fog = new QCheckBox(QStringLiteral("霧の効果"), this);
    m_fog->setChecked(s.fog);
    column->addWidget(m_fog);
    auto* fogRow = new QHBoxLayout;
    m_fogLabel = new QLabel(QStringLiteral("霧の強さ："), this);
    m_fogEdit = naSheetNumberEdit(this, true);
    m_fogEdit->setText(naSheetRealText(float(s.fogStrength)));
    fogRow->addWidget(m_fogLabel);
    fogRow->addWidget(m_fogEdit);
    fogRow->addStretch(1);
    column->addLayout(fogRow);
    m_skyInReflections = new QCheckBox(QStringLiteral("天球画像の反射/透過"), this);
    m_skyInReflections->setChecked(s.skyImageInReflections);
    column->addWidget(m_skyInReflections);

    // The functional backgrounds.
    column->addWidget(new QLabel(QStringLiteral("背景効果の設定："), this));
    auto* effectsRow = new QHBoxLayout;
    m_frame = makePreviewFrame(this, QStringLiteral("frame1838"));
    m_frame->setImage(&m_preview);
    effectsRow->addWidget(m_frame, 0, Qt::AlignTop);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list1837"));
    effectsRow->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("追加..."), this);
    m_setup = new QPushButton(QStringLiteral("設定..."), this);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    buttons->addWidget(add);
    buttons->addWidget(m_setup);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    effectsRow->addLayout(buttons);
    column->addLayout(effectsRow, 1);

    connect(choose, &QPushButton::clicked, this, &NaRenderWndSetupBkGroundPage::OnChooseColor);
    connect(m_match, &QPushButton::clicked, this, &NaRenderWndSetupBkGroundPage::OnMatchEditView);
    connect(m_color, &NaColorFrameCtrl::colorChanged, this,
            &NaRenderWndSetupBkGroundPage::OnColorFrameChanged);
    connect(m_fog, &QCheckBox::toggled, this, [this] { applyFogRule(); });
    connect(add, &QPushButton::clicked, this, &NaRenderWndSetupBkGroundPage::OnAddEffect);
    connect(m_setup, &QPushButton::clicked, this, &NaRenderWndSetupBkGroundPage::OnSetupEffect);
    connect(m_delete, &QPushButton::clicked, this, &NaRenderWndSetupBkGroundPage::OnDeleteEffect);
    // Row -1 means that no row is current, and it is ignored here; the buttons are enabled by a
    // real selection and disabled by fillList().
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        m_setup->setEnabled(true);
        m_delete->setEnabled(true);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            &NaRenderWndSetupBkGroundPage::OnSetupEffect);

    // What OK takes from the page besides the colour and the effects, which change in place.
    readers.push_back([this, shown = m_fogEdit->text()](QString& error) {
        bool ok = false;
        const double v = m_fogEdit->text().toDouble(&ok);
        if (!ok) {
            error = QStringLiteral("数値を入力してください。");
            return false;
        }
        // The value shown rounded and left as shown keeps all its digits.
        if (m_fogEdit->text() != shown) m_data.values.fogStrength = double(float(v));
        m_data.values.fog = m_fog->isChecked();
        m_data.values.skyImageInReflections = m_skyInReflections->isChecked();
        return true;
    });

    // These rules touch widgets made above and must run after them; fillList() also relies on the
    // Setup and Delete buttons existing.
    applyMatchRule();
    applyFogRule();
    fillList();
    NaPluginHostState::setBackgroundPreviewTarget(this);
}

// The registration is cleared only if it still points here, so that a target registered later by
// someone else is kept.
NaRenderWndSetupBkGroundPage::~NaRenderWndSetupBkGroundPage() {
    if (NaPluginHostState::backgroundPreviewTarget() == this)
        NaPluginHostState::setBackgroundPreviewTarget(nullptr);
}

void NaRenderWndSetupBkGroundPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page's start: the preview is made when the page is first shown.
    if (!m_started) {
        m_started = true;
        updatePreview();
    }
}

// Items are added in vector order, which is what makes a row usable as an index. A freshly filled
// list has nothing chosen, so Setup and Delete are off until a row is selected.
void NaRenderWndSetupBkGroundPage::fillList() {
    m_list->clear();
    for (const NaBqdManager& e : m_data.values.backgroundEffects.effects)
        m_list->addItem(effectName(e));
    m_setup->setEnabled(false);
    m_delete->setEnabled(false);
}

void NaRenderWndSetupBkGroundPage::applyFogRule() {
    m_fogLabel->setEnabled(m_fog->isChecked());
    m_fogEdit->setEnabled(m_fog->isChecked());
}

// Matching is offered only while the colour differs from the edit view's, so every handler that
// sets the colour must refresh this state.
void NaRenderWndSetupBkGroundPage::applyMatchRule() {
    m_match->setEnabled(m_data.values.backgroundColor != m_data.viewBackgroundColor);
}

// The pointers lead into the vector's own storage and are invalid after an effect is added or
// removed. The list is therefore built anew for each preview and not kept.
std::vector<const NaBqdManager*> NaRenderWndSetupBkGroundPage::effectPointers() const {
    std::vector<const NaBqdManager*> list;
    for (const NaBqdManager& e : m_data.values.backgroundEffects.effects) list.push_back(&e);
    return list;
}

void NaRenderWndSetupBkGroundPage::renderPreview(int w, int h,
                                                 const std::vector<const NaBqdManager*>& effects,
                                                 NaBmp& target) const {
    // Without a camera function there is nothing to render from, and the target keeps its former
    // content.
    if (!m_data.camera) return;
    // These starting values go to the camera function when the page has no sheet; otherwise the
    // sheet supplies its current viewpoint, so the preview follows what is chosen there.
    int kind = 0, mini = -1;
    std::wstring eye;
    if (m_sheet) m_sheet->currentViewpoint(kind, mini, eye);
    NaBackgroundPreviewScene scene;
    scene.camera = m_data.camera(kind, mini, eye);
    scene.document = m_data.document;
    // Taken from the check box because the settings get this value only when the reader runs,
    // whereas the colour below is already up to date in them.
    scene.skyImageInReflections = m_skyInReflections->isChecked();
    scene.backgroundColor = m_data.values.backgroundColor;
    // The size of the real image is passed along separately from w and h, which are the size of
    // the preview.
    scene.imageWidth = m_data.imageWidth;
    scene.imageHeight = m_data.imageHeight;
    naRenderBackgroundPreview(w, h, effects, scene, target);
}

// Renders at the size of the frame's contents into the page's own bitmap, hands it to the frame
// and paints at once instead of waiting for the event loop.
void NaRenderWndSetupBkGroundPage::updatePreview() {
    const QRect inside = m_frame->contentsRect();
    renderPreview(inside.width(), inside.height(), effectPointers(), m_preview);
    m_frame->setImage(&m_preview);
    m_frame->repaint();
}

int NaRenderWndSetupBkGroundPage::backgroundCount() const {
    return int(m_data.values.backgroundEffects.effects.size());
}

// Gives null for an index outside the list, including the -1 of a list with no current row. The
// pointer is valid until the effects vector next changes.
NaBqdManager* NaRenderWndSetupBkGroundPage::background(int index) {
    auto& list = m_data.values.backgroundEffects.effects;
    return index >= 0 && index < int(list.size()) ? &list[size_t(index)] : nullptr;
}

void NaRenderWndSetupBkGroundPage::OnChooseColor() {
    const QColor chosen = NaColorFrameCtrl::pickColor(naColorFromRef(m_data.values.backgroundColor));
    // An invalid colour ends the call with the settings, the frame and the preview unchanged.
    if (!chosen.isValid()) return;
    m_data.values.backgroundColor = naColorToRef(chosen);
    m_color->setColor(m_data.values.backgroundColor);
    applyMatchRule();
    updatePreview();
}

void NaRenderWndSetupBkGroundPage::OnMatchEditView() {
    m_data.values.backgroundColor = m_data.viewBackgroundColor;
    m_color->setColor(m_data.values.backgroundColor);
    updatePreview();
    // The two colours are equal now, so this is the state applyMatchRule() would also arrive at.
    m_match->setEnabled(false);
}

// Here the colour frame is the source, so its colour is copied into the settings; the other two
// colour handlers go from the settings to the frame.
void NaRenderWndSetupBkGroundPage::OnColorFrameChanged() {
    m_data.values.backgroundColor = m_color->color();
    applyMatchRule();
    updatePreview();
}

void NaRenderWndSetupBkGroundPage::OnAddEffect() {
    NaRenderWndSetupBkGroundPage_AddVfbDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    std::wstring key;
    if (!dlg.getSelectedKey(key)) return;
    NaBqdManager effect;
    effect.attachByKey(key);
    // The vector stores a copy, and the label is read from that copy. Both the vector and the list
    // grow at the end, so existing rows keep their indexes.
    m_data.values.backgroundEffects.effects.push_back(effect);
    m_list->addItem(effectName(m_data.values.backgroundEffects.effects.back()));
    updatePreview();
}

// Serves both the button and a double click on a row. With no current row, background() returns
// null and nothing happens.
void NaRenderWndSetupBkGroundPage::OnSetupEffect() {
    const int row = m_list->currentRow();
    NaBqdManager* effect = background(row);
    if (!effect) return;
    // The page's rectangle in screen coordinates, passed on with the row to the effect's setup
    // call.
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    effect->callSetup(row, r.left(), r.top(), r.width(), r.height());
    m_setup->setEnabled(true);
    m_delete->setEnabled(true);
    updatePreview();
}

void NaRenderWndSetupBkGroundPage::OnDeleteEffect() {
    const int row = m_list->currentRow();
    auto& list = m_data.values.backgroundEffects.effects;
    if (row < 0 || row >= int(list.size())) return;
    // Vector and list lose the same index: removing row 1 of three moves the effect at 2 to 1 in
    // both. The vector goes first, so a selection change raised by takeItem() already finds it
    // shortened.
    list.erase(list.begin() + row);
    // takeItem() gives up ownership of the item, so it has to be deleted here.
    delete m_list->takeItem(row);
    updatePreview();
}

// ---- the add dialog -----------------------------------------------------------------------------

NaRenderWndSetupBkGroundPage_AddVfbDlg::NaRenderWndSetupBkGroundPage_AddVfbDlg(
    NaRenderWndSetupBkGroundPage* page)
    : QDialog(page), m_page(page) {
    setObjectName(QStringLiteral("NaRenderWndSetupBkGroundPage_AddVfbDlg"));
    setWindowTitle(QStringLiteral("背景効果の追加"));
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list2116"));
    row->addWidget(m_list, 1);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(new QLabel(QStringLiteral("背景プレビュー："), this));
    m_frame = makePreviewFrame(this, QStringLiteral("frame1118"));
    previewColumn->addWidget(m_frame);
    previewColumn->addStretch(1);
    row->addLayout(previewColumn);
    auto* box = new QDialogButtonBox(this);
    m_ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row, 1);
    column->addWidget(box);

    // OK stays off until OnListSelChange() records a choice. If no plug-in libraries are installed
    // the list remains empty, and only cancelling is possible.
    m_ok->setEnabled(false);
    if (NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed())
        libs->list(NaFunctionalPluginLibraries::kBackgrounds, m_names, m_keys);
    // The list shows the names, but a row is later used as an index into m_keys, so the items must
    // stay in the order in which the two vectors were filled.
    for (const std::wstring& n : m_names) m_list->addItem(QString::fromStdWString(n));
    connect(m_list, &QListWidget::currentRowChanged, this,
            &NaRenderWndSetupBkGroundPage_AddVfbDlg::OnListSelChange);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_chosen >= 0) accept();
    });
}

NaRenderWndSetupBkGroundPage_AddVfbDlg::~NaRenderWndSetupBkGroundPage_AddVfbDlg() = default;

// Records the chosen row and previews the result of adding it. With two effects on the page, three
// pointers are rendered, the candidate last, matching the place where OnAddEffect() would append
// it. The page's settings are not changed.
void NaRenderWndSetupBkGroundPage_AddVfbDlg::OnListSelChange() {
    const int row = m_list->currentRow();
    // A row outside the keys keeps the previous choice and preview.
    if (row < 0 || row >= int(m_keys.size())) return;
    m_chosen = row;
    m_ok->setEnabled(true);
    // The page's effects with the chosen one after them, through a temporary instance.
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    void* module = nullptr;
    std::wstring name;
    NaBqdManager trial;
    // Each step runs only if the one before it succeeded, so find() needs installed libraries and
    // attachModule() needs a module that was found. If binding fails, the row stays chosen and the
    // preview shows just the page's present effects.
    const bool bound = libs &&
                       libs->find(NaFunctionalPluginLibraries::kBackgrounds,
                                  m_keys[size_t(row)], module, name) &&
                       trial.attachModule(module);
    std::vector<const NaBqdManager*> effects;
    for (int i = 0; i < m_page->backgroundCount(); ++i) effects.push_back(m_page->background(i));
    // The candidate is a local object, so this pointer must not outlive the call; the rendering
    // below finishes before it goes out of scope.
    if (bound) effects.push_back(&trial);
    const QRect inside = m_frame->contentsRect();
    // Draws into the dialog's own bitmap, leaving the page's preview as it is until the effect is
    // really added.
    m_page->renderPreview(inside.width(), inside.height(), effects, m_preview);
    m_frame->setImage(&m_preview);
    m_frame->repaint();
}

// Returns false and leaves the key untouched when no valid row was chosen, in which case
// OnAddEffect() adds nothing.
bool NaRenderWndSetupBkGroundPage_AddVfbDlg::getSelectedKey(std::wstring& key) const {
    if (m_chosen < 0 || m_chosen >= int(m_keys.size())) return false;
    key = m_keys[size_t(m_chosen)];
    return true;
}
