/*
 * Turns mouse drags on a small picture into camera and drawing-plane changes. A press stores the
 * starting state for the current mode, each move computes the new state from that snapshot and not
 * from the previous move, and the release ends the drag. The rectangle zoom differs: moves only
 * stretch the rectangle, and the release applies the zoom. The panel works on the main view of the
 * attached manager and returns early when there is none. Positions are in dialog coordinates, so
 * the methods scale them to the views' area first.
 */
#include "navigation/ui/NaViewpointExRdDlg.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <cmath>

#include "app/NaCommandIcons.h"
#include "figures/NaModelTolerance.h"
#include "foundation/NaDirection.h"
#include "navigation/NaCameraEdit.h"
#include "navigation/NaCursorMath.h"
#include "navigation/NaNavigationMath.h"
#include "navigation/NaViewSteps.h"
#include "navigation/ui/NaTripodPicture.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Shared by all panels while the program runs: the constructor reads it and the destructor writes
// it.
int g_defaultMode = 2;

}  // namespace

int NaViewpointExRdDlg::defaultMode() {
    return g_defaultMode;
}

// The button group holds the mode number as its button id, so idClicked delivers the mode
// directly. setMode comes last because it needs the buttons to exist before it can check one.
NaViewpointExRdDlg::NaViewpointExRdDlg(QWidget* parent) : QDialog(parent), m_mode(g_defaultMode) {
    setWindowTitle(QStringLiteral("コントロールパネル"));
    setObjectName(QStringLiteral("163"));
    auto* grid = new QGridLayout(this);
    m_picture = new QFrame(this);
    m_picture->setObjectName(QStringLiteral("1085"));
    m_picture->setMinimumSize(120, 90);
    // Mouse events pass through the picture to the dialog, whose own handlers do the dragging.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(m_picture, 0, 0, 1, 6);
    m_modes = new QButtonGroup(this);
    struct Button {
        int id, mode;
        const char* tip;
        const char* icon;
    };
    const Button buttons[4] = {{1499, 0, "回転", "panel_rotate"},
                               {1484, 1, "拡大/縮小", "panel_zoom"},
                               {1485, 2, "拡大/縮小・移動", "panel_zoom_move"},
                               {1502, 3, "描画平面の移動", "panel_plane_move"}};
    int column = 0;
    for (const Button& b : buttons) {
        auto* tb = new QToolButton(this);
        tb->setObjectName(QString::number(b.id));
        tb->setCheckable(true);
        tb->setToolTip(QString::fromUtf8(b.tip));
        tb->setIcon(naNamedIcon(b.icon));
        m_modes->addButton(tb, b.mode);
        // Modes 0 to 2 fill columns 0 to 2, the fit button takes column 3, and the stretching
        // column 4 pushes mode 3 to the right edge in column 5.
        if (b.mode == 3) {
            grid->setColumnStretch(4, 1);
            column = 5;
        }
        grid->addWidget(tb, 1, column++);
    }
    auto* fit = new QToolButton(this);
    fit->setObjectName(QStringLiteral("1079"));
    fit->setToolTip(QStringLiteral("フィット"));
    fit->setIcon(naCommandIcon(32824));
    grid->addWidget(fit, 1, 3);
    grid->setRowStretch(0, 1);
    connect(fit, &QToolButton::clicked, this, [this] {
        if (m_manager) m_manager->onCommand(32824);
    });
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { m_mode = id; });
    setMode(m_mode);
}

NaViewpointExRdDlg::~NaViewpointExRdDlg() {
    g_defaultMode = m_mode;
}

// Ignores a mode outside 0 to 3. Checking a button from code does not emit idClicked, so m_mode is
// set here as well.
void NaViewpointExRdDlg::setMode(int mode) {
    if (mode < 0 || mode > 3) return;
    m_mode = mode;
    if (QAbstractButton* b = m_modes->button(mode)) b->setChecked(true);
}

// Drops the connections to the previous manager first, so attaching again does not leave the old
// one driving this panel. Null detaches.
void NaViewpointExRdDlg::attach(Na3DViewManager* manager) {
    if (m_manager) disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (!manager) return;
    connect(manager, &Na3DViewManager::mainViewAnglesChanged, this, [this] {
        if (isVisible()) updatePicture();
    });
    update();
}

// Uses repaint and not update, so the picture is drawn before this returns and keeps up with a
// drag in progress.
void NaViewpointExRdDlg::updatePicture() {
    repaint();
}

// Gives 0 without a manager, which the callers treat as having no area to work with.
double NaViewpointExRdDlg::managerWidth() const {
    return m_manager ? m_manager->width() : 0;
}
double NaViewpointExRdDlg::managerHeight() const {
    return m_manager ? m_manager->height() : 0;
}

void NaViewpointExRdDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!m_manager) return;
    QPainter painter(this);
    const QRect r = m_picture->geometry();
    painter.fillRect(r, palette().color(QPalette::Button));
    const double wm = managerWidth(), hm = managerHeight();
    const double wp = r.width(), hp = r.height();
    if (wm <= 0 || wp <= 0) return;
    const double am = hm / wm, ap = hp / wp;
    // Also stops a zero height on either side, so the division by am below is well defined.
    if (am < 5e-05 || ap < 5e-05) return;
    painter.setClipRect(r);
    // The views' area, as large as fits and centred.
    QRectF area;
    // A views' area relatively taller than the picture is limited by height, otherwise by width.
    // With a 120 x 90 picture, views of 400 x 800 give 45 x 90, and views of 1000 x 500 give 120 x
    // 60.
    if (am > ap)
        area = QRectF(0, 0, hp / am, hp);
    else
        area = QRectF(0, 0, wp, wp * am);
    area.moveCenter(QPointF(r.left() + wp / 2.0, r.top() + hp / 2.0));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(area.adjusted(1, 1, -2, -2));
    if (m_pressed && m_left && m_mode == 1) {
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(QRect(m_press, m_previous).normalized());
    }
    const Na3DView* main = m_manager->getMainView();
    if (!main) return;
    double angles[3];
    main->getViewAngles(angles[0], angles[1], angles[2]);
    const QPoint centre(r.left() + r.width() / 2, r.top() + r.height() / 2);
    naDrawTripod(painter, centre, std::min(r.width(), r.height()) / 3, angles, font());
}

// One button owns the drag: a second press is ignored until the first button is released, and
// m_left records which one it was.
void NaViewpointExRdDlg::mousePressEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    if ((!left && event->button() != Qt::RightButton) || m_pressed || !m_manager) return;
    Na3DView* main = m_manager->getMainView();
    if (!main) return;
    m_press = m_previous = event->position().toPoint();
    m_pressed = true;
    m_left = left;
    switch (m_mode) {
        case 0: {
            double a1;
            main->getViewAngles(a1, m_startA2, m_startA3);
            break;
        }
        // Left zooms and needs only the starting scale; right pans and needs the starting view
        // box. m_zoom keeps that choice for the moves.
        case 2: {
            m_zoom = left;
            double sx, sy;
            if (left)
                main->frame->getScaleAndShift(m_startScale, sx, sy);
            else
                main->frame->getViewBox(m_startBox);
            break;
        }
        case 3:
            // Either button: a right drag moves from the plane as it is now, not from one
            // copied at some earlier press (or from nowhere).
            m_startPlane = main->getActiveDrawingPlane();
            break;
        default:
            break;
    }
    if (m_mode == 0 || m_mode == 2) m_endless.begin();
}

void NaViewpointExRdDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !m_manager) return;
    Na3DView* main = m_manager->getMainView();
    if (!main) return;
    const QPoint raw = event->position().toPoint();
    // The corrected position drives all the calculations, while the raw one is kept for the wrap
    // call at the end.
    const QPoint p = m_endless.corrected(this, raw);
    const double wm = managerWidth(), hm = managerHeight();
    switch (m_mode) {
        // Dragging across the full height or width of the views' area makes one whole turn. With a
        // height of 600, moving 60 pixels down lowers the second angle by 36 degrees. The first
        // angle is read and handed back unchanged.
        case 0: {
            if (wm <= 0 || hm <= 0) break;
            double a1, a2, a3;
            main->getViewAngles(a1, a2, a3);
            const double b2 =
                NaNavMath::wrapByTurns(m_startA2 - 360.0 * (p.y() - m_press.y()) / hm);
            const double b3 =
                NaNavMath::wrapByTurns(m_startA3 - 360.0 * (p.x() - m_press.x()) / wm);
            NaViewSteps::setAnglesAndRedraw(*m_manager, main, a1, b2, b3);
            break;
        }
        case 1:
            if (m_left) {
                m_previous = p;
                update();
            }
            break;
        case 2: {
            if (m_zoom) {
                const double s = NaNavMath::linearZoomScale(m_startScale, m_press.y(), p.y(),
                                                            m_picture->height());
                // The current shift is read back so that only the scale changes.
                double s0, sx, sy;
                main->frame->getScaleAndShift(s0, sx, sy);
                main->setScaleAndShift(s, sx, sy);
                main->redraw();
            } else {
                // Converts panel pixels to view pixels with the smaller ratio. Views of 1200 x 900
                // and a 300 x 300 dialog give 3, so a 10 pixel drag counts as 30.
                const double f = std::min(wm / width(), hm / height());
                const int dxm = static_cast<int>(f * p.x() - f * m_press.x());
                const int dym = static_cast<int>(f * p.y() - f * m_press.y());
                double box[6];
                // Works on a copy, because the offset is measured from the press and must be
                // applied to the untouched starting box each time.
                for (int k = 0; k < 6; ++k) box[k] = m_startBox[k];
                {
                    NaCameraEdit edit(main->frame);
                    const Na3DPoint v = NaNavMath::panOffset(edit.camera(), f * m_press.x(),
                                                             f * m_press.y(), f * m_press.x() + dxm,
                                                             f * m_press.y() + dym, wm, hm, 20);
                    NaNavMath::moveBox(box, v);
                    edit.camera().fitToBox(box);
                }
                m_manager->redrawViews(0);
            }
            break;
        }
        case 3:
            movePlanes(p);
            break;
        default:
            break;
    }
    m_endless.wrap(this, raw);
}

// The caller must have checked the manager and its main view. The shift is measured from the plane
// stored at the press, so repeated moves do not add up.
void NaViewpointExRdDlg::movePlanes(const QPoint& p) {
    const double wm = managerWidth(), hm = managerHeight();
    const double wp = m_picture->width(), hp = m_picture->height();
    if (wm <= 0 || hm <= 0 || wp <= 0 || hp <= 0) return;
    const double am = hm / wm, ap = hp / wp;
    if (am < 5e-05 || ap < 5e-05) return;
    // View pixels per picture pixel, following the same fit as the painted area. Views of 1000 x
    // 500 in a 200 x 150 picture give 5.
    const double g = ap < am ? hm / hp : wm / wp;
    Na3DView* main = m_manager->getMainView();
    double v[6];
    main->frame->getViewVolume(v);
    const double h = (p.x() - m_press.x()) / wm * (v[0] - v[1]) * g;
    const double w = (p.y() - m_press.y()) / hm * (v[3] - v[2]) * g;
    const double amount = main->frame->isPerspective() ? 10 * (h + w) : h + w;
    const Na3DPoint normal = naTriangleUnitNormal(m_startPlane);
    const Na3DPoint origin = m_startPlane.getPoint0() + normal * amount;
    // Each view's own active plane goes to planeAt with the same new origin.
    for (int i = 0; i < m_manager->viewCount(); ++i) {
        Na3DView* view = m_manager->getView(i);
        view->drawingPlane = NaCursorMath::planeAt(view->getActiveDrawingPlane(), origin);
    }
    m_manager->redrawViews(0);
}

// Needs a manager. A left click enlarges by 1.5, a left drag enlarges to the rectangle, and the
// right button shrinks by 1.5 whether it was dragged or not.
void NaViewpointExRdDlg::zoomMainView(bool in, const QPoint& press, const QPoint& release) {
    Na3DView* main = m_manager->getMainView();
    const double wm = managerWidth(), hm = managerHeight();
    if (!main || wm <= 0 || hm <= 0) return;
    const double f = std::min(wm / width(), hm / height());
    double factor = 1 / 1.5;
    if (in) {
        const NaNavMath::NaZoomFactor z =
            NaNavMath::zoomFactor(press.x(), press.y(), release.x(), release.y(), 1, 1);
        // The smaller ratio keeps the whole rectangle in view. With f = 3 and views of 1200 x 900,
        // a 100 x 50 rectangle becomes 300 x 150, the ratios are 4 and 6, and 4 is used.
        factor = z.click ? 1.5
                         : std::min(wm / std::abs(f * (press.x() - release.x())),
                                    hm / std::abs(f * (press.y() - release.y())));
    }
    const bool click =
        !in || NaNavMath::zoomFactor(press.x(), press.y(), release.x(), release.y(), 1, 1).click;
    const double mx = f * (press.x() + release.x()) / 2, my = f * (press.y() + release.y()) / 2;
    const double px = click ? f * release.x() : mx, py = click ? f * release.y() : my;
    double s, sx, sy;
    // Read before the camera is edited, so the factor applies to the scale and shift that were in
    // force at the release.
    main->frame->getScaleAndShift(s, sx, sy);
    bool aimed = false;
    double a1 = 0, a2 = 0;
    {
        NaCameraEdit edit(main->frame);
        if (edit.camera().perspective)
            aimed = NaNavMath::reaimPerspective(edit.camera(), mx, my, a1, a2);
        else
            NaNavMath::moveTarget(edit.camera(),
                                  NaNavMath::displacementToCentre(edit.camera(), px, py, wm, hm));
    }
    // The new angles are set only after the block above has ended the camera edit; the first angle
    // is kept.
    if (aimed) {
        double a0, b1, b2;
        main->getViewAngles(a0, b1, b2);
        main->setViewAngles(a0, a1, a2);
    }
    main->setScaleAndShift(s * factor, sx, sy);
    main->redraw();
}

// Only the button that started the drag can end it. The final repaint also removes the zoom
// rectangle, since m_pressed is false by then.
void NaViewpointExRdDlg::release(bool left, const QPoint& point) {
    if (!m_pressed || left != m_left) return;
    if (m_mode == 1 && m_manager) zoomMainView(left, m_press, point);
    m_pressed = false;
    m_endless.end();
    if (m_manager) m_manager->redrawViews(0);
    repaint();
}

void NaViewpointExRdDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    // The position is corrected before release runs, because release ends the endless drag.
    release(event->button() == Qt::LeftButton,
            m_endless.corrected(this, event->position().toPoint()));
}
