/*
 * Lists the document's textures, one row each, and lets the user create, load, edit, delete or
 * pick one. A row number is also the index into the document's m_textures, so the rows must be
 * rebuilt after a change of that list. The edit handlers do this by running a document operation
 * and then afterChange, which refills the rows and selects again. m_filling mutes the selection
 * handler while the code itself alters the rows. Two constructor flags choose between a tool pane,
 * a modal form that picks a texture and a modal form that is only closed, and they decide what
 * accept and reject do.
 */
#include "materials/ui/NaSelectTextureDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CTalvixApp.h"
#include "fileio/ui/NaBmpFileIODlg.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/texture/NaTextureListOperations.h"
#include "materials/ui/NaEditTextureDlg.h"
#include "materials/ui/NaNewTextureDlg.h"
#include "materials/ui/NaTexturePreviewFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Column 0 is the name and channel k stands in column k + 1; refill() relies on this order when it
// turns mask bits into marks.
const char* const kColumns[8] = {"名前", "標準",   "凹凸",         "透明度",
                                 "光沢", "反射率", "クリッピング", "発光"};

// The mark of a channel column in which the texture is used.
QIcon usageIcon() {
    // Drawn on the first call and then shared by the rows. A QPixmap needs a running
    // QGuiApplication, so the icon cannot be built as a namespace-scope object before main().
    static const QIcon icon = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(40, 90, 200));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(3, 3, 10, 10));
        return QIcon(p);
    }();
    return icon;
}

// Null without a document, and also when the document's hooks are null or belong to something
// other than a Na3DViewManager.
Na3DViewManager* managerOf(CTalvixDoc* doc) {
    return doc ? dynamic_cast<Na3DViewManager*>(doc->getViewHooks()) : nullptr;
}

}  // namespace

NaSelectTextureDlg::NaSelectTextureDlg(CTalvixDoc* document, bool selectMode, QWidget* parent)
    : NaSelectTextureDlg(false, selectMode, document, parent) {
    // Must follow the delegated constructor, whose build() makes the list that refill() writes to.
    refill();
}

// m_manager is a QPointer and turns null by itself when the manager is destroyed. m_document is a
// plain pointer, so the document has to live as long as the dialog uses it.
NaSelectTextureDlg::NaSelectTextureDlg(bool paneMode, bool selectMode, CTalvixDoc* document,
                                       QWidget* parent)
    : QDialog(parent),
      m_paneMode(paneMode),
      m_selectMode(selectMode),
      m_document(document),
      m_manager(managerOf(document)) {
    setObjectName(paneMode ? QStringLiteral("NaSelectTextureDlgPane")
                           : QStringLiteral("NaSelectTextureDlg"));
    setWindowTitle(paneMode ? QStringLiteral("テクスチャ一覧")
                            : QStringLiteral("テクスチャの選択"));
    build();
}

// The rows stay empty until attach(), and the handlers return early while there is no document. A
// non-null parent owns the pane; otherwise the caller does.
NaSelectTextureDlg* NaSelectTextureDlg::createPane(QWidget* parent) {
    auto* dlg = new NaSelectTextureDlg(true, false, nullptr, parent);
    dlg->hide();
    return dlg;
}

void NaSelectTextureDlg::build() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_preview = new NaTexturePreviewFrame(this);
    m_preview->setObjectName(QStringLiteral("texturePreview"));
    m_preview->setFixedSize(80, 80);
    top->addWidget(m_preview);
    m_size = new QLabel(this);
    m_size->setObjectName(QStringLiteral("textureSize"));
    top->addWidget(m_size, 1, Qt::AlignTop);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("textureList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setColumnCount(8);
    QStringList headings;
    for (const char* c : kColumns) headings << QString::fromUtf8(c);
    m_list->setHeaderLabels(headings);
    m_list->header()->setSortIndicatorShown(false);
    // A stretched last section would replace the width that the loop below sets for the last
    // column.
    m_list->header()->setStretchLastSection(false);
    // Every column as wide as its heading (the name's at least 70 pixels, the marks' at least
    // their 22), and the list wide enough to show them all, a vertical scroll bar beside them:
    // a cut heading ("クリ") does not say which channel a column is.
    int columns = 0;
    for (int c = 0; c < 8; ++c) {
        m_list->setColumnWidth(c, std::max(c == 0 ? 70 : 22, m_list->header()->sectionSizeHint(c)));
        columns += m_list->columnWidth(c);
    }
    // The frame counts on both sides. With columns adding up to 400, a frame of 1 and a scroll bar
    // of 16 pixels, the minimum is 400 + 2 + 16 = 418.
    m_list->setMinimumWidth(columns + 2 * m_list->frameWidth() +
                            m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    middle->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    m_new = new QPushButton(QStringLiteral("作成..."), this);
    m_attributes = new QPushButton(QStringLiteral("属性..."), this);
    m_load = new QPushButton(QStringLiteral("読み込み..."), this);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    for (QPushButton* b : {m_new, m_attributes, m_load, m_delete}) buttons->addWidget(b);
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    middle->addLayout(buttons);
    layout->addLayout(middle, 1);

    if (m_selectMode) m_delete->hide();
    if (m_paneMode) {
        // Enter and Escape must not close a pane.
        m_ok->hide();
        m_cancel->hide();
    } else if (!m_selectMode) {
        // accept() does nothing unless the form selects, so OK would be a dead button here and
        // only the closing button stays.
        m_ok->hide();
        m_cancel->setText(QStringLiteral("閉じる"));
    } else {
        m_ok->setDefault(true);
    }
    // Both buttons act on the selected row, so they wait until selectTexture() or onRowChanged()
    // has one.
    m_attributes->setEnabled(false);
    m_delete->setEnabled(false);
    connect(m_new, &QPushButton::clicked, this, &NaSelectTextureDlg::OnNewTexture);
    connect(m_attributes, &QPushButton::clicked, this, &NaSelectTextureDlg::OnTextureAttributes);
    connect(m_load, &QPushButton::clicked, this, &NaSelectTextureDlg::OnLoadTexture);
    connect(m_delete, &QPushButton::clicked, this, &NaSelectTextureDlg::OnDeleteTexture);
    connect(m_ok, &QPushButton::clicked, this, &NaSelectTextureDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &NaSelectTextureDlg::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &NaSelectTextureDlg::onRowChanged);
    // The first click of the double click has already selected the row, so selectedIndex is up to
    // date when the attributes open.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnTextureAttributes(); });
    resize(360, 300);
}

// A null manager detaches the pane: the document becomes null, the list is emptied and refill()
// ends with selectedIndex at -1.
void NaSelectTextureDlg::attach(Na3DViewManager* manager) {
    m_manager = manager;
    m_document = manager ? manager->document() : nullptr;
    refill();
}

QString NaSelectTextureDlg::sizeText() const {
    return m_size->text();
}

// Finds a button by its visible text, so the texts given in build() serve as keys. The result is
// null when no button carries the text.
QPushButton* NaSelectTextureDlg::button(const QString& text) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void NaSelectTextureDlg::refill() {
    // clear() can change the selection, which would otherwise run onRowChanged() on a half-built
    // list.
    m_filling = true;
    m_list->clear();
    if (m_document) {
        for (NaOpenGLTexture* t : m_document->m_textures) {
            auto* item = new QTreeWidgetItem(m_list);
            item->setText(0, QString::fromStdWString(t->m_name));
            item->setTextAlignment(0, Qt::AlignCenter);
            // Bit k stands for channel k. A mask of 5 has bits 0 and 2 set, so the marks go to
            // columns 1 and 3, "標準" and "透明度".
            const unsigned mask = naTextureChannelMask(*m_document, t);
            item->setData(0, Qt::UserRole, mask);
            for (int k = 0; k < 7; ++k)
                if (mask & (1u << k)) item->setIcon(k + 1, usageIcon());
        }
    }
    m_filling = false;
    // The selection is kept by index. An index beyond the new last row falls into the clearing
    // branch and becomes -1.
    selectTexture(selectedIndex);
    update();
}

// The index is checked against the rows but then used on m_textures, so both must have the same
// length: call refill() first after the document's list has changed. An index out of range, such
// as -1, clears the selection.
void NaSelectTextureDlg::selectTexture(int index) {
    const int count = m_list->topLevelItemCount();
    m_filling = true;
    if (index >= 0 && index < count) {
        selectedIndex = index;
        m_list->setCurrentItem(m_list->topLevelItem(index));
        m_attributes->setEnabled(true);
        m_delete->setEnabled(true);
        const NaOpenGLTexture* t = m_document->m_textures[static_cast<size_t>(index)];
        m_size->setText(QStringLiteral("%1X%2").arg(t->image()->width).arg(t->image()->height));
    } else {
        selectedIndex = -1;
        m_list->clearSelection();
        // clearSelection() leaves the current item in place, so it is dropped separately.
        m_list->setCurrentItem(nullptr);
        m_size->clear();
        m_attributes->setEnabled(false);
        m_delete->setEnabled(false);
    }
    m_filling = false;
    // onRowChanged() was muted above, so the preview has to be brought up to date here.
    showPreview();
}

// An index out of range leaves the label as it is. afterChange(-1) depends on that, since refill()
// has already cleared the label.
void NaSelectTextureDlg::showTextureSize(int index) {
    if (!m_document || index < 0 || index >= static_cast<int>(m_document->m_textures.size()))
        return;
    const NaOpenGLTexture* t = m_document->m_textures[static_cast<size_t>(index)];
    m_size->setText(QStringLiteral("%1 X %2").arg(t->image()->width).arg(t->image()->height));
}

void NaSelectTextureDlg::onRowChanged() {
    if (m_filling) return;
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    if (rows.isEmpty()) {
        m_size->clear();
    } else {
        selectedIndex = m_list->indexOfTopLevelItem(rows.first());
        showTextureSize(selectedIndex);
        m_attributes->setEnabled(true);
        m_delete->setEnabled(true);
    }
    showPreview();
}

void NaSelectTextureDlg::showPreview() {
    const NaBmp* image = nullptr;
    // The rows are rebuilt whenever the list changes, so the selected row always names a
    // texture of the list.
    if (m_document && selectedIndex >= 0 &&
        selectedIndex < static_cast<int>(m_document->m_textures.size()))
        image = m_document->m_textures[static_cast<size_t>(selectedIndex)]->image();
    m_preview->setImage(image);
}

// The index is stored before refill() because refill() selects whatever selectedIndex holds. Pass
// -1 for no selection.
void NaSelectTextureDlg::afterChange(int select) {
    selectedIndex = select;
    refill();
    showTextureSize(select);
}

void NaSelectTextureDlg::OnNewTexture() {
    if (!m_document) return;
    NaNewTextureDlg dlg(this);
    // Proposes a name numbered one above the present count: with three textures in the document it
    // ends in 4.
    dlg.setName(L"テクスチャ" + std::to_wstring(m_document->m_textures.size() + 1));
    if (dlg.exec() != QDialog::Accepted) return;
    const int index = naCreateTexture(*m_document, dlg.values());
    if (index >= 0) afterChange(index);
}

void NaSelectTextureDlg::OnLoadTexture() {
    if (!m_document) return;
    CTalvixApp* app = CTalvixApp::instance();
    QString folder = app ? QString::fromStdWString(app->workFolder) : QString();
    // An empty folder stays empty, because a lone slash would mean the root directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // The image file dialog, with its preview of the chosen file.
    NaBmpFileIODlg dlg(
        true, QString(), folder,
        QStringLiteral("読み込める画像ファイル (*.bmp *.jpg *.jpeg *.png *.gif);;"
                       "bmpファイル(*.bmp) (*.bmp);;jpegファイル(*.jpg,*.jpeg) (*.jpg *.jpeg);;"
                       "pngファイル(*.png) (*.png);;gifファイル(*.gif) (*.gif)"),
        this);
    if (dlg.exec() != QDialog::Accepted || dlg.path().isEmpty()) return;
    const QString path = dlg.path();
    // Stored before the file is read, so the next dialog starts in this folder even if loading
    // fails.
    if (app) app->SetWorkFolder(QFileInfo(path).absolutePath().toStdWString());
    std::wstring error;
    const int index = naLoadTexture(*m_document, path.toStdWString(), error);
    // A negative index means that nothing was loaded; the reason is in error, and the rows and
    // selection stay untouched.
    if (index < 0) {
        naMessage(QString::fromStdWString(error), QMessageBox::Warning, this);
        return;
    }
    afterChange(index);
}

void NaSelectTextureDlg::OnTextureAttributes() {
    if (!m_document || selectedIndex < 0 ||
        selectedIndex >= static_cast<int>(m_document->m_textures.size()))
        return;
    // Fixed before the modal dialog runs, since a pane can be refilled meanwhile and selectedIndex
    // may then change.
    const int index = selectedIndex;
    NaEditTextureDlg dlg(*m_document->m_textures[static_cast<size_t>(index)], this);
    if (dlg.exec() != QDialog::Accepted) return;
    naApplyTextureAttributes(*m_document, index, dlg.workTexture(), dlg.attributes());
    afterChange(index);
}

void NaSelectTextureDlg::OnDeleteTexture() {
    if (!m_document || selectedIndex < 0) return;
    NaMessageRequest ask;
    ask.text = QStringLiteral("選択されているテクスチャを削除します。よろしいですか？");
    ask.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    ask.icon = QMessageBox::Question;
    if (naMessageBox(ask, this) != QMessageBox::Ok) return;
    if (!naDeleteTexture(*m_document, selectedIndex)) return;
    // The deleted row's index no longer names the same texture, so the first row is selected, or
    // none when the list has become empty.
    afterChange(m_document->m_textures.empty() ? -1 : 0);
}

// Enter can lead here as well as the OK button. Reading the list's own selection matters because
// selectedIndex keeps the last row when the selection is emptied. Without a selected row the
// dialog stays open after the message.
void NaSelectTextureDlg::accept() {
    if (m_paneMode || !m_selectMode) return;
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    if (rows.isEmpty()) {
        naMessage(QStringLiteral("テクスチャを選択してください。"), QMessageBox::Information, this);
        return;
    }
    selectedIndex = m_list->indexOfTopLevelItem(rows.first());
    QDialog::accept();
}

// QDialog sends Escape and the closing of its window through reject(), so ignoring the call is
// what keeps the pane open.
void NaSelectTextureDlg::reject() {
    if (!m_paneMode) QDialog::reject();
}

// index is written only after a confirmed choice, so a cancelled dialog leaves the caller's value
// alone. Passing -1 opens the form with no row selected.
bool naSelectTexture(CTalvixDoc* document, int& index, QWidget* parent) {
    NaSelectTextureDlg dlg(document, true, parent);
    dlg.selectTexture(index);
    if (dlg.exec() != QDialog::Accepted) return false;
    index = dlg.selectedIndex;
    return true;
}
