/*
 * Scales a set of figures about a centre and keeps the live undo records of the current scaling.
 * Each applyScale first undoes the previous records, so factors count from the figures' unscaled
 * shape and do not pile up; commit() then hands the last records to the document as one command.
 * Scaling runs along the user axes, while the figures hold world coordinates. setFigures must come
 * first, since it builds the box, the centre and the marker lists the other methods use.
 */
#include "tools/transform/NaObjectExRdState.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "tools/transform/NaFigureExRdCommand.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/NaTolerance.h"
#include "document/NaVertexMarker.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"

// Drops the records without undoing them, so whatever scaling is on the figures stays. After
// commit() the list is empty and this has nothing to delete.
NaObjectExRdState::~NaObjectExRdState() {
    endFiguresChange();
    dropLiveRecords(false);
    for (auto* list : m_markers) {
        if (!list) continue;
        for (NaVertexMarker* m : *list) delete m;
        delete list;
    }
}

void NaObjectExRdState::setFigures(const std::vector<int>& indices) {
    m_indices = indices;
    const Na3DTMatrix& toUcs = m_document->GetCurrentUCSInverseMatrix();
    m_box = NaTransformMath::Box();
    std::vector<NaTransformMath::Box> boxes;
    for (int i : indices) {
        Na3DViewFigureBase* f = m_document->m_figures[i];
        NaTransformMath::Box b;
        if (f->canEditVertices()) {
            auto* list = new std::vector<NaVertexMarker*>;
            f->appendVertexDrawObjectsIfSelected(*list, false);
            m_markers.push_back(list);
            for (NaVertexMarker* m : *list) {
                Na3DPoint p = m->getPosition();
                m_document->PointWorldToUCS(p);
                b.add(p);
            }
        } else {
            // Keeps m_markers parallel to m_indices; a null entry means the figure is transformed
            // as a whole.
            m_markers.push_back(nullptr);
            if (NaOpenGLFrame_DrawObject* d = f->getDrawObject())
                d->getBoundingBoxUnderMatrix(&b.max[0], &b.max[1], &b.max[2], &b.min[0], &b.min[1],
                                             &b.min[2], toUcs);
        }
        boxes.push_back(b);
        for (int k = 0; k < 3 && !b.empty(); ++k) {
            m_box.max[k] = std::max(m_box.max[k], b.max[k]);
            m_box.min[k] = std::min(m_box.min[k], b.min[k]);
        }
    }
    m_figureCentre = NaTransformMath::unionBoxCentre(boxes);
    m_centre = m_figureCentre;
}

void NaObjectExRdState::beginFiguresChange() {
    if (m_changing) return;
    m_changing = true;
    // Surface updates are held back before the first beginChange and flushed after the last
    // endChange, so they wait for all the figures.
    m_document->DeferImplicitSurfaceUpdate();
    for (int i : m_indices) m_document->m_figures[i]->beginChange();
}

void NaObjectExRdState::endFiguresChange() {
    if (!m_changing) return;
    m_changing = false;
    for (int i : m_indices) m_document->m_figures[i]->endChange();
    m_document->FlushImplicitSurfaceUpdate();
}

void NaObjectExRdState::dropLiveRecords(bool undoFirst) {
    for (NaCommandBase* c : m_live) {
        if (undoFirst) c->undo();
        delete c;
    }
    m_live.clear();
}

void NaObjectExRdState::applyScale(const std::array<double, 3>& f, bool keepRepeat) {
    std::array<double, 3> g;
    for (int k = 0; k < 3; ++k) g[k] = NaTransformMath::clampScaleFactor(f[k]);
    m_shown = g;
    // Without this undo, a factor of 3 after a factor of 2 would give six times the original size
    // instead of three.
    dropLiveRecords(true);
    Na3DTMatrix t, s, tb;
    setTranslateMatrix(t, m_centre.x, m_centre.y, m_centre.z);
    setScaleMatrix(s, g[0], g[1], g[2]);
    setTranslateMatrix(tb, -m_centre.x, -m_centre.y, -m_centre.z);
    // Read right to left: into user axes, centre to origin, scale, centre back, out to world. With
    // centre 10 and factor 2, a coordinate of 12 becomes 2, then 4, then 14.
    const Na3DTMatrix M =
        m_document->GetCurrentUCSMatrix() * t * s * tb * m_document->GetCurrentUCSInverseMatrix();
    NaMoveCPointCommand* points = nullptr;
    for (size_t k = 0; k < m_indices.size(); ++k) {
        Na3DViewFigureBase* f = m_document->m_figures[m_indices[k]];
        if (!m_markers[k]) {
            if (NaCommandBase* c = f->makeTransformCommand(M)) m_live.push_back(c);
            continue;
        }
        if (m_markers[k]->empty()) continue;
        if (!points) {
            points = new NaMoveCPointCommand;
            m_live.push_back(points);
        }
        std::vector<Na3DPoint> offsets;
        std::vector<int> indices;
        for (NaVertexMarker* m : *m_markers[k]) {
            const Na3DPoint p = m->getPosition();
            Na3DPoint q;
            M.transformPoint(q, p);
            offsets.push_back(q - p);
            indices.push_back(m->getVertexIndex());
        }
        f->moveControlPoints(offsets, indices, true);
        points->addMove(f, offsets, indices);
    }
    // m_applied keeps the factors as asked for, while m_shown holds the limited ones that went
    // into the matrix.
    m_applied = f;
    if (!keepRepeat) {
        m_repeat.last = f;
        m_repeat.step = f;
    }
    m_document->m_sceneChanged = true;
}

void NaObjectExRdState::apply(const std::array<double, 3>& fields) {
    const std::array<double, 3> f = m_repeat.next(fields);
    const bool open = !m_changing;
    beginFiguresChange();
    applyScale(f, true);
    // Inside a drag the change is already open and stays so for its owner to close.
    if (open) endFiguresChange();
}

std::array<double, 3> NaObjectExRdState::dragFactors(const std::array<double, 3>& start,
                                                     const Na3DPoint& u, bool same, double n,
                                                     double worldPerPixel) const {
    std::array<double, 3> f = start;
    // A box without extent along an axis but rounding cannot be scaled along it.
    auto flat = [this](int k, double extent) {
        // The negated comparison also makes a NaN extent count as flat, so it is not used as a
        // divisor.
        return !(std::abs(extent) >
                 naRoundingAllowance(std::max(std::abs(m_box.max[k]), std::abs(m_box.min[k]))));
    };
    if (same) {
        const double w = m_box.max[0] - m_box.min[0];
        const double x = flat(0, w) ? start[0] : start[0] + n * worldPerPixel * 0.5 / w;
        return {x, x, x};
    }
    const double d[3] = {u.x, u.y, u.z};
    for (int k = 0; k < 3; ++k) {
        const double extent = m_box.max[k] - m_box.min[k];
        // The factor 2 makes a face follow the mouse when scaling about the box centre: for a
        // width of 10, a move of 5 adds 1, and the half width grows from 5 to 10.
        if (!flat(k, extent)) f[k] = start[k] + 2.0 * d[k] / extent;
    }
    return f;
}

bool NaObjectExRdState::commit() {
    endFiguresChange();
    bool unit = true;
    for (int k = 0; k < 3; ++k)
        if (std::abs(m_applied[k] - 1.0) > NaEpsilon) unit = false;
    if (unit) {
        // A scaling within tolerance of 1 still moved the points a little: take it back rather
        // than leave a change that no step records.
        dropLiveRecords(true);
        return false;
    }
    auto* composite = new NaFigureExRdCommand;
    for (NaCommandBase* c : m_live) composite->add(c);
    // The commands now belong to the composite; forgetting them here keeps the destructor from
    // deleting them.
    m_live.clear();
    m_document->AddCommand(composite);
    m_document->m_modified = true;
    return true;
}
