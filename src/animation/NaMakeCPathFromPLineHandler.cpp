/*
 * Builds camera paths that follow the connected chains of polylines, and runs the tool that lets
 * the user choose where the cameras look. Mouse picks go into the dialog's look values;
 * makeCameraPaths reads these back and passes them on with the stored polyline indices. Each chain
 * is then moved to user coordinates, turned into keys by naCameraKeysFromChain and moved back to
 * world coordinates, and one composite command adds the paths and erases the polylines. The
 * dialog's look mode decides what a click means; without a dialog, clicks do nothing.
 */
#include "animation/NaMakeCPathFromPLineHandler.h"

#include <cmath>
#include <cstdio>

#include "animation/NaCameraPathCommands.h"
#include "commands/NaCommandFrame.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "foundation/NaDirection.h"
#include "navigation/NaNavCursors.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Appends the key at `p` looking along `a` at distance `w` (user coordinates). Directions are
// taken from vectors of any length, so that a path drawn along a small part looks along it.
void addKey(const Na3DPoint& p, Na3DPoint a, double w, std::vector<Na3DPoint>& eyes,
            std::vector<Na3DPoint>& targets, std::vector<Na3DPoint>& ups) {
    // A zero vector has no direction to scale to length w, so +X stands in for it.
    if (naDirection(a, 0.0) == Na3DPoint()) a = Na3DPoint(1, 0, 0);
    // A key whose look-at distance is 0 (a zero-length segment) keeps no direction at all.
    a = naWithLength(a, w, 0.0);
    Na3DPoint up = NaCameraPathCommands::tiltedUp(a);
    up = naWithLength(up, w, 0.0);
    eyes.push_back(p);
    targets.push_back(p + a);
    ups.push_back(p + up);
}

}  // namespace

// A chain of n segments gives n + 1 keys: one at the start of the first segment, then one at the
// end of each. Everything is in user coordinates, look.look included. Mode 0 looks along the
// chain, mode 1 along a fixed vector, and other modes towards a fixed point.
void naCameraKeysFromChain(const std::vector<Na3DSegment>& chain, const NaCameraPathLook& look,
                           std::vector<Na3DPoint>& eyes, std::vector<Na3DPoint>& targets,
                           std::vector<Na3DPoint>& ups) {
    const Na3DPoint& v = look.look;
    for (size_t i = 0; i < chain.size(); ++i) {
        const Na3DPoint A = chain[i].getPoint0(), B = chain[i].getPoint1();
        const Na3DPoint b = (B - A) * 0.5;
        if (i == 0) {
            const Na3DPoint a = look.mode == 0 ? b : look.mode == 1 ? v : v - A;
            addKey(A, a, b.length() / 2, eyes, targets, ups);
        }
        switch (look.mode) {
            case 0: {
                // At an inner corner the look follows the chord over both adjoining segments: for
                // (0,0), (4,0), (4,4) the key at (4,0) gets a = (2,2) and a distance of about
                // 1.41. The last key has no next segment and follows its own.
                const Na3DPoint a = i + 1 < chain.size() ? (chain[i + 1].getPoint1() - A) * 0.5 : b;
                addKey(B, a, a.length() / 2, eyes, targets, ups);
                break;
            }
            case 1:
                addKey(B, v, b.length(), eyes, targets, ups);
                break;
            default:
                addKey(B, v - B, b.length() / 2, eyes, targets, ups);
                break;
        }
    }
}

void naMakeCameraPathsFromPolylines(CTalvixDoc& doc, const std::vector<int>& polylines,
                                    const std::wstring& name, const NaCameraPathLook& look) {
    NaCommandFrame frame(doc, 33051);
    std::vector<int> sources;
    // Indices that are out of range or do not name a polyline are dropped, which also makes the
    // static_cast below valid.
    for (int i : polylines)
        if (i >= 0 && i < frame.figureCount() && dynamic_cast<Na3DViewPolyLine*>(frame.figure(i)))
            sources.push_back(i);
    if (sources.empty()) return;
    frame.beginUpdate();
    auto* composite = new NaCommandComposite(L"カメラ経路の作成");
    auto* add = new NaAddCommand(&doc);
    composite->add(add);
    for (size_t j = 0; j < sources.size(); ++j) {
        auto* polyline = static_cast<Na3DViewPolyLine*>(frame.figure(sources[j]));
        std::wstring pathName = name;
        // With two or more polylines each adds its place to the name, as _1 and _2; the chains of
        // one polyline share a name.
        if (sources.size() >= 2) {
            wchar_t suffix[16];
            std::swprintf(suffix, 16, L"_%d", static_cast<int>(j) + 1);
            pathName += suffix;
        }
        std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
        polyline->polyline().getConnectedChains(chains);
        for (const auto& c : chains) {
            std::vector<Na3DSegment> walk = NaCameraPathCommands::chainInOrder(c);
            if (walk.empty()) continue;
            // The look values are in user coordinates and up is tilted from that system's Z axis,
            // so the chain must be converted before its keys are built.
            for (Na3DSegment& s : walk) {
                Na3DPoint a = s.getPoint0(), b = s.getPoint1();
                doc.PointWorldToUCS(a);
                doc.PointWorldToUCS(b);
                s = Na3DSegment(a, b);
            }
            std::vector<Na3DPoint> eyes, targets, ups;
            naCameraKeysFromChain(walk, look, eyes, targets, ups);
            for (auto* list : {&eyes, &targets, &ups})
                for (Na3DPoint& p : *list) doc.PointUCSToWorld(p);
            auto* figure = new Na3DViewCameraPath();
            figure->setGeometry(new NaCameraPathFigure(eyes, targets, ups));
            figure->setName(pathName);
            figure->setSelected(true);
            frame.append(add, figure, polyline->getGroup());
        }
    }
    // Erasing comes last because the loop above reads the polylines and their groups through these
    // indices.
    composite->add(frame.erase(sources));
    frame.record(composite);
    frame.endUpdate();
}

// ---- the tool ----

NaMakeCPathFromPLineHandler::NaMakeCPathFromPLineHandler(Na3DViewManager* manager,
                                                         const std::vector<int>& polylines)
    : m_polylines(polylines), m_manager(manager) {
    m_arrowMaterial = manager->document()->GetMaterialByColor(0x000000, false, false);
    m_arrow = new NaArrowDrawObject(Na3DSegment(), 0, m_arrowMaterial);
    m_dialog = new NaAddCameraPathDlg(this, manager, *manager->document());
}

// The handler owns the arrow and its material. The manager may still list the arrow for drawing,
// so its draw objects are cleared before the arrow is deleted, and the material goes after the
// arrow built with it.
NaMakeCPathFromPLineHandler::~NaMakeCPathFromPLineHandler() {
    m_band.clear();
    m_manager->clearMarkers();
    m_manager->clearToolDrawObjects();
    m_manager->redrawViews(0);
    delete m_arrow;
    delete m_arrowMaterial;
    if (m_dialog) {
        // The dialog may be inside its own OK when the tool ends.
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

int NaMakeCPathFromPLineHandler::lookMode() const {
    return m_dialog ? m_dialog->lookMode : 0;
}

void NaMakeCPathFromPLineHandler::drawOverlay(Na3DView* view) {
    m_band.viewPainted(view);
}

void NaMakeCPathFromPLineHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    const int mode = lookMode();
    if (mode == 0 || !m_dialog) return;
    Na3DPoint p, normal;
    int figure = -1, element = 0;
    const bool picked = view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y());
    // Mode 1 takes two picks: the first is kept in m_first and the second gives the vector between
    // them, so (1,0,0) then (1,5,0) yields (0,5,0). The flag flips at each successful pick, so a
    // third starts a new pair, while a click that hits nothing leaves it alone.
    if (picked && mode == 1) {
        if (!m_waitingForFirst) {
            m_dialog->setLookValuesFromWorld(p - m_first);
            m_manager->clearMarkers();
            m_manager->clearToolDrawObjects();
            m_arrow->m_segment = Na3DSegment(m_first, p);
            m_manager->addToolDrawObject(m_arrow);
            m_manager->drawObjectsNow({m_arrow});
        } else {
            m_first = p;
        }
        m_waitingForFirst = !m_waitingForFirst;
    } else if (picked) {
        m_dialog->setLookValuesFromWorld(p);
        m_manager->clearMarkers();
        m_manager->clearToolDrawObjects();
        m_manager->addMarkerPoint(p, 0x000000);
        m_manager->redrawMarkers();
    }
    m_band.clear();
}

void NaMakeCPathFromPLineHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    // OK ends the tool: nothing of this handler may be touched after it.
    if (m_dialog) m_dialog->accept();
}

// Drops the first of the two points, so that the next successful left click counts as a new first
// one. Look values from an earlier pair stay in the dialog.
void NaMakeCPathFromPLineHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (lookMode() != 1 || m_waitingForFirst) return;
    m_waitingForFirst = true;
    m_band.clear();
}

void NaMakeCPathFromPLineHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    // OK ends the tool here as well, so accept() must stay the last statement.
    if (m_dialog) m_dialog->accept();
}

void NaMakeCPathFromPLineHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (lookMode() != 1 || m_waitingForFirst) return;
    m_band.showLineFrom(view, m_first, point);
}

void NaMakeCPathFromPLineHandler::getPrompt(std::wstring& text) {
    switch (lookMode()) {
        case 1:
            text = L"左クリック：カメラの向く方向を二点で指定します。";
            break;
        case 2:
            text = L"左クリック：カメラの見る位置を指定します。";
            break;
        default:
            text.clear();
            break;
    }
}

QCursor NaMakeCPathFromPLineHandler::getCursor() {
    return naNavigationCursor(461);
}

// The indices date from the tool's construction; the function called here checks them again
// against the document.
void NaMakeCPathFromPLineHandler::makeCameraPaths() {
    if (!m_dialog) return;
    NaCameraPathLook look;
    look.mode = m_dialog->lookMode;
    look.look = m_dialog->getLookValues();
    naMakeCameraPathsFromPolylines(*m_manager->document(), m_polylines, m_dialog->name, look);
}
