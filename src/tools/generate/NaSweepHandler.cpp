/*
 * Runs the sweep tool: the figures given at the start are the sections, and the user picks the
 * path figures in the views. While the tool lives, the document's selection holds the paths, so
 * the earlier selection is saved in the constructor and restored in the destructor. Button presses
 * start a drag, endDrag turns it into picks, and the dialog's OK leads through onOk to
 * createSweptFigures. That method sweeps each section along each selected path with the builders,
 * wraps the results as figures and files them together.
 */
#include "tools/generate/NaSweepHandler.h"

#include <QGuiApplication>
#include <QPushButton>
#include <cmath>
#include <memory>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "tools/generate/NaGeneratedFigures.h"
#include "tools/generate/NaSweepBuilders.h"
#include "tools/generate/ui/NaSweepDlg.h"
#include "view/Na3DView.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// Yields null when no curve can be made from the arc; both callers test for that before sweeping.
std::shared_ptr<Na3DNurbsCurve> arcCurve(Na3DViewArc* figure) {
    const Na3DArc& arc = figure->arc();
    auto curve = std::make_shared<Na3DNurbsCurve>();
    if (!NaCurveSurfaceOps::makeArcCurve(*curve, arc.getCenter(), arc.getNormal(),
                                         arc.getStartVector(), arc.getAngle()))
        return nullptr;
    return curve;
}

std::vector<std::vector<Na3DSegment>> chainsOf(const NaPolyLine& polyline) {
    std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
    polyline.getConnectedChains(chains);
    std::vector<std::vector<Na3DSegment>> out;
    for (const auto& chain : chains) {
        std::vector<Na3DSegment> segs;
        // Just the segment is kept from each pair the iterator returns, in the order of the chain.
        for (const auto& it : chain) segs.push_back(it.getSegment().first);
        out.push_back(std::move(segs));
    }
    return out;
}

// The section a figure gives, or false for a kind that is none.
bool sectionOf(Na3DViewFigureBase* f, NaSweepSection& s) {
    switch (f->getType()) {
        case kFigPoint:
            s.kind = NaSweepSection::Point;
            s.point = static_cast<Na3DViewPoint*>(f)->position();
            return true;
        case kFigSegment:
            s.kind = NaSweepSection::Segments;
            // A lone segment is stored as one chain of one segment, so the builders can treat it
            // like a polyline.
            s.chains = {{static_cast<Na3DViewSegment*>(f)->segment()}};
            return true;
        case kFigPolyline:
            s.kind = NaSweepSection::Segments;
            s.chains = chainsOf(static_cast<Na3DViewPolyLine*>(f)->polyline());
            return true;
        case kFigNurbsCurve: {
            const Na3DNurbsCurve* c = static_cast<Na3DViewNurbsCurve*>(f)->curve();
            if (!c) return false;
            s.kind = NaSweepSection::Curve;
            // The section holds its own copy, so it does not depend on the figure keeping its
            // curve.
            s.curve = std::make_shared<Na3DNurbsCurve>(*c);
            return true;
        }
        case kFigArc:
            s.kind = NaSweepSection::Curve;
            s.curve = arcCurve(static_cast<Na3DViewArc*>(f));
            return s.curve != nullptr;
        NA_FIG_CASES_NOT_SOURCE:
            return false;
    }
    return false;
}

float radiusOf(Na3DViewFigureBase* f) {
    // A polyline or curve swept from a point figure takes over that point's radius; for other
    // sections the radius is 0.
    return f->getType() == kFigPoint ? static_cast<Na3DViewPoint*>(f)->getRadius() : 0.0f;
}

}  // namespace

NaSweepHandler::NaSweepHandler(Na3DViewManager* manager, const std::vector<int>& sections)
    : m_manager(manager), m_sections(sections) {
    CTalvixDoc* doc = m_manager->document();
    bool anyClosed = false;
    // The sections are held by index in m_sections, so clearing the selection does not lose them.
    // It has to be cleared first, because from here on a selected curve figure counts as a path.
    m_savedSelection.take(doc);
    if (doc)
        for (int i : m_sections)
            if (i >= 0 && i < static_cast<int>(doc->m_figures.size()) &&
                naIsClosedPolyLineFigure(doc->m_figures[static_cast<size_t>(i)]))
                anyClosed = true;
    m_manager->redrawViews(0);
    m_dialog = new NaSweepDlg(!anyClosed);
    m_dialog->build = [this] { onOk(); };
    m_dialog->close = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
    // Nothing is selected yet, so OK starts disabled until a path is picked.
    updateOkButton();
}

NaSweepHandler::~NaSweepHandler() {
    m_rectangle.clear();
    // The tool can end in the middle of a drag, and the mouse capture must not outlive it.
    if (m_dragging) m_manager->releaseMouseCapture();
    // deleteLater keeps the dialog alive until the event loop gets to it. The callbacks hold this
    // handler's pointer, so they are cleared first and a late click cannot reach a destroyed
    // object.
    m_dialog->build = nullptr;
    m_dialog->close = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    m_savedSelection.restore(m_manager->document());
    m_manager->redrawViews(0);
}

void NaSweepHandler::getPrompt(std::wstring& text) {
    text = L"左：経路を指定します。＋Shift：以前の選択が解除されません。　右：選択を解除します。";
}

void NaSweepHandler::updateOkButton() {
    bool any = false;
    if (CTalvixDoc* doc = m_manager->document())
        for (Na3DViewFigureBase* f : doc->m_figures)
            if (f->isSelected() && isCurveFigureType(f->getType())) any = true;
    m_dialog->okButton->setEnabled(any);
}

// Both buttons share this start; which one was used matters only at release, when endDrag is told
// to select or deselect.
void NaSweepHandler::beginDrag(const QPoint& point, Na3DView* view) {
    m_anchor = point;
    m_dragging = true;
    m_manager->captureMouse(view);
}

void NaSweepHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view);
}

void NaSweepHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view);
}

void NaSweepHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging) return;
    m_rectangle.showRectangle(view, m_anchor, point);
}

// Losing the capture drops the drag without picking anything. The flag is cleared before the
// release, so a further call caused by the release returns at the guard.
void NaSweepHandler::onCaptureChanged(Na3DView*) {
    if (!m_dragging) return;
    m_dragging = false;
    m_rectangle.clear();
    m_manager->releaseMouseCapture();
}

void NaSweepHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    endDrag(point, view, true);
}

void NaSweepHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    endDrag(point, view, false);
}

void NaSweepHandler::endDrag(const QPoint& point, Na3DView* view, bool select) {
    // A button release without a drag in progress, such as one after the capture was lost, does
    // nothing.
    if (!m_dragging) return;
    m_rectangle.clear();
    m_manager->releaseMouseCapture();
    m_dragging = false;
    // Shift counts for the left button only.
    const bool shift = select && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    const int count = static_cast<int>(doc->m_figures.size());
    std::vector<int> names, hits;
    const double dx = std::fabs(static_cast<double>(point.x() - m_anchor.x()));
    const double dy = std::fabs(static_cast<double>(point.y() - m_anchor.y()));
    // Both sides must reach 2 pixels to count as a rectangle, so a drag of 50 by 1 is handled as a
    // click at the release point. From (100, 100) to (140, 120) the pick is centred on (120, 110)
    // and measures 40 by 20.
    if (dx >= 2 && dy >= 2) {
        view->pickFigures(names, static_cast<int>((m_anchor.x() + point.x()) * 0.5),
                          static_cast<int>((m_anchor.y() + point.y()) * 0.5),
                          static_cast<unsigned>(dx), static_cast<unsigned>(dy), false);
        for (int n : names)
            if (n >= 0 && n < count) hits.push_back(n);
    } else {
        view->pickFigures(names, point.x(), point.y(), 5, 5, true);
        // A click takes the first figure reported and ignores the others.
        if (!names.empty() && names[0] >= 0 && names[0] < count) hits.push_back(names[0]);
    }
    // Leaving here keeps the current paths when the user clicks on empty space.
    if (hits.empty()) return;
    if (select) {
        // The old paths are cleared before the kinds of the hits are looked at. Clicking a figure
        // that is no curve therefore leaves nothing selected and disables OK.
        if (!shift)
            for (Na3DViewFigureBase* f : doc->m_figures) f->setSelected(false);
        for (int i : hits)
            if (isCurveFigureType(doc->m_figures[static_cast<size_t>(i)]->getType()))
                doc->m_figures[static_cast<size_t>(i)]->setSelected(true);
    } else {
        for (int i : hits) doc->m_figures[static_cast<size_t>(i)]->setSelected(false);
    }
    doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
    updateOkButton();
}

void NaSweepHandler::onOk() {
    // A failed attempt leaves the tool and its dialog open, so the user can pick a path and press
    // OK again.
    if (createSweptFigures()) {
        m_manager->endTool();
        return;
    }
    naMessage(QStringLiteral("挿引する経路となる線分、ポリライン、曲線を指定して下さい。"),
              QMessageBox::Warning, m_dialog);
}

// Returns false only without a document or a selected path. Once there is a path the result is
// true, even if no section gave any geometry.
bool NaSweepHandler::createSweptFigures() {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return false;
    std::vector<Na3DViewFigureBase*> paths;
    for (Na3DViewFigureBase* f : doc->m_figures)
        if (f->isSelected() && isCurveFigureType(f->getType())) paths.push_back(f);
    if (paths.empty()) return false;

    const NaSweepValues& v = m_dialog->values();
    NaSweepSettings settings;
    settings.alignCentre = v.alignCentre;
    settings.endFaces = v.endFaces;
    settings.scale = v.scale;
    // The dialog's angle is in degrees and the builders take radians: 90 becomes about 1.5708.
    settings.rotation = static_cast<double>(v.rotation) * 0.0174532925199433;

    std::vector<NaGeneratedFigure> made;
    // release hands each geometry to the figure made from it. As one member is set in each result,
    // each gives one figure, which takes its group from the section and not from the path.
    auto keep = [&](std::vector<NaSweptGeometry> geometry, Na3DViewFigureBase* section) {
        for (NaSweptGeometry& g : geometry) {
            Na3DViewFigureBase* f = nullptr;
            if (g.mesh) f = naMakeMeshFigure(g.mesh.release(), section);
            if (g.polyline)
                f = naMakePolyLineFigure(g.polyline.release(), section, radiusOf(section));
            if (g.surface) {
                f = naMakeSurfaceFigure(g.surface.release(), *doc);
                f->setMaterial(section->getMaterial());
            }
            if (g.curve) {
                auto* curve = new Na3DViewNurbsCurve(g.curve.release(), section->getMaterial());
                curve->m_renderRadius = radiusOf(section);
                f = curve;
            }
            if (f) made.push_back({f, section->getGroup()});
        }
    };
    // Each chain of a path is swept with each section on its own. A path polyline with two chains
    // and three usable sections makes six sweeps.
    for (Na3DViewFigureBase* path : paths) {
        std::vector<std::vector<Na3DSegment>> straight;
        std::shared_ptr<Na3DNurbsCurve> curved;
        bool single = false;
        switch (path->getType()) {
            case kFigSegment:
                straight = {{static_cast<Na3DViewSegment*>(path)->segment()}};
                // This flag makes the builder treat the path as open and lets end faces be added
                // without comparing the rings.
                single = true;
                break;
            case kFigPolyline:
                straight = chainsOf(static_cast<Na3DViewPolyLine*>(path)->polyline());
                break;
            case kFigNurbsCurve:
                if (const Na3DNurbsCurve* c = static_cast<Na3DViewNurbsCurve*>(path)->curve())
                    curved = std::make_shared<Na3DNurbsCurve>(*c);
                break;
            case kFigArc:
                curved = arcCurve(static_cast<Na3DViewArc*>(path));
                break;
            NA_FIG_CASES_NOT_CURVE:
                break;  // not a path: the selection takes curves only
        }
        for (const auto& chain : straight)
            for (int index : m_sections) {
                if (index < 0 || index >= static_cast<int>(doc->m_figures.size())) continue;
                Na3DViewFigureBase* section = doc->m_figures[static_cast<size_t>(index)];
                NaSweepSection s;
                if (sectionOf(section, s))
                    keep(naSweepAlongStraightPath(chain, single, s, settings), section);
            }
        if (curved)
            for (int index : m_sections) {
                if (index < 0 || index >= static_cast<int>(doc->m_figures.size())) continue;
                Na3DViewFigureBase* section = doc->m_figures[static_cast<size_t>(index)];
                NaSweepSection s;
                if (sectionOf(section, s))
                    keep(naSweepAlongCurvedPath(*curved, s, settings), section);
            }
    }
    // Filing waits until all sweeps are done, so the figure pointers and section indices taken
    // from the document's list stay good throughout the loops.
    naFileGeneratedFigures(*doc, made, L"挿引");
    return true;
}
