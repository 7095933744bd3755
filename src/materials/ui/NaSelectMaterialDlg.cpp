/*
 * Shows a document's materials in one of two lists, as text or as rendered previews, with buttons
 * to create, edit, load, duplicate and delete them. One class serves both as a modal chooser and
 * as a pane, which is reached through g_paneForm. List rows, m_labels, m_previewCache and the
 * document's m_materials share one index, so a change to one has to be matched in the others.
 * Selections by the user and by code meet in onMaterialSelected(), which updates buttons, preview
 * and editors. The constructor leaves the lists empty; exec() or attach() fills them.
 */
#include "materials/ui/NaSelectMaterialDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "foundation/NaBmp.h"
#include "materials/NaMaterialListLabels.h"
#include "materials/material/NaMaterialListOperations.h"
#include "materials/ui/NaBmpFrame.h"
#include "materials/ui/NaMaterialIOFileDlg.h"
#include "materials/ui/NaSetupMaterialDlg.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolPaneHost.h"

namespace {

// The pane form while one exists, otherwise null. The constructor sets it in pane mode and the
// destructor clears it; the modal form uses it to keep the pane in step.
NaSelectMaterialDlg* g_paneForm = nullptr;

// Draws a row of the preview list: the row's preview image only, on the highlight colour when
// the row is selected.
class NaMaterialPreviewDelegate : public QStyledItemDelegate {
public:
    // The dialog becomes the parent and deletes the delegate, since a Qt item view does not take
    // ownership of its delegate.
    NaMaterialPreviewDelegate(NaSelectMaterialDlg* dlg, std::function<bool()> pending)
        : QStyledItemDelegate(dlg), m_dlg(dlg), m_pending(std::move(pending)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // While the rows and the document's materials may disagree, a row number could lead to the
        // wrong material, so nothing is drawn.
        if (m_pending()) return;
        // previewOf() renders on first request, so a row's image is made only once something needs
        // it.
        const NaBmp* image = m_dlg->previewOf(index.row());
        if (!image) return;
        // The highlight covers the width of the preview frame, not the whole width of the list.
        const int width = m_dlg->previewFrame()->width();
        if (option.state & QStyle::State_Selected)
            p->fillRect(QRect(option.rect.topLeft(), QSize(width, option.rect.height())),
                        option.palette.highlight());
        p->drawImage(option.rect.topLeft() + QPoint(1, 1), naImageFromBmp(*image));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // All rows have the size of the preview frame, which fits the uniform item sizes set on
        // the list.
        return QSize(m_dlg->previewFrame()->width(), m_dlg->previewFrame()->height());
    }

private:
    NaSelectMaterialDlg* m_dlg;
    std::function<bool()> m_pending;
};

// Gives null without a document and also when its hooks are not a Na3DViewManager, so users of
// m_manager have to test it.
Na3DViewManager* managerOf(CTalvixDoc* doc) {
    return doc ? dynamic_cast<Na3DViewManager*>(doc->getViewHooks()) : nullptr;
}

}  // namespace

// The mode a new modal form starts in. switchPreviewMode() updates it, whichever form was
// switched.
bool NaSelectMaterialDlg::lastPreviewMode = true;

NaSelectMaterialDlg::NaSelectMaterialDlg(CTalvixDoc* document, QWidget* parent)
    : NaSelectMaterialDlg(false, lastPreviewMode, document, parent) {}

NaSelectMaterialDlg::NaSelectMaterialDlg(bool paneMode, bool previewMode, CTalvixDoc* document,
                                         QWidget* parent)
    : QDialog(parent),
      m_paneMode(paneMode),
      m_previewMode(previewMode),
      m_document(document),
      m_manager(managerOf(document)) {
    setObjectName(paneMode ? QStringLiteral("NaSelectMaterialDlgPane")
                           : QStringLiteral("NaSelectMaterialDlg"));
    setWindowTitle(paneMode ? QStringLiteral("材質一覧") : QStringLiteral("材質の選択"));
    build();
    if (paneMode) g_paneForm = this;
}

// The pane starts hidden and without a document; attach() supplies the manager and the document
// later.
NaSelectMaterialDlg* NaSelectMaterialDlg::createPane(bool previewMode, QWidget* parent) {
    auto* dlg = new NaSelectMaterialDlg(true, previewMode, nullptr, parent);
    dlg->hide();
    return dlg;
}

NaSelectMaterialDlg::~NaSelectMaterialDlg() {
    // The test matters because modal forms come and go while the pane lives on, and their end must
    // not clear its pointer.
    if (g_paneForm == this) g_paneForm = nullptr;
}

void NaSelectMaterialDlg::build() {
    auto* layout = new QVBoxLayout(this);
    auto* topRow = new QHBoxLayout;
    m_previewCheck = new QCheckBox(QStringLiteral("プレビュー一覧"), this);
    m_previewCheck->setChecked(m_previewMode);
    topRow->addWidget(m_previewCheck);
    m_labelText = new QLineEdit(this);
    m_labelText->setReadOnly(true);
    m_labelText->setObjectName(QStringLiteral("labelText"));
    topRow->addWidget(m_labelText, 1);
    layout->addLayout(topRow);

    auto* middle = new QHBoxLayout;
    auto* lists = new QVBoxLayout;
    m_plainList = new QListWidget(this);
    m_plainList->setObjectName(QStringLiteral("materialList"));
    m_plainList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The marks line up only in a fixed-pitch font.
    m_plainList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_previewList = new QListWidget(this);
    m_previewList->setObjectName(QStringLiteral("materialPreviewList"));
    m_previewList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_previewList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_previewList->setUniformItemSizes(true);
    // Created before the delegate, which takes its row size from this frame.
    m_previewFrame = new NaBmpFrame(this);
    m_previewFrame->setObjectName(QStringLiteral("materialListPreview"));
    m_previewFrame->setFixedSize(72, 72);
    m_previewList->setItemDelegate(
        new NaMaterialPreviewDelegate(this, [this] { return materialsPending(); }));
    lists->addWidget(m_plainList, 1);
    lists->addWidget(m_previewList, 1);
    lists->addWidget(m_previewFrame);
    middle->addLayout(lists, 1);

    auto* buttons = new QVBoxLayout;
    m_new = new QPushButton(QStringLiteral("作成..."), this);
    m_edit = new QPushButton(QStringLiteral("編集..."), this);
    m_load = new QPushButton(QStringLiteral("読み込み..."), this);
    m_duplicate = new QPushButton(QStringLiteral("複製"), this);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    for (QPushButton* b : {m_new, m_edit, m_load, m_duplicate, m_delete}) buttons->addWidget(b);
    buttons->addStretch(1);
    m_selectFigures = new QPushButton(QStringLiteral("図形選択"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addWidget(m_selectFigures);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    middle->addLayout(buttons);
    layout->addLayout(middle, 1);

    // A pane is not closed by a choice, so it has no OK and Cancel; selecting figures is offered
    // only there.
    if (m_paneMode) {
        m_ok->hide();
        m_cancel->hide();
    } else {
        m_selectFigures->hide();
        m_ok->setDefault(true);
    }
    // These need a selected row. onMaterialSelected() enables them.
    for (QPushButton* b : {m_edit, m_duplicate, m_delete, m_selectFigures, m_ok})
        b->setEnabled(false);

    // Connected to clicked, which setChecked() does not emit, so switchPreviewMode() can set the
    // box without starting another switch.
    connect(m_previewCheck, &QCheckBox::clicked, this, &NaSelectMaterialDlg::OnPreviewList);
    connect(m_new, &QPushButton::clicked, this, &NaSelectMaterialDlg::OnNewMaterial);
    connect(m_edit, &QPushButton::clicked, this, &NaSelectMaterialDlg::OnEditMaterial);
    connect(m_load, &QPushButton::clicked, this, &NaSelectMaterialDlg::OnLoadMaterial);
    connect(m_duplicate, &QPushButton::clicked, this, &NaSelectMaterialDlg::OnDuplicateMaterial);
    connect(m_delete, &QPushButton::clicked, this, &NaSelectMaterialDlg::OnDeleteMaterial);
    connect(m_selectFigures, &QPushButton::clicked, this, &NaSelectMaterialDlg::OnSelectFigures);
    connect(m_ok, &QPushButton::clicked, this, &NaSelectMaterialDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &NaSelectMaterialDlg::reject);
    for (QListWidget* l : {m_plainList, m_previewList}) {
        // Both lists share one handler, and a signal from the list not in use is ignored.
        connect(l, &QListWidget::itemSelectionChanged, this, [this, l] {
            if (l == list()) OnListSelChange();
        });
        connect(l, &QListWidget::itemDoubleClicked, this, &NaSelectMaterialDlg::OnListDblClk);
    }
    showListKind();
    resize(m_paneMode ? 240 : 280, 360);
    // Set last, because refill() does nothing until the widgets it works on exist.
    m_initialised = true;
}

QListWidget* NaSelectMaterialDlg::list() const {
    // Rows are added only to the list in use; the other one stays empty until a switch refills.
    return m_previewMode ? m_previewList : m_plainList;
}

// Finds a button by its caption among all descendants, the first match winning, or gives null.
QPushButton* NaSelectMaterialDlg::button(const QString& text) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// True while row numbers cannot be relied on as material numbers: without a document, while the
// document flags its materials as changed, or when the counts differ, such as 3 cache slots for 4
// materials.
bool NaSelectMaterialDlg::materialsPending() const {
    return !m_document || m_document->m_materialsChanged ||
           m_previewCache.size() != m_document->m_materials.size();
}

const NaBmp* NaSelectMaterialDlg::previewOf(int row) {
    // Both sizes are checked because the cache and the document can differ until the next refill.
    if (!m_document || row < 0 || row >= static_cast<int>(m_previewCache.size()) ||
        row >= static_cast<int>(m_document->m_materials.size()))
        return nullptr;
    auto& slot = m_previewCache[static_cast<size_t>(row)];
    // An empty slot means not rendered yet. The cache owns the bitmap, so the returned pointer
    // ends when the slot is reset, erased or cleared.
    if (!slot) {
        const QSize s = m_previewFrame->imageSize();
        slot = std::make_unique<NaBmp>(static_cast<uint32_t>(s.width()),
                                       static_cast<uint32_t>(s.height()));
        m_document->m_materials[static_cast<size_t>(row)]->renderPreviewImage(*slot);
    }
    return slot.get();
}

void NaSelectMaterialDlg::showListKind() {
    // Preview rows draw no text, so the label field accompanies them; the single preview frame
    // accompanies the plain list.
    m_labelText->setVisible(m_previewMode);
    m_previewList->setVisible(m_previewMode);
    m_plainList->setVisible(!m_previewMode);
    m_previewFrame->setVisible(!m_previewMode);
}

// ---- rows -----------------------------------------------------------------------------------

void NaSelectMaterialDlg::updateUsedMarks() {
    // Recomputes only the label texts. The caller has to bring the rows into line.
    m_labels = m_document ? naMaterialListLabels(*m_document) : std::vector<std::wstring>();
}

void NaSelectMaterialDlg::appendRow(const std::wstring& label) {
    // Label, row and cache slot are added together to keep their indexes equal. The slot starts
    // empty and is rendered on demand.
    m_labels.push_back(label);
    list()->addItem(QString::fromStdWString(label));
    m_previewCache.emplace_back();
}

void NaSelectMaterialDlg::refill() {
    if (!m_initialised) return;
    // An empty list has no current row, so selectedIndex decides. That is how a start index of 4,
    // set before exec(), survives the first fill.
    int keep = list() && list()->count() ? list()->currentRow() : selectedIndex;
    m_previewCache.clear();
    // Clearing would otherwise run the selection handler while the lists and the cache no longer
    // match.
    m_plainList->blockSignals(true);
    m_previewList->blockSignals(true);
    m_plainList->clear();
    m_previewList->clear();
    m_plainList->blockSignals(false);
    m_previewList->blockSignals(false);
    updateUsedMarks();
    std::vector<std::wstring> labels;
    // The labels are moved out first because appendRow() pushes each one back into m_labels, which
    // would otherwise grow during the loop.
    labels.swap(m_labels);
    for (const std::wstring& l : labels) appendRow(l);
    // With no earlier selection the first row is taken.
    if (keep == -1) keep = 0;
    if (keep >= 0 && keep < list()->count())
        selectMaterial(keep);
    else
        m_labelText->clear();
}

void NaSelectMaterialDlg::refreshIfInitialised() {
    if (m_initialised) refill();
}

void NaSelectMaterialDlg::refreshUsedMarks() {
    if (!m_paneMode || !m_document) return;
    // Rebuilds the row texts but keeps the cached previews, so this suits a change of marks and
    // not of the materials themselves.
    updateUsedMarks();
    QListWidget* l = list();
    l->blockSignals(true);
    l->clear();
    for (const std::wstring& label : m_labels) l->addItem(QString::fromStdWString(label));
    l->blockSignals(false);
    // A negative index falls back to the first row, and the selection is then restored because
    // clearing the list dropped it.
    const int row = selectedIndex < 0 ? 0 : selectedIndex;
    if (row < l->count()) selectMaterial(row);
}

void NaSelectMaterialDlg::refreshRow(Na3DViewMaterial* material) {
    if (!m_document) return;
    const auto& materials = m_document->m_materials;
    const auto it = std::find(materials.begin(), materials.end(), material);
    // A material that is not in this document is ignored.
    if (it == materials.end()) return;
    const size_t i = static_cast<size_t>(it - materials.begin());
    // If the rows do not reach this material yet, a single row cannot be repaired and everything
    // is rebuilt.
    if (i >= m_labels.size() || i >= m_previewCache.size()) return refill();
    m_previewCache[i].reset();
    // The first two characters are the mark and stay; the name after them is replaced. "  Old"
    // renamed to "New" becomes "  New".
    m_labels[i] = m_labels[i].substr(0, 2) + material->m_name;
    if (QListWidgetItem* item = list()->item(static_cast<int>(i)))
        item->setText(QString::fromStdWString(m_labels[i]));
    // Selecting the same row again brings the label field, the preview and the editors up to date.
    if (static_cast<int>(i) == selectedIndex) selectMaterial(static_cast<int>(i));
    if (m_previewMode) list()->viewport()->update();
}

void NaSelectMaterialDlg::materialsChanged(Na3DViewMaterial* changed) {
    // A null pointer stands for a change to the list as a whole, and all rows are rebuilt.
    if (changed)
        refreshRow(changed);
    else
        refreshIfInitialised();
}

// ---- selection ------------------------------------------------------------------------------

void NaSelectMaterialDlg::clearSelection() {
    QListWidget* l = list();
    // With signals blocked OnListSelChange() does not run, so the buttons and the label field are
    // set here directly.
    l->blockSignals(true);
    l->clearSelection();
    l->setCurrentRow(-1);
    l->blockSignals(false);
    m_edit->setEnabled(false);
    m_duplicate->setEnabled(false);
    m_delete->setEnabled(false);
    m_labelText->clear();
    update();
}

void NaSelectMaterialDlg::selectMaterial(int index) {
    QListWidget* l = list();
    if (index < 0 || index >= l->count()) {
        clearSelection();
        return;
    }
    // The signal is blocked and the handler called directly. It then runs exactly once, even when
    // the row is already current and no signal would come.
    l->blockSignals(true);
    l->setCurrentRow(index);
    l->blockSignals(false);
    onMaterialSelected(index);
}

void NaSelectMaterialDlg::OnListSelChange() {
    const int row = list()->currentRow();
    // A row can be current without being selected, so both are tested.
    if (row < 0 || list()->selectedItems().isEmpty()) {
        m_edit->setEnabled(false);
        if (m_previewMode) m_labelText->clear();
        showPreview();
        return;
    }
    onMaterialSelected(row);
}

void NaSelectMaterialDlg::onMaterialSelected(int index) {
    // The common end of both selection paths: the user's through OnListSelChange() and the
    // program's through selectMaterial().
    selectedIndex = index;
    const int rows = list()->count();
    m_edit->setEnabled(true);
    // The last remaining material cannot be deleted.
    m_delete->setEnabled(rows != 1);
    const std::wstring label =
        index < static_cast<int>(m_labels.size()) ? m_labels[static_cast<size_t>(index)] : L"";
    m_labelText->setText(QString::fromStdWString(label));
    // Only a label beginning with 'u' allows selecting figures; a row just added begins with two
    // spaces and does not.
    m_selectFigures->setEnabled(!label.empty() && label[0] == L'u');
    m_ok->setEnabled(true);
    m_duplicate->setEnabled(true);
    showPreview();
    // The rows can outnumber the materials for a while. Then the editors are left as they are.
    if (!m_document || index >= static_cast<int>(m_document->m_materials.size())) return;
    Na3DViewMaterial* m = m_document->m_materials[static_cast<size_t>(index)];
    // Passes the material to the pane editor without opening its pane.
    showPaneEditor(m, false);
    // The pane stops here. The modal form goes on to its own editor and then selects the same row
    // in the pane, and this return keeps that call from going further.
    if (m_paneMode) return;
    NaSetupMaterialDlg* own = getOwnEditor();
    own->setMaterial(m);
    if (own->isVisible()) own->raise();
    if (m_manager && m_manager->isToolPaneVisible(5) && g_paneForm && g_paneForm != this)
        g_paneForm->selectMaterial(index);
}

void NaSelectMaterialDlg::showPreview() {
    // Without a current row, or while rows and materials disagree, the old picture stays.
    if (selectedIndex < 0 || list()->currentRow() < 0 || materialsPending()) return;
    const NaBmp* image = previewOf(selectedIndex);
    if (m_previewMode) {
        // In preview mode the delegate draws the cached image, so a repaint request is enough.
        list()->viewport()->update();
    } else {
        m_previewFrame->setImage(image);
        m_previewFrame->repaint();
    }
}

// ---- editors --------------------------------------------------------------------------------

NaSetupMaterialDlg* NaSelectMaterialDlg::getOwnEditor() {
    // Created on first use and then reused. Closing must not delete it, or m_ownEditor would point
    // to a destroyed window.
    if (!m_ownEditor) {
        m_ownEditor = new NaSetupMaterialDlg(this, this, m_document, m_manager);
        m_ownEditor->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return m_ownEditor;
}

void NaSelectMaterialDlg::showPaneEditor(Na3DViewMaterial* material, bool showPane) {
    if (!m_manager) return;
    // The host is told about the material in either case; showPane decides only whether the pane
    // is opened too.
    if (NaToolPaneHost* host = m_manager->toolPaneHost()) host->showMaterialInEditor(material);
    if (showPane) m_manager->showToolPane(4, true);
}

void NaSelectMaterialDlg::OnNewMaterial() {
    if (!m_document) return;
    const int index = naCreateMaterial(*m_document);
    // One row is added instead of refilling, which keeps the cached previews. Two spaces fill the
    // mark's place, since refreshRow() expects the name from the third character on.
    appendRow(L"  " + m_document->m_materials[static_cast<size_t>(index)]->m_name);
    selectMaterial(list()->count() - 1);
    m_delete->setEnabled(list()->count() > 1);
    m_edit->setEnabled(true);
    m_ok->setEnabled(true);
    m_selectFigures->setEnabled(false);
    // In pane mode openEditor() returns null and the work ends here; only the modal form goes on
    // to update the pane.
    if (!openEditor(m_document->m_materials[static_cast<size_t>(index)])) return;
    if (g_paneForm && g_paneForm != this) {
        // The pane has no row for the new material yet, so it is refilled before the selection.
        g_paneForm->refreshIfInitialised();
        g_paneForm->selectMaterial(index);
    }
}

void NaSelectMaterialDlg::OnEditMaterial() {
    // selectedIndex may be -1 or lie beyond the materials, so it is checked before use.
    if (!m_document || selectedIndex < 0 ||
        selectedIndex >= static_cast<int>(m_document->m_materials.size()))
        return;
    if (NaSetupMaterialDlg* own =
            openEditor(m_document->m_materials[static_cast<size_t>(selectedIndex)]))
        own->raise();
}

NaSetupMaterialDlg* NaSelectMaterialDlg::openEditor(Na3DViewMaterial* m) {
    // A pane opens the editor's tool pane and returns null. The modal form shows its own editor
    // window and returns it, with the pane editor following only in content.
    if (m_paneMode) {
        showPaneEditor(m, true);
        return nullptr;
    }
    showPaneEditor(m, false);
    NaSetupMaterialDlg* own = getOwnEditor();
    own->setMaterial(m);
    own->show();
    return own;
}

void NaSelectMaterialDlg::OnListDblClk() {
    OnEditMaterial();
}

void NaSelectMaterialDlg::OnLoadMaterial() {
    if (!m_document) return;
    const std::wstring path = NaMaterialIOFileDlg::choose(true, naMaterialFolder(), nullptr);
    if (path.empty()) return;
    // Taken before loading, because the comparison below tells a new material from an overwritten
    // one: with 5 before, index 5 is a new row and index 2 an existing one.
    const int rowsBefore = static_cast<int>(m_document->m_materials.size());
    // The callback puts the overwrite question and returns true only for Yes.
    const int index = naLoadMaterialFile(*m_document, path, [this] {
        NaMessageRequest r;
        r.text = QStringLiteral("同じ名前の材質がすでにあります。上書きしますか？");
        r.buttons = QMessageBox::Yes | QMessageBox::No;
        r.icon = QMessageBox::Question;
        return naMessageBox(r, this) == QMessageBox::Yes;
    });
    // Only -2 leads to the message; other negative results end quietly.
    if (index == -2) {
        naMessage(QStringLiteral("ファイルのオープンに失敗しました。"), QMessageBox::Information,
                  this);
        return;
    }
    if (index < 0) return;
    if (index >= rowsBefore) {
        appendRow(L"  " + m_document->m_materials[static_cast<size_t>(index)]->m_name);
    } else if (index < static_cast<int>(m_previewCache.size())) {
        // The row keeps its label (the names are equal) but shows the new values.
        m_previewCache[static_cast<size_t>(index)].reset();
    }
    selectMaterial(index);
    showPreview();
}

void NaSelectMaterialDlg::OnDuplicateMaterial() {
    if (!m_document || selectedIndex < 0) return;
    const int index = naDuplicateMaterial(*m_document, selectedIndex);
    // A negative index means no copy was made, so no row is added.
    if (index < 0) return;
    appendRow(L"  " + m_document->m_materials[static_cast<size_t>(index)]->m_name);
    selectMaterial(list()->count() - 1);
}

void NaSelectMaterialDlg::OnDeleteMaterial() {
    // Repeats the rule behind the disabled button: one material has to remain.
    if (!m_document || selectedIndex < 0 || list()->count() == 1) return;
    const int i = selectedIndex;
    bool changed = false;
    // The document goes first. If it refuses, the rows, previews and labels stay untouched.
    if (!naDeleteMaterial(*m_document, i, changed)) return;
    QListWidget* l = list();
    // Removing the current row changes the selection, and its handler would run before the cache
    // and the labels have lost their entries.
    l->blockSignals(true);
    // takeItem() hands the item to the caller, who has to delete it.
    delete l->takeItem(i);
    l->blockSignals(false);
    if (i < static_cast<int>(m_previewCache.size()))
        m_previewCache.erase(m_previewCache.begin() + i);
    if (i < static_cast<int>(m_labels.size())) m_labels.erase(m_labels.begin() + i);
    // Selected only now, with all indexes in step again: after deleting row 1 of 3, the former row
    // 2 is row 1 everywhere.
    if (l->count() > 0)
        selectMaterial(0);
    else
        clearSelection();
    if (l->count() == 1) m_delete->setEnabled(false);
}

void NaSelectMaterialDlg::OnSelectFigures() {
    if (!m_paneMode || !m_document || selectedIndex < 0) return;
    naSelectFiguresOfMaterial(*m_document, selectedIndex);
}

// ---- preview mode ---------------------------------------------------------------------------

void NaSelectMaterialDlg::switchPreviewMode() {
    // Read before the mode flips, because list() means the other widget afterwards.
    const int keep = list()->currentRow();
    m_previewMode = !m_previewMode;
    showListKind();
    refill();
    if (keep >= 0) selectMaterial(keep);
    m_previewCheck->setChecked(m_previewMode);
    lastPreviewMode = m_previewMode;
}

// The modes are compared before the pane is switched, so a pane already in the wanted mode is not
// flipped away from it. A switch in the pane does not reach the modal form.
void NaSelectMaterialDlg::OnPreviewList() {
    switchPreviewMode();
    // A switch in the modal form switches the pane form too.
    if (!m_paneMode && g_paneForm && g_paneForm->m_previewMode != m_previewMode)
        g_paneForm->switchPreviewMode();
}

void NaSelectMaterialDlg::setPreviewMode(bool previewMode) {
    if (m_previewMode == previewMode) return;
    // Takes the same path as a click, so the pane form follows here too.
    OnPreviewList();
}

// ---- the two forms --------------------------------------------------------------------------

void NaSelectMaterialDlg::attach(Na3DViewManager* manager) {
    // Binds the pane to a manager and its document, which refill() needs to be in place. A null
    // manager leaves no document and so empties the list.
    m_manager = manager;
    m_document = manager ? manager->document() : nullptr;
    refill();
    if (selectedIndex == -1) selectedIndex = 0;
    selectMaterial(selectedIndex);
    if (list()->count() == 1) m_delete->setEnabled(false);
    setWindowTitle(QStringLiteral("材質一覧"));
}

int NaSelectMaterialDlg::exec() {
    // A pane never runs as a modal dialog.
    if (m_paneMode) return QDialog::Rejected;
    refill();
    // The panes of the material list and the editor wait while the modal form runs.
    NaSelectMaterialDlg* pane = g_paneForm;
    NaSetupMaterialDlg* editor = nullptr;
    // Remembered so that only a pane disabled here is enabled again.
    const bool paneShown = pane && pane->isVisible();
    if (paneShown) pane->setEnabled(false);
    if (m_manager && m_manager->isToolPaneVisible(4)) {
        editor = NaSetupMaterialDlg::paneEditor();
        if (editor) editor->setEnabled(false);
    }
    const int result = QDialog::exec();
    // The pane can be destroyed or replaced while the dialog runs, so the pointer is used only if
    // it is still the registered one. The refill picks up changes made in the meantime.
    if (paneShown && g_paneForm == pane) {
        pane->setEnabled(true);
        pane->refreshIfInitialised();
    }
    if (editor) {
        editor->setEnabled(true);
        editor->refreshFromMaterial();
    }
    return result;
}

void NaSelectMaterialDlg::accept() {
    if (m_paneMode) return;
    const QList<QListWidgetItem*> chosen = list()->selectedItems();
    // Taken from the list itself: without a selected row the index becomes -1, which
    // naSelectMaterial() treats as no choice.
    selectedIndex = chosen.isEmpty() ? -1 : list()->row(chosen.first());
    QDialog::accept();
}

void NaSelectMaterialDlg::reject() {
    // QDialog sends the Escape key here; ignoring it keeps the pane open.
    if (m_paneMode) return;
    QDialog::reject();
}

// Lets the user pick a material, with index as the starting row. It is overwritten only when true
// is returned.
bool naSelectMaterial(CTalvixDoc* document, int& index, QWidget* parent) {
    NaSelectMaterialDlg dlg(document, parent);
    // Has to come before exec(), whose refill reads it while the list is still empty.
    dlg.selectedIndex = index;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedIndex < 0) return false;
    // The chosen row is checked against the document once more, so the caller gets an index that
    // fits m_materials.
    if (!document || static_cast<size_t>(dlg.selectedIndex) >= document->m_materials.size())
        return false;
    index = dlg.selectedIndex;
    return true;
}
