/*
 * Provides the dialogs that work on a document's parts and connects them to the program. The
 * dialogs collect input, while NaPartActions carries out property changes, renaming, selecting,
 * deleting and replacing; a non-empty text from applying properties or replacing a part is a
 * refusal and is shown as a warning. registerPartCommands installs the property editor, two
 * document commands and the hook that opens the creation dialog. Parts are passed around by their
 * position in m_parts, so combo entries and list rows have to follow that order.
 */
#include "groups/ui/NaPartDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "app/NaInputEdit.h"
#include "app/NaInputStringDlg.h"
#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "commands/ui/NaDialogExchange.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The control number becomes the object name, which is what lets NaBlockRefPropertyDlg::control
// find the edit later.
Na3DViewInputEdit* realEdit(int id) {
    auto* e = new Na3DViewInputEdit();
    e->setValueKind(3);
    e->setObjectName(QString::number(id));
    return e;
}

// Three edits "Ｘ：", "Ｙ：", "Ｚ：" in a group.
QGroupBox* xyz(const QString& title, Na3DViewInputEdit* const edits[3]) {
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    const char* labels[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[k])), k, 0);
        grid->addWidget(edits[k], k, 1);
    }
    return box;
}

// The group "基準点" of three edits (1020, 1022, 1024) and the buttons "図形中心" (1542) and "原点"
// (1644) under it; a button calls `show` with true for the figures' centre, false for the
// origin.
void addBasePoint(QVBoxLayout* layout, Na3DViewInputEdit* edits[3],
                  std::function<void(bool)> show) {
    // The edits are created here and handed back through the caller's array, so a dialog can show
    // a base point only after this call.
    const int ids[3] = {1020, 1022, 1024};
    for (int k = 0; k < 3; ++k) edits[k] = realEdit(ids[k]);
    layout->addWidget(xyz(QStringLiteral("基準点"), edits));
    auto* buttons = new QHBoxLayout();
    const std::pair<const char*, const char*> specs[2] = {{"図形中心", "1542"}, {"原点", "1644"}};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(specs[i].first));
        b->setObjectName(QString::fromLatin1(specs[i].second));
        buttons->addWidget(b);
        // Both `show` and `i` are captured by value because the connection outlives this function.
        // Button 0 passes true for the figures' centre, button 1 passes false for the origin.
        QObject::connect(b, &QPushButton::clicked, b, [show, i] { show(i == 0); });
    }
    layout->addLayout(buttons);
}

}  // namespace

// ---- part reference properties ----

NaBlockRefPropertyDlg::NaBlockRefPropertyDlg(const std::vector<Na3DViewBlockRef*>& refs,
                                             CTalvixDoc* document, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("パーツ図形の属性"));
    setObjectName(QStringLiteral("NaBlockRefPropertyDlg"));
    m_values = NaPartActions::refValues(*document, refs);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel(QStringLiteral("参照パーツ：")));
    m_part = new QComboBox();
    m_part->setObjectName(QStringLiteral("1928"));
    for (Na3DViewFigureBlock* p : document->m_parts)
        m_part->addItem(QString::fromStdWString(p->m_name));
    // Index -1 leaves the combo blank when the references use different parts. The change handler
    // is connected further down, so this initial setting does not clear partMixed.
    m_part->setCurrentIndex(m_values.partMixed ? -1 : m_values.part);
    top->addWidget(m_part);
    layout->addLayout(top);
    m_boxOnly = new QCheckBox(QStringLiteral("パーツ図形を囲む直方体のみ描画"));
    m_boxOnly->setObjectName(QStringLiteral("1922"));
    // The third state exists only while the references disagree, and the first click takes it away
    // again.
    m_boxOnly->setTristate(m_values.boxOnlyMixed);
    m_boxOnly->setCheckState(m_values.boxOnlyMixed
                                 ? Qt::PartiallyChecked
                                 : (m_values.boxOnly ? Qt::Checked : Qt::Unchecked));
    layout->addWidget(m_boxOnly);
    const int ids[9] = {1170, 1171, 1172, 1181, 1183, 1184, 1370, 1371, 1373};
    for (int k = 0; k < 9; ++k) {
        m_edits[k] = realEdit(ids[k]);
        // A field whose value differs between the references stays blank, so no single reference's
        // number appears to apply to them all.
        if (!m_values.mixed[k])
            NaDialogExchange::writeFloat(m_edits[k], static_cast<float>(m_values.numbers[k]));
        // textEdited reports typing but not text set by code, so the writeFloat above does not
        // count as an edit. Typing also settles a mixed field: from then on its one value is meant
        // for all the references.
        connect(m_edits[k], &QLineEdit::textEdited, this, [this, k] {
            m_values.mixed[k] = false;
            m_edited[k] = true;
        });
    }
    layout->addWidget(xyz(QStringLiteral("基準位置"), m_edits));
    layout->addWidget(xyz(QStringLiteral("傾き（回転角度）"), m_edits + 3));
    layout->addWidget(xyz(QStringLiteral("拡大 / 縮小（倍）"), m_edits + 6));
    layout->addWidget(NaDialogExchange::okCancel(this));
    // A reference that follows a bone is placed by it.
    bool bone = false;
    for (Na3DViewBlockRef* r : refs)
        if (Na3DViewFigureGroup* g = r->getGroup(); g && g->isBone()) bone = true;
    // One reference in a bone group is enough to disable all nine fields for the whole set, since
    // the fields are shared.
    for (Na3DViewInputEdit* e : m_edits) e->setEnabled(!bone);
    connect(m_part, &QComboBox::currentIndexChanged, this, [this] { m_values.partMixed = false; });
    // A click moves a partly checked box to checked. Dropping the third state here means later
    // clicks switch only between checked and unchecked, and the box is no longer mixed.
    connect(m_boxOnly, &QCheckBox::clicked, this, [this] {
        m_values.boxOnlyMixed = false;
        m_boxOnly->setTristate(false);
    });
}

QWidget* NaBlockRefPropertyDlg::control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

void NaBlockRefPropertyDlg::accept() {
    // Only the fields the user typed into are read: the others keep the references' own values.
    float read[9];
    // Everything is read before anything is stored. If the fifth field cannot be read, the dialog
    // stays open and m_values.numbers still holds its old values, even though the first four were
    // read.
    for (int k = 0; k < 9; ++k) {
        if (m_values.mixed[k] || !m_edited[k]) continue;
        if (!NaDialogExchange::readFloat(m_edits[k], read[k])) return;
    }
    for (int k = 0; k < 9; ++k)
        if (!m_values.mixed[k] && m_edited[k])
            m_values.numbers[k] = k >= 6 ? NaPartActions::clampScale(read[k]) : read[k];
    // A part or box setting that is still mixed is left alone, and its mixed flag stays set in
    // values() to tell that no common choice was made.
    if (!m_values.partMixed) m_values.part = m_part->currentIndex();
    if (!m_values.boxOnlyMixed) m_values.boxOnly = m_boxOnly->checkState() == Qt::Checked;
    QDialog::accept();
}

bool Na3DViewBlockRef::editProperties(NaCommandComposite* composite,
                                      const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* document) {
    std::vector<Na3DViewBlockRef*> refs;
    // Figures of other types are dropped, and if no reference remains the dialog is not opened.
    for (Na3DViewFigureBase* f : figures)
        if (auto* r = dynamic_cast<Na3DViewBlockRef*>(f)) refs.push_back(r);
    if (refs.empty() || !document) return false;
    NaBlockRefPropertyDlg dialog(refs, document, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The result is true only when the values were applied. Both Cancel and a refusal give false,
    // and a refusal also closes the dialog, so what was typed is not kept.
    const std::wstring refusal =
        NaPartActions::applyRefValues(*document, refs, dialog.values(), composite);
    if (refusal.empty()) return true;
    naMessage(QString::fromStdWString(refusal), QMessageBox::Warning, QApplication::activeWindow());
    return false;
}

// ---- parts list ----

NaBlockTableDlg::NaBlockTableDlg(Na3DViewManager* manager, QWidget* parent)
    : QDialog(parent), m_manager(manager), m_document(manager ? manager->document() : nullptr) {
    setWindowTitle(QStringLiteral("パーツ一覧"));
    setObjectName(QStringLiteral("NaBlockTableDlg"));
    auto* layout = new QHBoxLayout(this);
    m_list = new QListWidget();
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list, 1);
    auto* column = new QVBoxLayout();
    auto makeButton = [&](const QString& text) {
        auto* b = new QPushButton(text);
        // The text doubles as the object name for button(), so a caller must pass it exactly,
        // including the line break in the two selection buttons.
        b->setObjectName(text);
        column->addWidget(b);
        return b;
    };
    m_rename = makeButton(QStringLiteral("名前変更"));
    m_select = makeButton(QStringLiteral("パーツ図形\n選択"));
    m_deselect = makeButton(QStringLiteral("パーツ図形\n選択解除"));
    m_delete = makeButton(QStringLiteral("削除"));
    column->addStretch(1);
    QPushButton* close = makeButton(QStringLiteral("閉じる"));
    layout->addLayout(column);
    connect(m_rename, &QPushButton::clicked, this, &NaBlockTableDlg::rename);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &NaBlockTableDlg::rename);
    connect(m_select, &QPushButton::clicked, this, [this] { selectReferences(true); });
    connect(m_deselect, &QPushButton::clicked, this, [this] { selectReferences(false); });
    connect(m_delete, &QPushButton::clicked, this, &NaBlockTableDlg::deleteParts);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &NaBlockTableDlg::updateButtons);
    // Has to come after the buttons are made, because it ends in updateButtons, which uses four of
    // them.
    fill();
}

QPushButton* NaBlockTableDlg::button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

// Rebuilds the list with each part's position in its user data. Those positions hold only as long
// as m_parts keeps its order, so a change to the parts calls for another fill.
void NaBlockTableDlg::fill() {
    m_list->clear();
    if (m_document)
        for (size_t i = 0; i < m_document->m_parts.size(); ++i) {
            auto* item =
                new QListWidgetItem(QString::fromStdWString(m_document->m_parts[i]->m_name));
            item->setData(Qt::UserRole, static_cast<int>(i));
            m_list->addItem(item);
        }
    updateButtons();
}

void NaBlockTableDlg::updateButtons() {
    const int n = static_cast<int>(m_list->selectedItems().size());
    // A new name applies to one part, while the other actions accept several.
    m_rename->setEnabled(n == 1);
    m_select->setEnabled(n > 0);
    m_deselect->setEnabled(n > 0);
    m_delete->setEnabled(n > 0);
}

// Turns the selected rows into part pointers through the stored positions. A position outside
// m_parts is skipped, and without a document the result is empty.
std::vector<Na3DViewFigureBlock*> NaBlockTableDlg::selectedParts() const {
    std::vector<Na3DViewFigureBlock*> parts;
    if (!m_document) return parts;
    for (QListWidgetItem* item : m_list->selectedItems()) {
        const int i = item->data(Qt::UserRole).toInt();
        if (i >= 0 && static_cast<size_t>(i) < m_document->m_parts.size())
            parts.push_back(m_document->m_parts[i]);
    }
    return parts;
}

void NaBlockTableDlg::rename() {
    const auto selected = m_list->selectedItems();
    // A double click arrives here too, without passing the button's enabled state, so the single
    // selection is checked again.
    if (selected.size() != 1 || !m_document) return;
    QListWidgetItem* item = selected.front();
    Na3DViewFigureBlock* part = selectedParts().front();
    NaInputStringDlg input(QStringLiteral("新しいパーツ名の入力"),
                           QStringLiteral("新しいパーツ名を入力して下さい。"), this);
    input.value = QString::fromStdWString(part->m_name);
    if (input.exec() != QDialog::Accepted) return;
    NaPartActions::renamePart(*m_document, part, input.value.toStdWString());
    // The text is taken from the part after the rename, not from the input, so the row shows the
    // name the part really has.
    item->setText(QString::fromStdWString(part->m_name));
    item->setSelected(true);
}

void NaBlockTableDlg::selectReferences(bool select) {
    if (!m_document) return;
    NaPartActions::selectReferences(*m_document, selectedParts(), select);
}

void NaBlockTableDlg::deleteParts() {
    if (!m_document) return;
    const auto parts = selectedParts();
    if (parts.empty()) return;
    NaPartActions::deleteParts(*m_document, parts);
    // Stored positions may no longer match after a deletion: if the part at 1 leaves a list of
    // four, those at 2 and 3 become 1 and 2. Refilling renews them and also updates the buttons.
    fill();
}

// ---- create ----

NaCreateBlockDlg::NaCreateBlockDlg(const Na3DPoint& centre, QWidget* parent)
    : QDialog(parent), m_centre(centre), m_base(centre) {
    setWindowTitle(QStringLiteral("パーツ作成"));
    setObjectName(QStringLiteral("NaCreateBlockDlg"));
    auto* layout = new QVBoxLayout(this);
    m_name = new QLineEdit();
    m_name->setObjectName(QStringLiteral("1098"));
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("名前：")));
    row->addWidget(m_name);
    layout->addLayout(row);
    // m_centre keeps the point given at construction, so its button can bring that point back
    // after the edits were changed.
    addBasePoint(layout, m_edits,
                 [this](bool centre) { showBase(centre ? m_centre : Na3DPoint()); });
    layout->addWidget(NaDialogExchange::okCancel(this));
    // The creation dialog starts at the figures' centre; the replacement dialog starts at the
    // origin.
    showBase(centre);
}

// Sets m_base and the three edits together. Typing changes only the edits, so m_base can lag
// behind them until accept reads them.
void NaCreateBlockDlg::showBase(const Na3DPoint& p) {
    m_base = p;
    const double v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) NaDialogExchange::writeReal(m_edits[k], v[k]);
}

void NaCreateBlockDlg::setName(const std::wstring& name) {
    m_name->setText(QString::fromStdWString(name));
}

std::wstring NaCreateBlockDlg::name() const {
    return m_name->text().toStdWString();
}

// Reads into local values first. If an edit cannot be read the dialog stays open and m_base keeps
// its previous point.
void NaCreateBlockDlg::accept() {
    double v[3];
    for (int k = 0; k < 3; ++k)
        if (!NaDialogExchange::readReal(m_edits[k], v[k])) return;
    m_base = Na3DPoint(v[0], v[1], v[2]);
    QDialog::accept();
}

// ---- replace ----

NaReplaceBlockDlg::NaReplaceBlockDlg(CTalvixDoc* document, const Na3DPoint& centre, QWidget* parent)
    : QDialog(parent), m_centre(centre) {
    setWindowTitle(QStringLiteral("既存パーツの置き換え"));
    setObjectName(QStringLiteral("NaReplaceBlockDlg"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget();
    m_list->setObjectName(QStringLiteral("1926"));
    for (Na3DViewFigureBlock* p : document->m_parts)
        m_list->addItem(QString::fromStdWString(p->m_name));
    layout->addWidget(m_list);
    addBasePoint(layout, m_edits,
                 [this](bool centre) { showBase(centre ? m_centre : Na3DPoint()); });
    QDialogButtonBox* box = NaDialogExchange::okCancel(this);
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            m_ok = qobject_cast<QPushButton*>(b);
    layout->addWidget(box);
    // OK waits for a row to become current, since a replacement needs a part to replace.
    if (m_ok) m_ok->setEnabled(false);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        if (m_ok) m_ok->setEnabled(true);
    });
    showBase(Na3DPoint());
}

// Rows were added in m_parts order, so the row number is also the part's position; it is -1 while
// no row is current.
int NaReplaceBlockDlg::chosenPart() const {
    return m_list->currentRow();
}

void NaReplaceBlockDlg::showBase(const Na3DPoint& p) {
    m_base = p;
    const double v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) NaDialogExchange::writeFloat(m_edits[k], static_cast<float>(v[k]));
}

// Takes the typed point into m_base only when all three numbers can be read; otherwise it returns
// false and m_base is unchanged.
bool NaReplaceBlockDlg::readBase() {
    float v[3];
    for (int k = 0; k < 3; ++k)
        if (!NaDialogExchange::readFloat(m_edits[k], v[k])) return false;
    m_base = Na3DPoint(v[0], v[1], v[2]);
    return true;
}

void NaReplaceBlockDlg::accept() {
    // The row is checked here as well as through the OK button, so accept cannot finish with
    // chosenPart at -1.
    if (m_list->currentRow() < 0 || !readBase()) return;
    QDialog::accept();
}

// ---- document commands ----

void registerPartCommands() {
    CTalvixDoc::SetPropertyEditor(kFigPartReference, &Na3DViewBlockRef::editProperties);
    // 操作 > パーツ一覧 (the document greys it while it has no part).
    NaExtensions::addDocumentCommand(
        33247,
        [](NaExtensionContext& c) {
            // The same condition as in the state callback below, repeated for a call that does not
            // go through it.
            if (c.document.m_parts.empty()) return;
            NaBlockTableDlg dialog(c.manager, c.manager ? c.manager->window() : nullptr);
            dialog.exec();
        },
        [](const NaExtensionContext& c, NaCommandState& state) {
            state.enabled = !c.document.m_parts.empty();
            return true;
        });
    // 操作 > パーツの置き換え
    NaExtensions::addDocumentCommand(
        33249,
        [](NaExtensionContext& c) {
            CTalvixDoc& doc = c.document;
            NaDocumentViewHooks* hooks = doc.getViewHooks();
            if (!hooks || doc.m_parts.empty()) return;
            NaSelectionRequest request;
            request.commandId = 33249;
            request.wholeTypes = {0, 1, 2, 3, 4, 12, 13, 15, 16, 22, 21, 20};
            request.acceptWhole = true;
            request.acceptPart = false;
            std::vector<int> indices;
            // Giving up the selection, or ending it with nothing picked, stops the command before
            // any dialog opens or anything changes.
            if (!hooks->waitForSelection(indices, request) || indices.empty()) return;
            hooks->endTransientTool();
            // The centre is worked out from the picked figures and is what the dialog's centre
            // button fills in.
            NaReplaceBlockDlg dialog(&doc, doc.SelectionCentreUCS(indices),
                                     c.manager ? c.manager->window() : nullptr);
            if (dialog.exec() != QDialog::Accepted) return;
            // An accepted dialog guarantees a chosen row and a base point that was read, so both
            // can be passed on without another check.
            const std::wstring refusal =
                NaPartActions::replacePart(doc, dialog.chosenPart(), indices, dialog.basePoint());
            if (!refusal.empty())
                naMessage(QString::fromStdWString(refusal), QMessageBox::Warning,
                          c.manager ? c.manager->window() : nullptr);
        },
        [](const NaExtensionContext& c, NaCommandState& state) {
            // Having parts is not enough: the command also stays grey while m_shownTotal is 0.
            state.enabled = !c.document.m_parts.empty() && c.document.m_shownTotal != 0;
            return true;
        });
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        Na3DViewManager* m = &manager;
        // Both arguments go in and out: the incoming point is the starting base point and also the
        // one the centre button restores. They are overwritten only after OK, so when the hook
        // returns false the caller's name and point are as before.
        manager.createPartDialogHook = [m](std::wstring& name, Na3DPoint& basePoint) {
            NaCreateBlockDlg dialog(basePoint, m->window());
            dialog.setName(name);
            if (dialog.exec() != QDialog::Accepted) return false;
            name = dialog.name();
            basePoint = dialog.basePoint();
            return true;
        };
    });
}
