/*
 * Holds the values of the repeated copy's four pages and moves them between plain fields and line
 * edits. Building a page creates only its widgets; initPages then sets both centres, adds the tabs
 * and fills the edits. After that activatePage switches pages: the page being left takes over its
 * edits, the sheet changes, and the new page tells the dialog and shows its fields again. Typed
 * text reaches the fields only through takeFields, so code that reads the fields must have called
 * it first. A page asks for the figures' centre through the sheet, which asks the dialog.
 */
#include "tools/copy/NaFigureReproduceSheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "navigation/ui/NaToolDialog.h"
#include "tools/copy/NaCopyFields.h"
#include "tools/copy/NaFigureReproduceDlg.h"

namespace {

QCheckBox* checkBox(QWidget* parent, int id, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}

// Auto-default is off because Qt gives it to push buttons in a dialog, where Enter would then
// press the focused one.
QPushButton* pushButton(QWidget* parent, int id, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
}

// Reads into a local array and copies only when all three edits are read. With 5 typed in the
// first edit and no number in the second, the call returns false and values[0] keeps its old
// number.
bool takeThree(Na3DViewInputEdit* const edits[3], double values[3], QWidget* parent) {
    double v[3];
    for (int k = 0; k < 3; ++k)
        if (!NaCopyFields::readReal(edits[k], v[k], parent)) return false;
    for (int k = 0; k < 3; ++k) values[k] = v[k];
    return true;
}

// Two groups of three edits taken together: neither changes unless both read.
bool takeSix(Na3DViewInputEdit* const a[3], Na3DViewInputEdit* const b[3], double va[3],
             double vb[3], QWidget* parent) {
    double ta[3], tb[3];
    // Each call fills only its own temporary, so a failure in b cannot leave a already stored.
    // After a failure in a, b is not read at all.
    if (!takeThree(a, ta, parent) || !takeThree(b, tb, parent)) return false;
    for (int k = 0; k < 3; ++k) {
        va[k] = ta[k];
        vb[k] = tb[k];
    }
    return true;
}

void assign(double out[3], const Na3DPoint& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

void showThree(Na3DViewInputEdit* const edits[3], const double values[3]) {
    for (int k = 0; k < 3; ++k) NaCopyFields::showReal(edits[k], values[k]);
}

}  // namespace

// ---- NaFigureReproducePage ---------------------------------------------------------------------

NaFigureReproducePage::NaFigureReproducePage(NaFigureReproduceSheet* sheet, int id)
    : QWidget(sheet), m_sheet(sheet) {
    setObjectName(QString::number(id));
}

// The first activation does not rewrite the edits, which initPages has already filled; later ones
// do, so changes made to the fields while another page was active become visible.
void NaFigureReproducePage::onSetActive() {
    m_sheet->pageActivated();
    if (m_activatedOnce) showFields();
    m_activatedOnce = true;
}

// Fills the page's array of edits, so a constructor must call this before showFields or takeFields
// can run on the page. The widgets belong to their Qt parents; the array only points at them.
QGroupBox* NaFigureReproducePage::xyzGroup(const QString& title, const int ids[3], int labelBase,
                                           Na3DViewInputEdit* edits[3]) {
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    for (int k = 0; k < 3; ++k) {
        QLabel* label =
            NaToolDialog::makeLabel(group, labelBase + k, QString::fromUtf8(names[k]));
        edits[k] = NaToolDialog::makeEdit(group, ids[k], 3);
        NaToolDialog::colourAxis(label, edits[k], k);
        grid->addWidget(label, k, 0);
        grid->addWidget(edits[k], k, 1);
    }
    return group;
}

QGroupBox* NaFigureReproducePage::centreGroup(const QString& title, const int ids[3],
                                              Na3DViewInputEdit* edits[3],
                                              std::function<void()> onFigureCentre,
                                              std::function<void()> onOrigin) {
    // With the base 1673 the labels get 1673 to 1675, clear of the 1670 to 1672 used by the other
    // group on the same page.
    QGroupBox* group = xyzGroup(title, ids, 1673, edits);
    auto* buttons = new QHBoxLayout;
    QPushButton* figure = pushButton(group, 1542, QStringLiteral("図形の中心"));
    QPushButton* origin = pushButton(group, 1644, QStringLiteral("原点"));
    buttons->addWidget(figure);
    buttons->addWidget(origin);
    // xyzGroup gives the group a grid layout with rows 0 to 2 in use, which makes the cast valid
    // and puts the buttons in row 3 across both columns.
    static_cast<QGridLayout*>(group->layout())->addLayout(buttons, 3, 0, 1, 2);
    connect(figure, &QPushButton::clicked, this, std::move(onFigureCentre));
    connect(origin, &QPushButton::clicked, this, std::move(onOrigin));
    return group;
}

Na3DPoint NaFigureReproducePage::figureCentre() const {
    return m_sheet->figureCentre();
}

// ---- move page ---------------------------------------------------------------------------------

NaFigureReproduceMovePage::NaFigureReproduceMovePage(NaFigureReproduceSheet* sheet)
    : NaFigureReproducePage(sheet, 339) {
    auto* layout = new QVBoxLayout(this);
    const int ids[3] = {1071, 1073, 1074};
    layout->addWidget(xyzGroup(QStringLiteral("移動量"), ids, 1670, m_edits));
    layout->addStretch(1);
}

void NaFigureReproduceMovePage::showFields() {
    showThree(m_edits, move);
}

bool NaFigureReproduceMovePage::takeFields() {
    return takeThree(m_edits, move, this);
}

// ---- rotate page -------------------------------------------------------------------------------

NaFigureReproduceRotatePage::NaFigureReproduceRotatePage(NaFigureReproduceSheet* sheet)
    : NaFigureReproducePage(sheet, 340) {
    auto* layout = new QGridLayout(this);
    auto* angleGroup = new QGroupBox(QStringLiteral("回転角度"), this);
    auto* angleGrid = new QGridLayout(angleGroup);
    const char* axes[3] = {"Ｘ軸：", "Ｙ軸：", "Ｚ軸："};
    // The ids do not follow the axes: Y has 1077 and Z 1076, so this array decides which edit
    // belongs to which axis.
    const int angleIds[3] = {1075, 1077, 1076};
    for (int k = 0; k < 3; ++k) {
        QLabel* label = NaToolDialog::makeLabel(angleGroup, 1670 + k, QString::fromUtf8(axes[k]));
        m_angles[k] = NaToolDialog::makeEdit(angleGroup, angleIds[k], 3);
        NaToolDialog::colourAxis(label, m_angles[k], k);
        angleGrid->addWidget(label, k, 0);
        angleGrid->addWidget(m_angles[k], k, 1);
    }
    const int centreIds[3] = {1080, 1081, 1082};
    QGroupBox* centres = centreGroup(
        QStringLiteral("回転中心"), centreIds, m_centre, [this] { OnFigureCentre(); },
        [this] { OnOrigin(); });
    m_positionsOnly = checkBox(this, 1206, QStringLiteral("図形の位置のみ回転"));
    m_moveCentre = checkBox(this, 1208, QStringLiteral("回転中心を移動"));
    layout->addWidget(angleGroup, 0, 0);
    layout->addWidget(centres, 0, 1);
    layout->addWidget(m_positionsOnly, 1, 0);
    layout->addWidget(m_moveCentre, 1, 1);
}

void NaFigureReproduceRotatePage::showFields() {
    showThree(m_angles, angles);
    showThree(m_centre, centre);
    m_positionsOnly->setChecked(positionsOnly != 0);
    m_moveCentre->setChecked(moveCentre != 0);
}

bool NaFigureReproduceRotatePage::takeFields() {
    if (!takeSix(m_angles, m_centre, angles, centre, this)) return false;
    positionsOnly = m_positionsOnly->isChecked() ? 1 : 0;
    moveCentre = m_moveCentre->isChecked() ? 1 : 0;
    return true;
}

// showFields rewrites the whole page, so angles and ticks that were not yet taken over return to
// their stored values.
void NaFigureReproduceRotatePage::OnFigureCentre() {
    assign(centre, figureCentre());
    showFields();
}

void NaFigureReproduceRotatePage::OnOrigin() {
    assign(centre, Na3DPoint(0, 0, 0));
    showFields();
}

// ---- scale page --------------------------------------------------------------------------------

NaFigureReproduceExpandPage::NaFigureReproduceExpandPage(NaFigureReproduceSheet* sheet)
    : NaFigureReproducePage(sheet, 341) {
    auto* layout = new QVBoxLayout(this);
    const int ids[3] = {1025, 1026, 1027};
    layout->addWidget(xyzGroup(QStringLiteral("拡大率"), ids, 1670, m_edits));
    m_same = checkBox(this, 1538, QStringLiteral("同じ拡大率"));
    layout->addWidget(m_same);
    layout->addStretch(1);
    connect(m_same, &QCheckBox::clicked, this, [this] { OnSameScale(); });
}

void NaFigureReproduceExpandPage::showFields() {
    for (int k = 0; k < 3; ++k) NaCopyFields::showFloat(m_edits[k], factors[k]);
    m_same->setChecked(sameScale != 0);
    m_edits[1]->setEnabled(sameScale == 0);
    m_edits[2]->setEnabled(sameScale == 0);
}

bool NaFigureReproduceExpandPage::takeFields() {
    float f[3];
    for (int k = 0; k < 3; ++k)
        if (!NaCopyFields::readFloat(m_edits[k], f[k], this)) return false;
    for (int k = 0; k < 3; ++k) factors[k] = f[k];
    sameScale = m_same->isChecked() ? 1 : 0;
    return true;
}

void NaFigureReproduceExpandPage::onSetActive() {
    m_sheet->pageActivated();
    // The Y and Z edits are disabled while sameScale is on, so a new X factor may have been taken
    // over alone. Stored factors 3, 2, 2 become 3, 3, 3 here before they are shown.
    if (sameScale) factors[1] = factors[2] = factors[0];
    if (m_activatedOnce) showFields();
    m_activatedOnce = true;
}

// takeFields also stores the box's new state in sameScale, so the later test sees what the user
// just chose. Switching on with 2, 3, 4 gives 2, 2, 2; switching off keeps the numbers and only
// opens the Y and Z edits.
void NaFigureReproduceExpandPage::OnSameScale() {
    if (!takeFields()) {
        // sameScale still has its value from before the click, which turns the box back.
        // setChecked emits no clicked signal, so this method does not run again.
        m_same->setChecked(sameScale != 0);
        return;
    }
    if (sameScale) {
        factors[1] = factors[2] = factors[0];
        showFields();
    } else {
        m_edits[1]->setEnabled(true);
        m_edits[2]->setEnabled(true);
    }
}

// ---- mirror page -------------------------------------------------------------------------------

NaFigureReproduceReversePage::NaFigureReproduceReversePage(NaFigureReproduceSheet* sheet)
    : NaFigureReproducePage(sheet, 342) {
    auto* layout = new QGridLayout(this);
    const int directionIds[3] = {1544, 1545, 1546};
    const int centreIds[3] = {1234, 1235, 1236};
    QGroupBox* directionGroup =
        xyzGroup(QStringLiteral("反転方向"), directionIds, 1670, m_direction);
    QGroupBox* centres = centreGroup(
        QStringLiteral("反転中心"), centreIds, m_centre, [this] { OnFigureCentre(); },
        [this] { OnOrigin(); });
    m_moveCentre = checkBox(this, 1208, QStringLiteral("反転中心を移動"));
    layout->addWidget(directionGroup, 0, 0);
    layout->addWidget(centres, 0, 1);
    layout->addWidget(m_moveCentre, 1, 1);
    connect(m_moveCentre, &QCheckBox::clicked, this, [this] {
        if (!takeFields()) m_moveCentre->setChecked(moveCentre != 0);
    });
}

void NaFigureReproduceReversePage::showFields() {
    showThree(m_direction, direction);
    showThree(m_centre, centre);
    m_moveCentre->setChecked(moveCentre != 0);
}

bool NaFigureReproduceReversePage::takeFields() {
    if (!takeSix(m_direction, m_centre, direction, centre, this)) return false;
    moveCentre = m_moveCentre->isChecked() ? 1 : 0;
    return true;
}

void NaFigureReproduceReversePage::OnFigureCentre() {
    // Taking the fields first keeps a direction that was just typed, for example 0, 0, 1, when
    // showFields rewrites the edits.
    if (!takeFields()) return;
    assign(centre, figureCentre());
    showFields();
}

void NaFigureReproduceReversePage::OnOrigin() {
    if (!takeFields()) return;
    assign(centre, Na3DPoint(0, 0, 0));
    showFields();
}

// ---- NaFigureReproduceSheet --------------------------------------------------------------------

NaFigureReproduceSheet::NaFigureReproduceSheet(NaFigureReproduceDlg* dialog)
    : QTabWidget(dialog), m_dialog(dialog) {
    setObjectName(QStringLiteral("1543"));
    // The dialog's radio buttons choose the page; the tab row is not shown.
    tabBar()->hide();
    movePage = new NaFigureReproduceMovePage(this);
    rotatePage = new NaFigureReproduceRotatePage(this);
    expandPage = new NaFigureReproduceExpandPage(this);
    reversePage = new NaFigureReproduceReversePage(this);
}

// Both centres are set before showFields writes them into the edits. Adding the first tab makes
// index 0 current but calls no onSetActive, so the first page still needs activatePage to report
// to the dialog. The tab order has to match page().
void NaFigureReproduceSheet::initPages() {
    const Na3DPoint c = figureCentre();
    assign(rotatePage->centre, c);
    assign(reversePage->centre, c);
    addTab(movePage, QStringLiteral("移動"));
    addTab(rotatePage, QStringLiteral("回転"));
    addTab(expandPage, QStringLiteral("拡大/縮小"));
    addTab(reversePage, QStringLiteral("反転"));
    for (int k = 0; k < 4; ++k) page(k)->showFields();
}

// Null for an index outside 0 to 3, including the -1 that currentIndex gives before a tab is
// added; activatePage relies on both.
NaFigureReproducePage* NaFigureReproduceSheet::page(int index) const {
    switch (index) {
        case 0:
            return movePage;
        case 1:
            return rotatePage;
        case 2:
            return expandPage;
        case 3:
            return reversePage;
        default:
            return nullptr;
    }
}

bool NaFigureReproduceSheet::activatePage(int index) {
    NaFigureReproducePage* next = page(index);
    if (!next) return false;
    // Choosing the page that is already active takes nothing over, yet onSetActive still runs for
    // it.
    if (index != currentIndex()) {
        if (NaFigureReproducePage* leaving = page(currentIndex()))
            if (!leaving->takeFields()) return false;
        // The index changes before onSetActive, so the dialog already finds the new page active
        // when pageActivated calls it.
        setCurrentIndex(index);
    }
    next->onSetActive();
    return true;
}

Na3DPoint NaFigureReproduceSheet::figureCentre() const {
    Na3DPoint c(0, 0, 0);
    if (m_dialog) m_dialog->getFigureCentre(c);
    return c;
}

void NaFigureReproduceSheet::pageActivated() {
    if (m_dialog) m_dialog->onPageChanged();
}
