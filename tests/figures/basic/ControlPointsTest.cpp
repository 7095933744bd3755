// The control points the basic kinds share through their common base: markers in point order,
// listed moves that stop at the first index naming no point, restores that subtract what the
// move added, and transform records that move every point.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "document/NaCommandBase.h"
#include "document/NaVertexMarker.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/Na3DTMatrix.h"

namespace {

// make returns a new figure that the caller owns, so each test works on its own copy; points is
// the number of control points expected.
struct KindCase {
    const char* name;
    std::function<NaBasicFigureBase*()> make;
    size_t points;
};

// Copies the coordinates. controlPoints returns pointers into the figure, which would show the
// moved values if they were kept for a later comparison.
std::vector<Na3DPoint> positions(NaBasicFigureBase& f) {
    std::vector<Na3DPoint> out;
    for (Na3DPoint* p : f.controlPoints()) out.push_back(*p);
    return out;
}

// The table is built once and shared, but it stores only the recipes, so no test sees a figure
// changed by another. The arc counts one control point, although it is built from a centre, an
// axis and a radius vector.
const std::vector<KindCase>& kinds() {
    static const std::vector<KindCase> cases = {
        {"point", [] { return new Na3DViewPoint(Na3DPoint(0.1, 0.2, 0.3), nullptr); }, 1},
        {"segment",
         [] {
             return new Na3DViewSegment(Na3DSegment(Na3DPoint(0.1, 0, 0), Na3DPoint(1, 2.7, 3)),
                                        nullptr);
         },
         2},
        {"triangle",
         [] {
             return new Na3DViewTriangle(
                 Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1.3, 0, 0), Na3DPoint(0, 1.1, 0.7)),
                 nullptr);
         },
         3},
        {"arc",
         [] {
             return new Na3DViewArc(
                 Na3DArc(Na3DPoint(0.3, 0.4, 0), Na3DPoint(0, 0, 1), Na3DPoint(2, 0, 0), 1.0),
                 nullptr);
         },
         1},
    };
    return cases;
}

}  // namespace

TEST(BasicControlPoints, MarkersFollowThePointOrder) {
    for (const KindCase& c : kinds()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<NaBasicFigureBase> f(c.make());
        const std::vector<Na3DPoint*> points = f->controlPoints();
        ASSERT_EQ(points.size(), c.points);
        // The list holds plain pointers that the test must delete, which the loop does after
        // checking each index. The count is checked first, so a missing or extra marker is
        // reported before the indices.
        NaVertexMarkerList markers;
        f->appendVertexDrawObjects(markers, false);
        ASSERT_EQ(markers.size(), c.points);
        for (size_t k = 0; k < markers.size(); ++k) {
            EXPECT_EQ(markers[k]->getVertexIndex(), static_cast<int>(k));
            delete markers[k];
        }
    }
}

TEST(BasicControlPoints, RestoreSubtractsWhatTheMoveAdded) {
    // Offsets whose sum does not subtract back exactly: the restore must land on exactly
    // (p + o) - o in every coordinate, as the undo of a drag always has.
    const std::vector<Na3DPoint> offsets = {Na3DPoint(0.1, -0.7, 1e-9), Na3DPoint(3.3, 0.2, -0.1),
                                            Na3DPoint(-0.3, 0.3, 0.6)};
    for (const KindCase& c : kinds()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<NaBasicFigureBase> f(c.make());
        const std::vector<Na3DPoint> before = positions(*f);
        std::vector<int> indices;
        std::vector<Na3DPoint> used;
        // Takes one offset per point, so the three offsets are enough for the triangle, the kind
        // with the most points here.
        for (size_t k = 0; k < c.points; ++k) {
            indices.push_back(static_cast<int>(k));
            used.push_back(offsets[k]);
        }
        f->moveControlPoints(used, indices, false);
        // Guards the rest of the test: if the move did nothing, a restore that did nothing would
        // look almost right.
        EXPECT_FALSE(positions(*f) == before);
        f->restoreControlPoints(used, indices);
        const std::vector<Na3DPoint> after = positions(*f);
        for (size_t k = 0; k < c.points; ++k) {
            // The comparison is exact on purpose. Adding and subtracting an offset can change the
            // last bits of a double, so a restore that copied back a saved position could fail
            // here.
            EXPECT_EQ(after[k].x, (before[k].x + used[k].x) - used[k].x);
            EXPECT_EQ(after[k].y, (before[k].y + used[k].y) - used[k].y);
            EXPECT_EQ(after[k].z, (before[k].z + used[k].z) - used[k].z);
        }
    }
}

TEST(BasicControlPoints, ListedMovesStopAtAnIndexThatNamesNoPoint) {
    Na3DViewTriangle t(Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)),
                       nullptr);
    // Index 2 moves from (0, 1, 0) to (1, 2, 1). Index 3 names no point of a triangle and ends the
    // move, so index 0 stays in place although it is valid and has an offset.
    t.moveControlPoints({Na3DPoint(1, 1, 1), Na3DPoint(2, 2, 2), Na3DPoint(3, 3, 3)}, {2, 3, 0},
                        false);
    EXPECT_EQ(*t.controlPoints()[2], Na3DPoint(1, 2, 1));
    EXPECT_EQ(*t.controlPoints()[0], Na3DPoint(0, 0, 0));
    Na3DViewSegment s(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0)), nullptr);
    // The bad index comes first, so nothing moves at all, and a negative index ends the list just
    // as one that is too large does.
    s.moveControlPoints({Na3DPoint(1, 0, 0), Na3DPoint(5, 0, 0)}, {-1, 1}, false);
    EXPECT_EQ(s.segment().getPoint1(), Na3DPoint(1, 0, 0));
}

TEST(BasicControlPoints, TransformRecordMovesEveryPoint) {
    Na3DTMatrix m;
    setTranslateMatrix(m, 1, -2, 0.5);
    for (const KindCase& c : kinds()) {
        if (std::string(c.name) == "arc") continue;  // an arc keeps its own transform rule
        SCOPED_TRACE(c.name);
        std::unique_ptr<NaBasicFigureBase> f(c.make());
        const std::vector<Na3DPoint> before = positions(*f);
        // Making the command already moves the points. Deleting it only frees the record and does
        // not take the move back, so the new positions can be read afterwards.
        delete f->makeTransformCommand(m);
        const std::vector<Na3DPoint> after = positions(*f);
        for (size_t k = 0; k < c.points; ++k)
            EXPECT_EQ(after[k], before[k] + Na3DPoint(1, -2, 0.5));
    }
}
