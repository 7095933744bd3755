/*
 * Runs the dialog of the repeated copy: its own controls hold the count and the order, and the
 * sheet's pages hold the transformation values. A page change goes from the button to the sheet,
 * back through onPageChanged() into activePage, and on to the handler, which reads activePage.
 * OnOK() takes the fields, checks the count, gathers everything with values() and runs the copy.
 * The page and the expanded state pass to the next dialog through the two namespace variables.
 */
#include "tools/copy/NaFigureReproduceDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "tools/copy/NaCopyDialogSupport.h"
#include "tools/copy/NaCopyFields.h"
#include "tools/copy/NaCopyOperations.h"
#include "tools/copy/NaFigureReproduceHandler.h"
#include "tools/copy/NaFigureReproduceSheet.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

int g_page = 0;
bool g_expanded = false;

// The index is one less than the number shown: index 0 shows "1" and index 1 shows "2".
QComboBox* orderBox(QWidget* parent, int id) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    box->addItems({QStringLiteral("1"), QStringLiteral("2")});
    return box;
}

}  // namespace

int NaFigureReproduceDlg::rememberedPage() {
    return g_page;
}

bool NaFigureReproduceDlg::rememberedExpanded() {
    return g_expanded;
}

// Runs inside the handler's constructor, before the handler has stored its pointer to this dialog.
// A page change reported from here therefore has no effect in the handler, which calls its own
// onPageChanged() afterwards.
NaFigureReproduceDlg::NaFigureReproduceDlg(NaFigureReproduceHandler* handler,
                                           Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("図形の複製")), m_handler(handler) {
    activePage = g_page;
    expanded = g_expanded;
    setObjectName(QStringLiteral("338"));
    auto* outer = new QHBoxLayout(this);

    // The collapsed part: count, order and the buttons.
    auto* left = new QVBoxLayout;
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(makeLabel(this, 0, QStringLiteral("複製回数：")));
    m_count = makeEdit(this, 1199, 2);
    m_count->setIntRange(1, true, NaCopyMath::kMaxCopyCount, true);
    countRow->addWidget(m_count);
    left->addLayout(countRow);
    auto* order = new QGroupBox(QStringLiteral("適用順"), this);
    auto* orderGrid = new QGridLayout(order);
    m_moveOrder = orderBox(order, 1204);
    m_rotateOrder = orderBox(order, 1205);
    orderGrid->addWidget(new QLabel(QStringLiteral("移動："), order), 0, 0);
    orderGrid->addWidget(m_moveOrder, 0, 1);
    orderGrid->addWidget(new QLabel(QStringLiteral("回転："), order), 1, 0);
    orderGrid->addWidget(m_rotateOrder, 1, 1);
    left->addWidget(order);
    auto* okButton = new QPushButton(QStringLiteral("複製実行"), this);
    okButton->setObjectName(QStringLiteral("1"));
    okButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    m_expand->setText(QStringLiteral(">>"));
    left->addWidget(okButton);
    left->addWidget(cancel);
    left->addWidget(m_expand, 0, Qt::AlignRight);
    left->addStretch(1);
    outer->addLayout(left);

    // The expanded part: the page buttons over the sheet.
    m_pagesArea = new QWidget(this);
    auto* right = new QVBoxLayout(m_pagesArea);
    right->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // The group is exclusive, so checking one page button releases the others and takeFields()
    // finds a single checked one.
    auto* group = new QButtonGroup(this);
    const int ids[4] = {1547, 1499, 1548, 1549};
    const char* texts[4] = {"移動", "回転", "拡大", "反転"};
    for (int k = 0; k < 4; ++k) {
        // Push-like: the whole button takes the click and stays down while its page shows.
        m_pageButtons[k] = new QPushButton(QString::fromUtf8(texts[k]), m_pagesArea);
        m_pageButtons[k]->setObjectName(QString::number(ids[k]));
        m_pageButtons[k]->setCheckable(true);
        m_pageButtons[k]->setAutoDefault(false);
        group->addButton(m_pageButtons[k], k);
        buttons->addWidget(m_pageButtons[k]);
        connect(m_pageButtons[k], &QPushButton::clicked, this, [this, k] { OnPageButton(k); });
    }
    right->addLayout(buttons);
    m_sheet = new NaFigureReproduceSheet(this);
    right->addWidget(m_sheet);
    outer->addWidget(m_pagesArea);

    connect(okButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_expand, &QToolButton::clicked, this, [this] { OnExpandButton(); });
    // activated is sent for a choice by the user and not for setCurrentIndex(), so the two order
    // handlers can set each other's box without calling each other in a loop.
    connect(m_moveOrder, &QComboBox::activated, this, [this](int i) { OnMoveOrderChanged(i); });
    connect(m_rotateOrder, &QComboBox::activated, this,
            [this](int i) { OnRotateOrderChanged(i); });
    onOk = [this] { OnOK(); };
    onCancel = [this] { OnCancel(); };

    // Opening: every page shows its fields, then the remembered page and state.
    m_sheet->initPages();
    m_sheet->setCurrentIndex(activePage);
    // Needs the count edit, both order boxes and the page buttons, so it waits until they are all
    // built.
    showFields();
    applyExpanded();
    m_expand->setExpanded(expanded);
    placeAndShow();
}

NaFigureReproduceDlg::~NaFigureReproduceDlg() {
    storeRemembered();
}

void NaFigureReproduceDlg::storeRemembered() {
    // The sheet is a child widget and still exists while the destructor's body runs; the base
    // class deletes it later.
    g_page = m_sheet->activeIndex();
    g_expanded = expanded;
}

// Expanding brings the sheet to activePage before the area is shown. Collapsing goes the other
// way: activePage is taken from the sheet, and the fields are shown again to match it.
void NaFigureReproduceDlg::applyExpanded() {
    if (expanded) {
        m_sheet->activatePage(activePage);
        m_pagesArea->show();
    } else {
        m_pagesArea->hide();
        activePage = m_sheet->activeIndex();
        showFields();
    }
    adjustSize();
}

// Leaves centre untouched once the handler is detached, so the caller has to give it a starting
// value.
void NaFigureReproduceDlg::getFigureCentre(Na3DPoint& centre) const {
    if (m_handler) m_handler->getFigureCentre(centre);
}

// activePage is set before the handler is told, because the handler chooses its markers by it.
// setChecked() sends no clicked signal, so this does not come back through OnPageButton().
void NaFigureReproduceDlg::onPageChanged() {
    activePage = m_sheet->activeIndex();
    m_pageButtons[activePage]->setChecked(true);
    if (m_handler) m_handler->onPageChanged();
}

// The count is read into a local first; if it does not read, neither the count nor the order nor
// the page changes.
bool NaFigureReproduceDlg::takeFields() {
    int n = count;
    if (!NaCopyFields::readInt(m_count, n, this)) return false;
    count = n;
    moveOrder = m_moveOrder->currentIndex();
    rotationOrder = m_rotateOrder->currentIndex();
    for (int k = 0; k < 4; ++k)
        if (m_pageButtons[k]->isChecked()) activePage = k;
    return true;
}

void NaFigureReproduceDlg::showFields() {
    NaCopyFields::showInt(m_count, count);
    m_moveOrder->setCurrentIndex(moveOrder);
    m_rotateOrder->setCurrentIndex(rotationOrder);
    m_pageButtons[activePage]->setChecked(true);
}

// The two orders are kept complementary: index 0 here sets the rotation to 1, so the boxes show
// "1" and "2" and never the same number.
void NaFigureReproduceDlg::OnMoveOrderChanged(int index) {
    moveOrder = index;
    rotationOrder = 1 - index;
    m_rotateOrder->setCurrentIndex(rotationOrder);
}

void NaFigureReproduceDlg::OnRotateOrderChanged(int index) {
    rotationOrder = index;
    moveOrder = 1 - index;
    m_moveOrder->setCurrentIndex(moveOrder);
}

void NaFigureReproduceDlg::OnExpandButton() {
    // The typed count has to be taken first, since collapsing calls showFields(), which would
    // overwrite it with the old value. An unreadable count leaves the state as it is.
    if (!takeFields()) return;
    expanded = !expanded;
    applyExpanded();
    m_expand->setExpanded(expanded);
}

void NaFigureReproduceDlg::OnPageButton(int index) {
    // Taken from the sheet, because the clicked button is already checked here and takeFields()
    // moves activePage to the new index. If the count does not read or the sheet refuses the page,
    // both activePage and the button go back to this one.
    const int before = m_sheet->activeIndex();
    if (!takeFields() || !m_sheet->activatePage(index)) {
        activePage = before;
        m_pageButtons[before]->setChecked(true);
        return;
    }
    if (m_manager) m_manager->updatePrompt();
}

NaCopyMath::ReproduceValues NaFigureReproduceDlg::values() const {
    NaCopyMath::ReproduceValues v;
    // Rotation index 1 shows "2", which means that the move comes first.
    v.moveFirst = rotationOrder == 1;
    const NaFigureReproduceMovePage* move = m_sheet->movePage;
    const NaFigureReproduceRotatePage* rotate = m_sheet->rotatePage;
    const NaFigureReproduceExpandPage* scale = m_sheet->expandPage;
    const NaFigureReproduceReversePage* mirror = m_sheet->reversePage;
    v.move = Na3DPoint(move->move[0], move->move[1], move->move[2]);
    v.angles = Na3DPoint(rotate->angles[0], rotate->angles[1], rotate->angles[2]);
    v.rotationCentre = Na3DPoint(rotate->centre[0], rotate->centre[1], rotate->centre[2]);
    v.moveRotationCentre = rotate->moveCentre != 0;
    v.positionsOnly = rotate->positionsOnly != 0;
    for (int k = 0; k < 3; ++k) v.scale[k] = scale->factors[k];
    v.sameScale = scale->sameScale != 0;
    v.mirrorDirection =
        Na3DPoint(mirror->direction[0], mirror->direction[1], mirror->direction[2]);
    v.mirrorCentre = Na3DPoint(mirror->centre[0], mirror->centre[1], mirror->centre[2]);
    v.moveMirrorCentre = mirror->moveCentre != 0;
    return v;
}

// Works in a fixed order: the active page, the dialog's own fields, the count check, the common
// scale and only then the copy. Each early return comes before the document is touched.
void NaFigureReproduceDlg::OnOK() {
    // What was typed on the active page counts even when it does not read.
    if (NaFigureReproducePage* page = m_sheet->page(m_sheet->activeIndex()))
        (void)page->takeFields();
    if (!takeFields()) return;
    const std::wstring refusal = NaCopyOperations::countMessage(count);
    if (!refusal.empty()) {
        naMessage(QString::fromStdWString(refusal), QMessageBox::Warning, this);
        return;
    }
    NaFigureReproduceExpandPage* scale = m_sheet->expandPage;
    // With one common scale the first factor counts for all axes, so 2, 1, 1 becomes 2, 2, 2. This
    // has to happen before values() reads the factors.
    if (scale->sameScale) {
        scale->factors[1] = scale->factors[2] = scale->factors[0];
        scale->showFields();
    }
    if (!m_manager || !m_handler) return;
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    Na3DPoint centre(0, 0, 0);
    getFigureCentre(centre);
    // The count was checked: the copies are made, or the run ran out of memory.
    const auto figures = m_handler->figures();
    const NaCopyMath::ReproduceValues v = values();
    // The lambda holds doc, v and centre by reference, so it must run before OnOK() returns. It
    // gives true in every case, which is why no message is passed for a failed run.
    naRunCopy(this, m_manager, [&] {
        NaCopyOperations::reproduce(*doc, figures, count, v, centre);
        m_manager->redrawViews(0);
        return true;
    }, nullptr);
}

void NaFigureReproduceDlg::OnCancel() {
    if (m_manager) m_manager->endTool();
}
