/*
 * Applies one rigid motion, a turn about a centre followed by a shift, to a list of figures and
 * files it as a single composite command. The same motion takes two routes: figures with a part
 * selection get an offset for each selected control point, computed through a matrix, while the
 * others are rotated and translated whole. Both routes record what they did in sub-commands of the
 * composite. The surface update is deferred before the first figure changes and flushed after the
 * command is filed.
 */
#include "tools/transform/NaRigidMoveStep.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaCommandComposite.h"
#include "document/NaFigureMoveCommand.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaVertexMarker.h"
#include "foundation/Na3DTMatrix.h"

// `figures` holds positions in doc->m_figures, looked up directly, so they must be valid at the
// time of the call.
bool naApplyRigidMoveStep(CTalvixDoc* doc, const std::vector<int>& figures,
                          const std::array<double, 3>& angles, const Na3DPoint& centre,
                          const Na3DPoint& move, const std::wstring& name) {
    // A step that changes nothing would only leave an empty entry in the history.
    const bool turn = angles[0] != 0 || angles[1] != 0 || angles[2] != 0;
    // Returning before the surface update is deferred keeps the defer and flush calls paired.
    if (!doc || figures.empty() || (!turn && move.x == 0 && move.y == 0 && move.z == 0))
        return false;
    std::array<double, 3> a = angles;
    const Na3DPoint b = centre, d = move;
    doc->DeferImplicitSurfaceUpdate();
    Na3DTMatrix M, tr, r, back;
    setTranslateMatrix(tr, b.x + d.x, b.y + d.y, b.z + d.z);
    setRotateXYZMatrix(r, a[0], a[1], a[2]);
    setTranslateMatrix(back, -b.x, -b.y, -b.z);
    // Read from right to left: bring the centre to the origin, turn, then go back to the centre
    // with the move added. With centre (1,0,0), a half turn about Z and move (0,0,5), the point
    // (2,0,0) becomes (1,0,0), then (-1,0,0), then (0,0,5), so its offset is (-2,0,5).
    M = tr * r * back;
    auto* composite = new NaCommandComposite(name);
    NaMoveCPointCommand* points = nullptr;
    NaFigureMoveCommand* moves = nullptr;
    for (int index : figures) {
        Na3DViewFigureBase* f = doc->m_figures[index];
        if (f->hasPartSelection()) {
            // Each kind of sub-command is made when the first figure needs it and then shared, so
            // the composite gets at most two however many figures there are.
            if (!points) {
                points = new NaMoveCPointCommand;
                composite->add(points);
            }
            NaVertexMarkerList markers;
            f->appendVertexDrawObjectsIfSelected(markers, false);
            std::vector<Na3DPoint> offsets;
            std::vector<int> indices;
            for (NaVertexMarker* m : markers) {
                const Na3DPoint p = m->getPosition();
                // Without a turn the offset is simply the move; with one, the matrix result
                // replaces this starting value.
                Na3DPoint q = p + d;
                if (turn) M.transformPoint(q, p);
                offsets.push_back(q - p);
                indices.push_back(m->getVertexIndex());
                // The markers filled in by the figure belong to this loop, which deletes each
                // after reading its position and index.
                delete m;
            }
            if (indices.empty()) continue;
            f->moveControlPoints(offsets, indices, true);
            points->addMove(f, offsets, indices);
            continue;
        }
        if (!moves) {
            moves = new NaFigureMoveCommand(doc);
            composite->add(moves);
        }
        f->beginChange();
        if (turn) {
            f->rotate(a[0], a[1], a[2], b);
            moves->addRotation(index, &a[0], &a[1], &a[2], &b);
        }
        // Rotating about the centre first and shifting afterwards matches the order in the matrix,
        // so whole figures and selected points land consistently.
        f->translate(d);
        f->endChange();
        moves->addTranslation(index, &d.x, &d.y, &d.z);
    }
    doc->AddCommand(composite);
    doc->m_modified = true;
    doc->m_sceneChanged = true;
    doc->FlushImplicitSurfaceUpdate();
    return true;
}
