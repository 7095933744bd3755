/*
 * Lets the user pick curves one by one and turns the picked list into a lofted surface. m_sections
 * holds the accepted curves and m_current the one still being chosen, both as indices into the
 * document's m_figures, with -1 for no current curve. A mouse release sets m_current, nextCurve()
 * moves it into the list and previousCurve() brings the last one back. onOk() passes both to
 * createLoftSurface() and ends the tool only when a surface was made.
 */
#include "tools/generate/NaLoftHandler.h"

#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "foundation/NaChainPoint.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "tools/generate/NaGeneratedFigures.h"
#include "tools/generate/ui/NaLoftDlg.h"
#include "view/Na3DView.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// Averages the control points, so the result need not lie on the curve. The figure has to be a
// NURBS curve because the cast is unchecked; one without control points yields the default point.
Na3DPoint curveCentre(Na3DViewFigureBase* f) {
    Na3DPoint c;
    const Na3DNurbsCurve* curve = static_cast<Na3DViewNurbsCurve*>(f)->curve();
    if (!curve || curve->getControlPointCount() == 0) return c;
    for (int i = 0; i < curve->getControlPointCount(); ++i) {
        Na3DPoint p;
        curve->getControlPoint(p, static_cast<unsigned>(i));
        c += p;
    }
    return c * (1.0 / curve->getControlPointCount());
}

}  // namespace

// The indices must be valid in the document and name NURBS curves, since the ordering below uses
// them unchecked. With one or two curves the given order stays.
NaLoftHandler::NaLoftHandler(Na3DViewManager* manager, const std::vector<int>& curves)
    : m_manager(manager), m_sections(curves) {
    m_dialog = new NaLoftDlg();
    m_dialog->finish = [this] { onOk(); };
    m_dialog->next = [this] { nextCurve(); };
    m_dialog->previous = [this] { previousCurve(); };
    m_dialog->close = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
    CTalvixDoc* doc = m_manager->document();

    // Three or more curves: proposed in order along their centres; an open loft starts after
    // the widest gap between neighbours.
    if (doc && m_sections.size() >= 3) {
        std::vector<Na3DPoint> centres;
        for (int i : m_sections)
            centres.push_back(curveCentre(doc->m_figures[static_cast<size_t>(i)]));
        NaChainPoint chain;
        chain.makeChains(centres, -1.0);
        std::vector<std::vector<int>*> chains;
        std::vector<bool> loops;
        chain.getChains(chains, loops);
        // The order is replaced only if a single chain came out; otherwise the curves stay as they
        // were given.
        if (chains.size() == 1) {
            std::vector<int> order = *chains[0];
            if (!m_dialog->isClosed()) {
                const size_t n = order.size();
                double widest = -1;
                size_t start = 0;
                for (size_t i = 0; i < n; ++i) {
                    // Squared distances are enough for a comparison. The gap after the last entry
                    // wraps round to the first. Centres at x = 10, 11, 12, 0 give squared gaps of
                    // 1, 1, 144 and 100, so start becomes 3 and the rotated order is 0, 10, 11,
                    // 12.
                    const double d = (centres[static_cast<size_t>(order[(i + 1) % n])] -
                                      centres[static_cast<size_t>(order[i])])
                                         .squaredLength();
                    if (d > widest) {
                        widest = d;
                        start = (i + 1) % n;
                    }
                }
                std::rotate(order.begin(), order.begin() + static_cast<long>(start), order.end());
            }
            std::vector<int> sorted;
            // The chain holds positions in centres, which match positions in m_sections, so each
            // is mapped back to a figure index.
            for (int k : order) sorted.push_back(m_sections[static_cast<size_t>(k)]);
            m_sections = sorted;
        }
        for (std::vector<int>* c : chains) delete c;
    }
    // Taken before the first select() call changes any figure, so the destructor can restore the
    // user's own selection.
    m_savedSelection.take(doc);
    const int n = static_cast<int>(m_sections.size());
    m_dialog->setCount(n);
    m_dialog->okButton->setEnabled(m_dialog->isClosed() ? n >= 3 : n >= 2);
    m_manager->redrawViews(0);
}

NaLoftHandler::~NaLoftHandler() {
    m_rectangle.clear();
    if (m_dragging) m_manager->releaseMouseCapture();
    // The callbacks capture this handler, so they are detached before it goes away. The dialog
    // itself is deleted later, from the event loop, which lets code of its own that is still on
    // the stack return first.
    m_dialog->finish = nullptr;
    m_dialog->next = nullptr;
    m_dialog->previous = nullptr;
    m_dialog->close = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    m_savedSelection.restore(m_manager->document());
    m_manager->redrawViews(0);
}

void NaLoftHandler::getPrompt(std::wstring& text) {
    text = L"左：つながる曲線を順に指定します。左ダブルクリック：次の曲線選択に移ります。";
}

// An index outside the figure list, -1 included, is ignored.
void NaLoftHandler::select(int index, bool on) {
    CTalvixDoc* doc = m_manager->document();
    if (!doc || index < 0 || index >= static_cast<int>(doc->m_figures.size())) return;
    doc->m_figures[static_cast<size_t>(index)]->setSelected(on);
    doc->m_sceneChanged = true;
}

void NaLoftHandler::drawOverlay(Na3DView* view) {
    if (m_rectangle.view() == view) m_rectangle.clear();
}

void NaLoftHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging) return;
    m_anchor = point;
    m_dragging = true;
    m_manager->captureMouse(view);
}

void NaLoftHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging) return;
    m_rectangle.showRectangle(view, m_anchor, point);
}

// Losing the capture abandons the drag without picking anything; only a button release picks.
void NaLoftHandler::onCaptureChanged(Na3DView*) {
    if (!m_dragging) return;
    m_manager->releaseMouseCapture();
    m_dragging = false;
    m_rectangle.clear();
}

void NaLoftHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    if (!m_dragging) return;
    m_manager->releaseMouseCapture();
    m_dragging = false;
    m_rectangle.clear();
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    const int count = static_cast<int>(doc->m_figures.size());
    auto isCurve = [&](int i) {
        return i >= 0 && i < count &&
               doc->m_figures[static_cast<size_t>(i)]->getType() == kFigNurbsCurve;
    };
    const double dx = std::fabs(static_cast<double>(point.x() - m_anchor.x()));
    const double dy = std::fabs(static_cast<double>(point.y() - m_anchor.y()));
    std::vector<int> names;
    int picked = -1;
    // A drag counts as a rectangle only if it spans at least 2 pixels both ways. From (100,50) to
    // (140,80) it picks around the centre (120,65) with size 40 by 30, while (100,100) to
    // (160,101) is treated as a click at the release point.
    if (dx >= 2 && dy >= 2) {
        if (!view->pickFigures(names, static_cast<int>((m_anchor.x() + point.x()) * 0.5),
                               static_cast<int>((m_anchor.y() + point.y()) * 0.5),
                               static_cast<unsigned>(dx), static_cast<unsigned>(dy), false) ||
            names.empty())
            return;
        // A rectangle may hit figures of other kinds, so the first NURBS curve among them is
        // taken. A click looks at its first hit only.
        for (int n : names)
            if (isCurve(n)) {
                picked = n;
                break;
            }
    } else {
        if (!view->pickFigures(names, point.x(), point.y(), 5, 5, true) || names.empty() ||
            !isCurve(names[0]))
            return;
        picked = names[0];
    }
    // A new pick replaces the current curve instead of adding to the list, so the old one loses
    // its highlight.
    const bool replaced = m_current != -1 && picked != -1 && picked != m_current;
    if (replaced) select(m_current, false);
    m_current = picked;
    m_dialog->nextButton->setEnabled(true);
    const int listed = static_cast<int>(m_sections.size());
    // The new pick is not yet in the list but counts as a section: one listed curve makes two for
    // an open loft, two make three for a closed one.
    if (m_dialog->isClosed() ? listed >= 2 : listed >= 1) m_dialog->okButton->setEnabled(true);
    m_dialog->setCount(listed + 1);
    if (m_current != -1) select(m_current, true);
    m_manager->redrawViews(0);
}

// The first click of the pair has already made the curve current, so it only remains to append it.
void NaLoftHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    nextCurve();
}

// Without a current curve nothing is appended. The appended curve loses its highlight, as only the
// current one is shown selected.
void NaLoftHandler::nextCurve() {
    if (m_current == -1) return;
    m_sections.push_back(m_current);
    m_dialog->nextButton->setEnabled(false);
    m_dialog->previousButton->setEnabled(true);
    m_dialog->setCount(static_cast<int>(m_sections.size()));
    select(m_current, false);
    m_current = -1;
    m_manager->redrawViews(0);
}

// The last listed curve becomes current again, and a curve that was current is dropped. With
// sections 4 and 7 and current 9, the list becomes 4 and the current curve 7.
void NaLoftHandler::previousCurve() {
    if (m_sections.empty()) return;
    m_dialog->nextButton->setEnabled(true);
    if (m_current != -1) select(m_current, false);
    m_current = m_sections.back();
    m_sections.pop_back();
    if (m_sections.empty()) {
        m_dialog->okButton->setEnabled(false);
        m_dialog->previousButton->setEnabled(false);
    }
    m_dialog->setCount(static_cast<int>(m_sections.size()));
    select(m_current, true);
    m_manager->redrawViews(0);
}

void NaLoftHandler::onOk() {
    const bool closed = m_dialog->isClosed();
    const int total = static_cast<int>(m_sections.size()) + (m_current != -1 ? 1 : 0);
    // A closed loft needs three sections in all, the current curve included.
    if (closed && total < 3) {
        naMessage(QStringLiteral("閉じた曲面の場合は、二本以上の曲線を選択してください。"),
                  QMessageBox::Warning, m_dialog);
        return;
    }
    switch (createLoftSurface()) {
        case NaLoftResult::Made:
            // Ending the tool may destroy this handler, so no member is touched afterwards.
            m_manager->endTool();
            return;
        // The tool stays open with its list unchanged, so the user can correct the choice and try
        // again.
        case NaLoftResult::TooFewCurves:
        case NaLoftResult::Failed:
            naMessage(QStringLiteral("曲面の元となる一連の曲線を指定して下さい。"),
                      QMessageBox::Warning, m_dialog);
            return;
    }
}

NaLoftResult NaLoftHandler::createLoftSurface() {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return NaLoftResult::TooFewCurves;
    std::vector<int> chosen = m_sections;
    if (m_current != -1) chosen.push_back(m_current);
    std::vector<Na3DNurbsCurve> copies;
    Na3DViewFigureBase* first = nullptr;
    Na3DViewMaterial* material = nullptr;
    Na3DViewFigureGroup* group = nullptr;
    for (int i : chosen) {
        if (i < 0 || i >= static_cast<int>(doc->m_figures.size())) continue;
        Na3DViewFigureBase* f = doc->m_figures[static_cast<size_t>(i)];
        const Na3DNurbsCurve* curve = static_cast<Na3DViewNurbsCurve*>(f)->curve();
        if (f->getType() != kFigNurbsCurve || !curve) continue;
        if (!first) {
            first = f;
            material = f->getMaterial();
            group = f->getGroup();
        }
        // Sections that disagree on the material get the document's first one, or none if it has
        // no materials. Sections of different groups leave the surface without a group. Once
        // either fallback is taken, later sections can't undo it.
        if (f->getMaterial() != material)
            material = doc->m_materials.empty() ? nullptr : doc->m_materials[0];
        if (f->getGroup() != group) group = nullptr;
        // The builder changes the curves it is given, so it works on copies and the figures keep
        // their shape.
        copies.push_back(*curve);
    }
    auto surface = std::make_unique<Na3DNurbsSurface>();
    const NaLoftResult result = naLoftSurface(*surface, copies, m_dialog->isClosed());
    if (result != NaLoftResult::Made) return result;
    // The list takes the current curve only once the surface exists.
    m_sections = chosen;
    m_current = -1;
    // Ownership leaves the unique_ptr only here; on the failure return above the unused surface is
    // freed by it.
    Na3DViewFigureBase* figure = naMakeSurfaceFigure(surface.release(), *doc);
    figure->setMaterial(material);
    naFileGeneratedFigures(*doc, {{figure, group}}, L"ロフト");
    return result;
}
