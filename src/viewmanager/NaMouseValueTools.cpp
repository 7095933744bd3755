/*
 * Three mouse tools set the main view's move axis, move pivot and move direction, either from
 * picked points or from typed coordinates. Each tool's constructor loads the current value into
 * its own coordinate dialog, and accepted clicks overwrite the dialog's rows. The dialog is
 * therefore the one holder of the pending value. Each destructor reads the rows back and stores
 * them in the main view if applyOnClose is still true. OK and Cancel only set that flag and then
 * ask the manager to end the tool, so the flag has to be set before endTool.
 */
#include "viewmanager/NaMouseValueTools.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaReadableNumber.h"
#include "foundation/NaTolerance.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaMarkerDrawObject.h"
#include "viewmanager/NaToolWindow.h"

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// Negative coordinates are refused before the cast, because as unsigned an x of -1 would become
// 4294967295. The picked normal, figure and element are dropped; only the point is passed on.
bool pickPoint(Na3DView* view, const QPoint& p, Na3DPoint& out) {
    if (p.x() < 0 || p.y() < 0) return false;
    Na3DPoint normal;
    int figure = -1, element = -1;
    return view->Get3DPointByMouse(out, normal, figure, element, static_cast<unsigned>(p.x()),
                                   static_cast<unsigned>(p.y()));
}

}  // namespace

// ---- dialog ----

NaCoordEditsDlg::NaCoordEditsDlg(Na3DViewManager* manager, const QString& title, int rows)
    : m_manager(manager) {
    setWindowTitle(title);
    NaToolWindow::adopt(this, manager);
    auto* grid = new QGridLayout(this);
    const char* axes[3] = {"X", "Y", "Z"};
    for (int r = 0; r < rows; ++r) {
        std::array<QLineEdit*, 3> row{};
        for (int k = 0; k < 3; ++k) {
            // Each axis takes two columns, the label in 2k and the edit in 2k + 1, so Z (k = 2)
            // sits in columns 4 and 5. The buttons below use columns 3 and 5 and so line up under
            // the Y and Z edits.
            grid->addWidget(new QLabel(QString::fromUtf8(axes[k]), this), r, 2 * k);
            row[k] = new QLineEdit(this);
            // Focus events go to the edits, not to the dialog, so the dialog has to filter them to
            // learn which row the user entered.
            row[k]->installEventFilter(this);
            grid->addWidget(row[k], r, 2 * k + 1);
        }
        edits.push_back(row);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    connect(ok, &QPushButton::clicked, this, &NaCoordEditsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaCoordEditsDlg::reject);
    grid->addWidget(ok, rows + 1, 3);
    grid->addWidget(cancel, rows + 1, 5);
    move(manager->mapToGlobal(QPoint(0, 0)));
}

// Converts into the user coordinate system when there is a document; without one the world numbers
// are shown unchanged. The vector flag must match the one later given to getRow, or the way back
// uses a different transform.
void NaCoordEditsDlg::setRow(int r, const Na3DPoint& world, bool vector) {
    Na3DPoint p = world;
    if (CTalvixDoc* doc = m_manager->document())
        vector ? doc->VectorWorldToUCS(p) : doc->PointWorldToUCS(p);
    // What rounding left beside 0 shows as 0; a small part's coordinates show as they are.
    naZeroRounding(p, std::max(naLargestCoordinate(p), naLargestCoordinate(world)));
    const double v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        // The edits hold single precision, so reading a row back gives a value close to the one
        // passed in, not always the same double.
        const float f = static_cast<float>(v[k]);
        edits[r][k]->setText(QString::fromStdString(naReadableFloat(f)));
    }
}

Na3DPoint NaCoordEditsDlg::rowValues(int r) const {
    double v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = static_cast<double>(static_cast<float>(edits[r][k]->text().toDouble()));
    return Na3DPoint(v[0], v[1], v[2]);
}

// The reverse of setRow: parses the row, then takes it from user to world coordinates if a
// document exists.
Na3DPoint NaCoordEditsDlg::getRow(int r, bool vector) const {
    Na3DPoint p = rowValues(r);
    if (CTalvixDoc* doc = m_manager->document())
        vector ? doc->VectorUCSToWorld(p) : doc->PointUCSToWorld(p);
    return p;
}

// The base class is deliberately not called: OK by itself must not close the dialog, since the
// tool's check may refuse the values and leave the dialog open for correction.
void NaCoordEditsDlg::accept() {
    if (onOk) onOk();
}

// Escape also arrives here through QDialog, so it behaves like the Cancel button.
void NaCoordEditsDlg::reject() {
    if (onCancel) onCancel();
}

// Translates a focused edit into its row number for the tool. The event still goes on to the base
// class, so the edit gets its focus as usual.
bool NaCoordEditsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && onRowFocused)
        for (size_t r = 0; r < edits.size(); ++r)
            for (QLineEdit* e : edits[r])
                if (e == watched) onRowFocused(static_cast<int>(r));
    return QDialog::eventFilter(watched, event);
}

namespace {
// The callbacks capture the tool, which is being destroyed, so they are cleared first. Deletion is
// deferred because the tool may be ending from inside a click on one of this dialog's own buttons,
// whose signal is then still on the stack; hiding makes the dialog vanish at once.
void destroyDialog(NaCoordEditsDlg* d) {
    d->onOk = nullptr;
    d->onCancel = nullptr;
    d->onRowFocused = nullptr;
    d->hide();
    d->deleteLater();
}
}  // namespace

// ---- axis ----

NaI3DVByMouseAPivotHandler::NaI3DVByMouseAPivotHandler(Na3DViewManager* manager)
    : m_manager(manager),
      m_dialog(new NaCoordEditsDlg(manager, QStringLiteral("中心軸の指定"), 2)) {
    Na3DView* main = m_manager->getMainView();
    // Without a main view the dialog starts with a segment of length 10 along Z from the origin.
    const Na3DSegment axis =
        main ? main->moveAxis : Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 10));
    m_dialog->setRow(0, axis.getPoint0(), false);
    m_dialog->setRow(1, axis.getPoint1(), false);
    m_manager->addMarkerSegment(axis.getPoint0(), axis.getPoint1(), kWhite);
    m_dialog->onOk = [this] { confirm(); };
    // applyOnClose starts out true, so Cancel has to clear it; otherwise the destructor would
    // store the rows.
    m_dialog->onCancel = [this] {
        m_dialog->applyOnClose = false;
        m_manager->endTool();
    };
    // Entering a row by keyboard or mouse also selects which end the next click in a view sets:
    // row 0 the first point, row 1 the second.
    m_dialog->onRowFocused = [this](int r) { m_expectFirst = r == 0; };
    m_dialog->show();
    m_manager->redrawMarkers();
}

NaI3DVByMouseAPivotHandler::~NaI3DVByMouseAPivotHandler() {
    m_manager->clearMarkers();
    m_rubberBand.clear();
    // The rows must be read before destroyDialog gives the dialog up for deletion.
    if (m_dialog->applyOnClose) {
        if (Na3DView* main = m_manager->getMainView())
            main->moveAxis = Na3DSegment(m_dialog->getRow(0, false), m_dialog->getRow(1, false));
        m_manager->redrawViews(0);
    }
    destroyDialog(m_dialog);
}

void NaI3DVByMouseAPivotHandler::confirm() {
    // Compares the numbers as the edits store them, before any conversion to world. Two entries
    // that differ only beyond single precision count as equal: 16777216 and 16777217 both read
    // back as 16777216.
    if (m_dialog->rowValues(0) == m_dialog->rowValues(1)) {
        m_manager->message(NaMouseValueMessages::kSamePoints);
        return;
    }
    m_dialog->applyOnClose = true;
    m_manager->endTool();
}

void NaI3DVByMouseAPivotHandler::drawOverlay(Na3DView* view) {
    // The frame keeps its overlay lines across paints: forgetting one would leave it behind.
    if (m_rubberBand.view() == view) m_rubberBand.clear();
}

// Clicks alternate between the two ends. A click that hits nothing leaves the turn unchanged, so
// the user can simply try again; the rubber band is cleared in both cases and returns with the
// next mouse move.
void NaI3DVByMouseAPivotHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (pickPoint(view, point, p)) {
        if (m_expectFirst) {
            m_dialog->setRow(0, p, false);
        } else {
            m_dialog->setRow(1, p, false);
            m_manager->clearMarkers();
            // The marker is built from the dialog's rows rather than from the picked point, so it
            // shows the rounded axis that will be stored.
            m_manager->addMarkerSegment(m_dialog->getRow(0, false), m_dialog->getRow(1, false),
                                        kWhite);
            m_manager->redrawMarkers();
        }
        m_expectFirst = !m_expectFirst;
    }
    m_rubberBand.clear();
}

// Goes through confirm as OK does, so equal points are refused here too.
void NaI3DVByMouseAPivotHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    confirm();
}
void NaI3DVByMouseAPivotHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    confirm();
}

// Only the turn goes back to the first point; coordinates already written to row 0 stay in the
// dialog.
void NaI3DVByMouseAPivotHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (m_expectFirst) return;
    m_expectFirst = true;
    m_rubberBand.clear();
}

void NaI3DVByMouseAPivotHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_expectFirst) return;
    // The line starts at whatever row 0 holds now, so a first point typed by hand works as well as
    // a clicked one.
    m_rubberBand.showLineFrom(view, m_dialog->getRow(0, false), point);
}

void NaI3DVByMouseAPivotHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：移動の中心軸を二点で指定します。右クリック：始点を解除します。";
}

// ---- point ----

NaI3DVByMouseAPointHandler::NaI3DVByMouseAPointHandler(Na3DViewManager* manager)
    : m_manager(manager),
      m_dialog(new NaCoordEditsDlg(manager, QStringLiteral("中心点の指定"), 1)) {
    Na3DView* main = m_manager->getMainView();
    const Na3DPoint p = main ? main->movePivot : Na3DPoint(0, 0, 0);
    m_dialog->setRow(0, p, false);
    m_manager->addMarkerPoint(p, kWhite);
    // No check is needed before applying: any point can be a centre, and unreadable text has
    // already become 0.
    m_dialog->onOk = [this] {
        m_dialog->applyOnClose = true;
        m_manager->endTool();
    };
    // Cancel discards what was clicked or typed.
    m_dialog->onCancel = [this] {
        m_dialog->applyOnClose = false;
        m_manager->endTool();
    };
    m_dialog->show();
    m_manager->redrawMarkers();
}

NaI3DVByMouseAPointHandler::~NaI3DVByMouseAPointHandler() {
    m_manager->clearMarkers();
    if (m_dialog->applyOnClose) {
        if (Na3DView* main = m_manager->getMainView()) main->movePivot = m_dialog->getRow(0, false);
        m_manager->redrawViews(0);
    }
    destroyDialog(m_dialog);
}

void NaI3DVByMouseAPointHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (!pickPoint(view, point, p)) return;
    m_dialog->setRow(0, p, false);
    m_manager->clearMarkers();
    // Read back from the dialog so that the marker matches the rounded value that will be stored.
    m_manager->addMarkerPoint(m_dialog->getRow(0, false), kWhite);
    m_manager->redrawMarkers();
}

void NaI3DVByMouseAPointHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    // The test matters because calling an empty std::function throws.
    if (m_dialog->onOk) m_dialog->onOk();
}

void NaI3DVByMouseAPointHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：移動の中心点を指定します。";
}

// ---- direction ----

NaI3DVByMouseIndicateHandler::NaI3DVByMouseIndicateHandler(Na3DViewManager* manager)
    : m_manager(manager),
      m_dialog(new NaCoordEditsDlg(manager, QStringLiteral("マウスによる移動方向の指定"), 1)) {
    Na3DView* main = m_manager->getMainView();
    const Na3DPoint d = main ? main->moveDirection : Na3DPoint(0, 0, 1);
    m_dialog->setRow(0, d, true);
    auto* axisButton = new QPushButton(QStringLiteral("三次元カーソルのＺ軸"), m_dialog);
    m_dialog->layout()->addWidget(axisButton);
    QObject::connect(axisButton, &QPushButton::clicked, [this] { takeCursorAxis(); });
    // Until two points are picked, the arrow runs from the world origin along the current
    // direction.
    const Na3DPoint ends[2] = {Na3DPoint(0, 0, 0), d};
    m_arrow = new NaMarkerDrawObject(2, ends, kWhite);
    m_manager->addToolDrawObject(m_arrow);
    m_dialog->onOk = [this] { confirm(); };
    m_dialog->onCancel = [this] {
        m_dialog->applyOnClose = false;
        m_manager->endTool();
    };
    m_dialog->show();
    m_manager->redrawViews(0);
}

NaI3DVByMouseIndicateHandler::~NaI3DVByMouseIndicateHandler() {
    m_manager->clearMarkers();
    // This tool owns the arrow while the manager only draws it, so it has to leave the manager's
    // list before it is deleted below.
    m_manager->clearToolDrawObjects();
    m_rubberBand.clear();
    delete m_arrow;
    if (m_dialog->applyOnClose)
        if (Na3DView* main = m_manager->getMainView())
            main->moveDirection = m_dialog->getRow(0, true);
    // Redrawn after Cancel as well, because the arrow has to disappear from the views either way.
    m_manager->redrawViews(0);
    destroyDialog(m_dialog);
}

void NaI3DVByMouseIndicateHandler::confirm() {
    // A direction without length would make the constrained move divide by zero; any other
    // length is a direction, however short.
    if (naUnitOf(m_dialog->getRow(0, true)) == Na3DPoint()) {
        m_manager->message(NaMouseValueMessages::kZeroDirection);
        return;
    }
    m_dialog->applyOnClose = true;
    m_manager->endTool();
}

// Turns the unit Z vector by the cursor's angles and puts the result in the row. The angles come
// in degrees and the matrix takes radians, so 90 goes in as about 1.5708. Without a cursor the row
// stays as it is.
void NaI3DVByMouseIndicateHandler::takeCursorAxis() {
    Na3DCursorDObject* c = m_manager->get3DCursor();
    if (!c) return;
    double ax, ay, az;
    c->getAnglesDeg(ax, ay, az);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax * M_PI / 180.0, ay * M_PI / 180.0, az * M_PI / 180.0);
    Na3DPoint z;
    r.transformPoint(z, Na3DPoint(0, 0, 1));
    m_dialog->setRow(0, z, true);
}

void NaI3DVByMouseIndicateHandler::drawOverlay(Na3DView* view) {
    // The frame keeps its overlay lines across paints: forgetting one would leave it behind.
    if (m_rubberBand.view() == view) m_rubberBand.clear();
}

// The first click only remembers its point in m_start, since the row holds a vector and has no
// place for it. The second stores the difference: from (1, 2, 3) to (1, 2, 8) gives (0, 0, 5). The
// length is kept, not normalized.
void NaI3DVByMouseIndicateHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (pickPoint(view, point, p)) {
        if (m_expectStart) {
            m_start = p;
        } else {
            m_dialog->setRow(0, p - m_start, true);
            m_arrow->points[0] = m_start;
            m_arrow->points[1] = p;
            m_manager->redrawViews(0);
        }
        m_expectStart = !m_expectStart;
    }
    m_rubberBand.clear();
}

void NaI3DVByMouseIndicateHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    confirm();
}

// Forgets the pending start point; the row and the arrow keep the last complete direction.
void NaI3DVByMouseIndicateHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (m_expectStart) return;
    m_expectStart = true;
    m_rubberBand.clear();
}

void NaI3DVByMouseIndicateHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_expectStart) return;
    m_rubberBand.showLineFrom(view, m_start, point);
}

void NaI3DVByMouseIndicateHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：移動方向を二点で指定します。右クリック：始点を解除します。";
}
