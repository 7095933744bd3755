// Display options of the main view, point-input targets, move and rotation constraints, steps
// and the drawing-plane commands.
#include <cmath>

#include "document/CTalvixDoc.h"
#include "foundation/Na3DTriangle.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaCommandRules.h"
#include "viewmanager/NaInputTargets.h"
#include "viewmanager/NaNumberDlg.h"

namespace {

// Runs change on a copy of each view's own input options and writes the copy back. A toggle inside
// change therefore starts from what that view holds, not from the main view's setting. The snap
// and step commands further down work the other way: they read the main view once and give that
// one value to all views.
template <typename F>
void forEachInput(const std::vector<Na3DView*>& views, F change) {
    for (Na3DView* v : views) {
        Na3DView::InputOptions o = v->getInputOptions();
        change(o);
        v->setInputOptions(o);
    }
}

}  // namespace

// Returns true when the id is handled here, even if a dialog is cancelled or a setter ignores the
// value. False means there is no main view or the id is unknown to both the rule lookup and the
// switch. The lookup comes first, so ids with a move or rotation rule never reach the switch.
bool Na3DViewManager::runOptionCommand(unsigned id) {
    Na3DView* main = getMainView();
    if (!main) return false;

    // Move and rotation constraints: the value is the one the check-mark rule compares with. A
    // drag obeys the chosen constraint in whichever view it happens (a plane the main view's
    // only), so the setters give it to the views.
    if (const NaCommandRule* rule = NaCommandRules::find(id)) {
        // The rule's a tells which setting the entry belongs to and its b the number to select, so
        // one branch serves all move constraints without listing their ids. setMoveMode ignores a
        // number outside 0 to 15, and the command still counts as handled.
        if (rule->check == NaCheckRule::IntEquals && rule->a == kValueMoveMode) {
            setMoveMode(rule->b);
            return true;
        }
        if (rule->check == NaCheckRule::IntEquals && rule->a == kValueRotateMode) {
            setRotateMode(rule->b);
            return true;
        }
    }

    switch (id) {
        // ---- point input targets ----
        case 32911:
            forEachInput(m_views, [](Na3DView::InputOptions& o) {
                o.pickAt3DCursor = false;
                o.pickOnFigures = true;
                o.pickOnDrawingPlane = true;
            });
            return true;
        case 32831:
            forEachInput(m_views, [](Na3DView::InputOptions& o) {
                // Only the on/off state flips; the point mode is passed along as it stands.
                NaInputTargets::setOnFigure(o, !o.pickOnFigures, o.figurePointMode);
            });
            return true;
        case 33220:
        case 32822: {
            // 33220 stands for kind 2 and 32822 for kind 1. Choosing the kind that is already set
            // goes back to 0: with figurePointMode 2, 33220 gives 0 while 32822 gives 1.
            const int kind = id == 33220 ? 2 : 1;
            forEachInput(m_views, [kind](Na3DView::InputOptions& o) {
                NaInputTargets::setOnFigure(o, o.pickOnFigures,
                                            o.figurePointMode == kind ? 0 : kind);
            });
            return true;
        }
        case 32829:
            forEachInput(m_views, [](Na3DView::InputOptions& o) {
                NaInputTargets::setOnDrawingPlane(o, !o.pickOnDrawingPlane,
                                                  o.drawingPlanePointMode);
            });
            return true;
        case 32912:
            forEachInput(m_views, [](Na3DView::InputOptions& o) {
                NaInputTargets::setOnDrawingPlane(o, o.pickOnDrawingPlane,
                                                  o.drawingPlanePointMode == 1 ? 0 : 1);
            });
            return true;
        case 32963:
        case 32961:
        case 32962: {
            // The ids are not in the order of the kinds: 32963 gives 0, 32961 gives 1 and 32962
            // gives 2. These commands select instead of toggling, so repeating one passes the same
            // values again.
            const int kind = id == 32963 ? 0 : id == 32961 ? 1 : 2;
            forEachInput(m_views, [kind](Na3DView::InputOptions& o) {
                NaInputTargets::setOnCursor(o, true, kind);
            });
            return true;
        }
        // ---- steps ----
        case 32929: {
            // The new state is the opposite of the main view's and goes to all views, so views
            // that differed before agree afterwards.
            const bool on = !main->moveSnap;
            for (Na3DView* v : m_views) v->moveSnap = on;
            return true;
        }
        case 32937: {
            const bool on = !main->rotateSnap;
            for (Na3DView* v : m_views) v->rotateSnap = on;
            return true;
        }
        case 32930: {
            NaNumberQuery q{L"移動距離の制限", L"一度に動く距離：", main->moveStep, false,
                            NaNumberChecks::distanceStep};
            if (!askNumber(q)) return true;
            for (Na3DView* v : m_views) {
                v->moveStep = static_cast<float>(q.value);
                // Entering a distance also switches the snap on, so the new step applies without a
                // separate 32929.
                v->moveSnap = true;
            }
            return true;
        }
        case 32938: {
            NaNumberQuery q{L"マウスによる回転角度の制限", L"一度に回転する角度：",
                            main->rotateStep, false, NaNumberChecks::angleStep};
            if (!askNumber(q)) return true;
            for (Na3DView* v : m_views) v->rotateStep = static_cast<float>(q.value);
            return true;
        }
        case 32889: {
            // Freezing is counted, so unfreezeViews has to run whether or not a number was
            // entered; a missed call would leave the views frozen. It also marks the scene as
            // changed and repaints, which brings the new count into use.
            freezeViews();
            NaNumberQuery q{L"一度に描画する要素の数", L"", static_cast<double>(m_elementsPerPass),
                            true, NaNumberChecks::elementsPerPass};
            if (askNumber(q)) {
                m_elementsPerPass = static_cast<int>(q.value);
                for (Na3DView* v : m_views) v->frame->setElementsPerPass(m_elementsPerPass);
            }
            unfreezeViews();
            return true;
        }
        case 32827:
            main->planeFacesScreen = !main->planeFacesScreen;
            if (m_document) m_document->m_sceneChanged = true;
            main->update();
            return true;

        // ---- display options of the main view ----
        case 33202: {
            const bool on = !main->frame->m_showSelection;
            for (Na3DView* v : m_views) {
                v->frame->m_showSelection = on;
                v->update();
            }
            return true;
        }
        case 32803:
            main->setPerspective(!main->frame->isPerspective(), main->frame->getPerspectiveAngle());
            main->update();
            return true;
        case 33043: {
            const bool on = !main->showMetaballShapes;
            for (Na3DView* v : m_views) v->showMetaballShapes = on;
            // rebuildScene puts the metaball surface into the element list only if the main view's
            // flag is set. A repaint without this mark would go on using the old list.
            if (m_document) m_document->m_sceneChanged = true;
            redrawViews(0);
            return true;
        }
        case 33149:
            main->showRenderRange = !main->showRenderRange;
            main->update();
            return true;
        case 33064:
            main->fixViewpoint = !main->fixViewpoint;
            return true;
        case 33090:
        case 33091:
        case 33092: {
            if (id == 33090) main->setFrontView();
            if (id == 33091) main->setSideView();
            if (id == 33092) main->setTopView();
            // The constraints these views choose, shared out as the menus' are.
            setMoveMode(main->moveMode);
            setRotateMode(main->rotateMode);
            double a0, a1, a2;
            // The angles are read back and set again through the manager, which wraps them to at
            // most 180 degrees either way and emits mainViewAnglesChanged.
            main->getViewAngles(a0, a1, a2);
            setViewAngles(a0, a1, a2);
            return true;
        }

        // ---- drawing plane ----
        case 33027:
        case 33028:
        case 33029: {
            Na3DTriangle t = main->getActiveDrawingPlane();
            const Na3DPoint p = t.getPoint0();
            Na3DPoint o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
            if (m_document) m_document->GetCurrentUCSFrame(o, x, y, z);
            // The two directions are neighbouring axes in cyclic order: x and y, y and z, or z and
            // x. Without a document they stay the world axes set above.
            const Na3DPoint& u = id == 33027 ? x : id == 33028 ? y : z;
            const Na3DPoint& w = id == 33027 ? y : id == 33028 ? z : x;
            // The first corner stays in place, so the plane turns about it; the other two corners
            // lie 100 times the axis vectors away.
            main->drawingPlane = Na3DTriangle(p, p + 100.0 * u, p + 100.0 * w);
            main->update();
            return true;
        }
        case 33089:
        case 33104: {
            setShowDrawingPlane(true);
            Na3DPoint c(0, 0, 0);
            if (id == 33089) {
                double box[6];
                main->frame->getViewBox(box);
                c = Na3DPoint((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
            } else if (m_document) {
                // c is still the zero point here, so this yields the origin of the current
                // coordinate system in world coordinates. Without a document the plane moves to
                // the world origin.
                m_document->PointUCSToWorld(c);
            }
            Na3DTriangle t = main->getActiveDrawingPlane();
            // The two edges are taken relative to the old first corner, so the plane keeps its
            // tilt and size when c replaces that corner.
            const Na3DPoint a = t.getPoint1() - t.getPoint0();
            const Na3DPoint b = t.getPoint2() - t.getPoint0();
            main->drawingPlane = Na3DTriangle(c, c + a, c + b);
            main->update();
            return true;
        }
        case 33142:
            // Either clip command switches off whichever mode is active: from mode 2, 33142 gives
            // 0, and only choosing it again gives 1.
            main->clipMode = main->clipMode == 0 ? 1 : 0;
            main->update();
            return true;
        case 33143:
            main->clipMode = main->clipMode == 0 ? 2 : 0;
            main->update();
            return true;
        default:
            return false;
    }
}
