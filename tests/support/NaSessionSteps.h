#pragma once

// Setting a document up as the user's steps would: figures added as undoable steps, the name of
// the step the history stands at, and where a point shows in a view (to click it).

#include <QPoint>
#include <cmath>
#include <string>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "foundation/Na3DPoint.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

namespace NaSessionSteps {

// Appends the figure and files its addition as one undoable step, as the add commands do; the
// scene is marked changed. Returns the figure (now owned by the document).
template <class F>
F* addAsStep(CTalvixDoc& doc, F* figure) {
    doc.m_figures.push_back(figure);
    auto* add = new NaAddCommand(&doc);
    add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    doc.AddCommand(add);
    doc.m_sceneChanged = true;
    return figure;
}

// Gives a figure without a material the document's first, adds it as a step and selects it.
template <class F>
F* addSelectedStep(CTalvixDoc& doc, F* figure) {
    if (!figure->getMaterial()) figure->setMaterial(doc.m_materials.front());
    addAsStep(doc, figure)->setSelected(true);
    return figure;
}

// The name of the step the history stands at; empty before the first.
inline std::wstring currentStepName(const CTalvixDoc& doc) {
    std::wstring name;
    if (doc.m_historyIndex >= 0)
        doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(name);
    return name;
}

// The window point (rounded to the nearest pixel) where the view shows the world point.
inline QPoint onView(Na3DView* view, const Na3DPoint& p) {
    double x, y;
    view->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

}  // namespace NaSessionSteps
