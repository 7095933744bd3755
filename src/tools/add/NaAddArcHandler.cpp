/*
 * Turns mouse clicks into points of the dialog's arc state and shows the result as a preview
 * figure in the views. The dialog holds the points, mode and output choice, and its callbacks lead
 * back here to rebuild the preview or end the tool. Both preview figures exist from the start, and
 * the output setting picks the one that is shown. Destroying the handler ends the tool: the chosen
 * preview figure itself goes into the document if the state was accepted and is complete, and what
 * remains is deleted.
 */
#include "tools/add/NaAddArcHandler.h"

#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "mesh/NaPolyLine.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/ui/NaAddArcDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaAddArcHandler::NaAddArcHandler(Na3DViewManager& manager)
    : NaAddToolHandler(manager),
      m_dialog(new NaAddArcDlg(*manager.document(), &manager)),
      m_previewArc(new Na3DViewArc),
      m_previewPolyLine(new Na3DViewPolyLine) {
    m_dialog->onEnd = [this] { m_manager.endTool(); };
    m_dialog->onPreview = [this] { updatePreview(); };
    // Both figures get a geometry at once, so either can be shown before any point is set.
    m_previewArc->setGeometry(new Na3DArc);
    m_previewPolyLine->setGeometry(new NaPolyLine);
    m_previewArc->setMaterial(m_dialog->material());
    m_previewPolyLine->setMaterial(m_dialog->material());
    NaOpenGLFrame_DrawObject* shown = m_dialog->state.output == 1
                                          ? m_previewPolyLine->getDrawObject()
                                          : m_previewArc->getDrawObject();
    m_manager.addToolDrawObject(shown);
    m_manager.redrawViews(0);
}

NaAddArcHandler::~NaAddArcHandler() {
    finish();
}

// Fills only the figure of the current output; the other keeps its older geometry until the output
// changes and this runs again.
void NaAddArcHandler::buildArc() {
    CTalvixDoc& doc = *m_manager.document();
    if (m_dialog->state.output == 1) {
        auto* line = new NaPolyLine;
        for (const Na3DSegment& s : m_dialog->state.polylineSegments(doc)) line->addSegment(s, 0);
        m_previewPolyLine->setGeometry(line);
    } else {
        m_previewArc->setGeometry(new Na3DArc(m_dialog->state.arc(doc)));
    }
}

void NaAddArcHandler::updatePreview() {
    // Takes out whatever was shown before. After a switch of output that is the other figure's
    // draw object, which would otherwise stay beside the new one.
    m_manager.clearToolDrawObjects();
    m_manager.beginUpdate();
    buildArc();
    Na3DViewFigureBase* shown = m_dialog->state.output == 1
                                    ? static_cast<Na3DViewFigureBase*>(m_previewPolyLine)
                                    : m_previewArc;
    m_manager.addToolDrawObject(shown->getDrawObject());
    shown->setMaterial(m_dialog->material());
    m_manager.endUpdate();
    m_manager.redrawViews(0);
}

void NaAddArcHandler::finish() {
    // The manager must let go of the draw objects before their figures are deleted or passed to
    // the document.
    m_manager.clearToolDrawObjects();
    // Both callbacks capture this handler, which is about to go, so they are cut before the dialog
    // is retired.
    m_dialog->onEnd = nullptr;
    m_dialog->onPreview = nullptr;
    NaArcToolState& state = m_dialog->state;
    if (state.accepted && state.check().empty()) {
        // Rebuilds from the fields as they stand now, in case they changed after the last preview.
        buildArc();
        Na3DViewFigureBase* figure = nullptr;
        if (state.output == 1) {
            // A polyline without segments is not added; its figure stays a member and is deleted
            // below.
            if (m_previewPolyLine->polyline().getSegmentCount() > 0) {
                figure = m_previewPolyLine;
                // Nulling the member passes the figure on to the document. The delete at the end
                // then does nothing for it and frees only the figure that was not used.
                m_previewPolyLine = nullptr;
            }
        } else {
            figure = m_previewArc;
            m_previewArc = nullptr;
        }
        if (figure) {
            figure->setMaterial(m_dialog->material());
            naAppendAddedFigure(*m_manager.document(), figure, L"円/円弧の追加");
        }
    }
    // Must precede retiring the dialog, whose fields it stores.
    m_dialog->storeRemembered();
    retireDialog(m_dialog);
    m_manager.redrawViews(0);
    delete m_previewArc;
    delete m_previewPolyLine;
    m_rubberBand.clear();
}

void NaAddArcHandler::getPrompt(std::wstring& text) {
    text =
        m_dialog->state.mode == 0
            ? L"左クリック：円弧の通る三点を指定します。右クリック：直前の点を解除します。"
            : L"左クリック：円弧の通る中心と二点を指定します。右クリック：直前の点を解除します。";
}

void NaAddArcHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (!pickPoint(point, view, p)) return;
    NaArcToolState& state = m_dialog->state;
    // The count before the click tells which step it completes, since addArcPoint may change it.
    const int before = state.pointCount;
    const bool taken = m_dialog->addArcPoint(p);
    if (before == 1 && state.pointCount == 2) {
        // The band is built anew only if the click could not extend the present one. In mode 1 the
        // first point is the centre, so it goes in the middle and the band shows two radii;
        // otherwise the points follow in click order.
        if (!appendRubberBandPoint(point)) {
            const QPoint p0 = toWindow(view, state.input[0]);
            if (state.mode == 1)
                setRubberBand(view, {point, p0, point});
            else
                setRubberBand(view, {p0, point, point});
        }
    } else if (before == 2 && !taken) {
        m_rubberBand.clear();
    }
}

void NaAddArcHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

// Steps back one point. From two points the band again runs from the first point to the cursor;
// from one it disappears. Other counts are left alone.
void NaAddArcHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    NaArcToolState& state = m_dialog->state;
    if (state.pointCount == 1) {
        m_rubberBand.clear();
        state.pointCount = 0;
    } else if (state.pointCount == 2 && view) {
        setRubberBand(view, {toWindow(view, state.input[0]), point});
        state.pointCount = 1;
    }
}

void NaAddArcHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!view) return;
    const NaArcToolState& state = m_dialog->state;
    if (state.pointCount == 1) {
        setRubberBand(view, {toWindow(view, state.input[0]), point});
    } else if (state.pointCount == 2) {
        // The stored points are projected again on each move, so the band fits the view under the
        // cursor even if they were clicked in another one. The corner is the second point in mode
        // 0 and the centre otherwise.
        const QPoint p0 = toWindow(view, state.input[0]), p1 = toWindow(view, state.input[1]);
        if (state.mode == 0)
            setRubberBand(view, {p0, p1, point});
        else
            setRubberBand(view, {p1, p0, point});
    }
}
