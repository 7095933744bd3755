// Parts placed inside parts: a reference's box comes from its part's box at once, however many
// figures the part expands to (exact where the placements keep boxes axis-aligned, enclosing
// otherwise); the expansion and the depth are counted once per part and kept by the parts; a
// chain deeper than OpenGL's matrix stack draws its figures where they lie.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "../basic/BasicTestSupport.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaPartNesting.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "foundation/Na3DTriangle.h"

namespace part_nesting {

constexpr double kQuarter = 1.57079632679489661923;

Na3DViewTriangle* flatTriangle(double x, double y, double size, Na3DViewMaterial* material) {
    Na3DTriangle t;
    t.setPoint0(Na3DPoint(x, y, 0));
    t.setPoint1(Na3DPoint(x + size, y, 0.25));
    t.setPoint2(Na3DPoint(x, y + size, 0.5));
    return new Na3DViewTriangle(t, material);
}

// The nine placement parameters of reference `i` of a level.
using Placement = std::function<void(int i, double p[9])>;

// parts[0] holds `leaves` triangles; parts[k] holds `fan` references to parts[k-1], reference i
// placed by `place`. The parts own their figures; references never own parts.
struct PartTree {
    PartTree(int depth, int fan, int leaves, const Placement& place,
             Na3DViewMaterial* material = nullptr) {
        std::vector<Na3DViewFigureBase*> figures;
        for (int i = 0; i < leaves; ++i) figures.push_back(flatTriangle(i, 0.5 * i, 1, material));
        add(figures);
        for (int k = 1; k <= depth; ++k) {
            figures.clear();
            for (int i = 0; i < fan; ++i) {
                double p[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
                place(i, p);
                figures.push_back(reference(parts.back().get(), p));
            }
            add(figures);
        }
    }
    static Na3DViewBlockRef* reference(Na3DViewFigureBlock* part, const double* p) {
        auto* r = new Na3DViewBlockRef;
        r->setGeometry(new NaBlockRef(part));
        r->blockRef()->setTransformParams(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
        return r;
    }
    void add(const std::vector<Na3DViewFigureBase*>& figures) {
        parts.push_back(std::make_unique<Na3DViewFigureBlock>());
        parts.back()->setFigures(figures, false);
    }
    Na3DViewFigureBlock* top() const { return parts.back().get(); }
    std::vector<Na3DViewFigureBlock*> list() const {
        std::vector<Na3DViewFigureBlock*> out;
        for (const auto& p : parts) out.push_back(p.get());
        return out;
    }
    std::vector<std::unique_ptr<Na3DViewFigureBlock>> parts;
};

void widen(double* box, const double* b) {
    for (int k = 0; k < 3; ++k) {
        box[k] = std::max(box[k], b[k]);
        box[3 + k] = std::min(box[3 + k], b[3 + k]);
    }
}

// The box of every figure the part expands to, each through all the placements above it.
void walkedBox(Na3DViewFigureBlock* part, const Na3DTMatrix& m, double* box) {
    for (Na3DViewFigureBase* f : part->m_figures) {
        if (auto* r = dynamic_cast<Na3DViewBlockRef*>(f)) {
            walkedBox(r->getBlock(), m * r->blockRef()->getMatrix(), box);
            continue;
        }
        double b[6];
        f->getBoundingBoxUnder(b[0], b[1], b[2], b[3], b[4], b[5], m);
        widen(box, b);
    }
}

}  // namespace part_nesting

using namespace part_nesting;

TEST(BlockRefNesting, ABoxIsTheTreesOwnWhereThePlacementsKeepItAxisAlignedAndEnclosesItOtherwise) {
    const struct {
        const char* name;
        Placement place;
        bool exact;
    } placements[] = {
        {"moved", [](int i, double* p) { p[0] = 1.5 * i, p[1] = 0.25 - 0.5 * i, p[2] = 0.1 * i; },
         true},
        {"scaled and mirrored",
         [](int i, double* p) {
             p[0] = 2.0 * i;
             p[6] = 1 + 0.1 * i, p[7] = 0.5 + 0.25 * i, p[8] = i % 2 ? -1 : 0.75;
         },
         true},
        {"quarter turned",
         [](int i, double* p) {
             p[1] = 3.0 * i;
             p[3] = kQuarter * (i % 2), p[5] = kQuarter * i;
         },
         true},
        {"turned",
         [](int i, double* p) {
             p[0] = 1.0 * i;
             p[3] = 0.3 * i, p[4] = -0.2, p[5] = 0.7 + 0.1 * i;
             p[7] = 1.5;
         },
         false},
    };
    for (const auto& c : placements) {
        const PartTree tree(4, 3, 2, c.place);
        std::unique_ptr<Na3DViewBlockRef> top(PartTree::reference(
            tree.top(), std::array<double, 9>{4, -2, 1, 0.1, 0, 0, 1, 2, 1}.data()));
        if (c.exact) top->blockRef()->setTransformParams(4, -2, 1, 0, 0, kQuarter, 1, 2, 1);
        double got[6], walked[6] = {-1e300, -1e300, -1e300, 1e300, 1e300, 1e300};
        top->getBoundingBox(got[0], got[1], got[2], got[3], got[4], got[5]);
        walkedBox(tree.top(), top->blockRef()->getMatrix(), walked);
        // And under a further matrix, as views ask it.
        Na3DTMatrix view;
        setScaleMatrix(view, 2, -1, 0.5);
        double under[6], walkedUnder[6] = {-1e300, -1e300, -1e300, 1e300, 1e300, 1e300};
        top->getBoundingBoxUnder(under[0], under[1], under[2], under[3], under[4], under[5], view);
        walkedBox(tree.top(), view * top->blockRef()->getMatrix(), walkedUnder);
        for (int k = 0; k < 6; ++k) {
            ASSERT_TRUE(std::isfinite(got[k]) && std::isfinite(under[k])) << c.name;
            if (c.exact) {
                EXPECT_NEAR(got[k], walked[k], 1e-9) << c.name << " " << k;
                EXPECT_NEAR(under[k], walkedUnder[k], 1e-9) << c.name << " " << k;
            } else if (k < 3) {
                EXPECT_GE(got[k], walked[k] - 1e-9) << c.name << " " << k;
                EXPECT_GE(under[k], walkedUnder[k] - 1e-9) << c.name << " " << k;
            } else {
                EXPECT_LE(got[k], walked[k] + 1e-9) << c.name << " " << k;
                EXPECT_LE(under[k], walkedUnder[k] + 1e-9) << c.name << " " << k;
            }
        }
    }

    // Two references in each of 40 parts stand for 2^40 triangles, yet the box is there at once:
    // the leaf's box moved by the largest and the smallest offset at every level.
    const PartTree huge(40, 2, 1, [](int i, double* p) { p[0] = 3.0 * i, p[1] = -1.0 * i; });
    std::unique_ptr<Na3DViewBlockRef> top(
        PartTree::reference(huge.top(), std::array<double, 9>{0, 0, 0, 0, 0, 0, 1, 1, 1}.data()));
    double box[6];
    top->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], 1 + 40 * 3.0, 1e-9);
    EXPECT_NEAR(box[1], 1, 1e-9);
    EXPECT_NEAR(box[3], 0, 1e-9);
    EXPECT_NEAR(box[4], -40.0, 1e-9);
}

TEST(BlockRefNesting, ExpansionAndDepthAreCountedOncePerPartAndSaturate) {
    const Placement moved = [](int i, double* p) { p[0] = i; };
    const struct {
        int depth, fan, leaves;
    } trees[] = {{0, 1, 1}, {1, 5, 3}, {4, 3, 2}, {6, 10, 10}};
    for (const auto& t : trees) {
        const PartTree tree(t.depth, t.fan, t.leaves, moved);
        std::unique_ptr<Na3DViewBlockRef> top(PartTree::reference(
            tree.top(), std::array<double, 9>{0, 0, 0, 0, 0, 0, 1, 1, 1}.data()));
        // A part of level k expands to fan * (1 + its inner part's expansion): a reference
        // counts one, a triangle figure one unit of drawing.
        std::uint64_t expected = t.leaves;
        for (int k = 1; k <= t.depth; ++k) expected = t.fan * (1 + expected);
        // The parts keep it from the moment their figures are set, inner parts first.
        EXPECT_EQ(tree.top()->m_expandedWork, expected) << t.depth << " " << t.fan;
        EXPECT_EQ(tree.top()->m_nestingLevels, t.depth) << t.depth << " " << t.fan;
        const NaPartNestingSize size = naMeasurePartNesting(tree.list(), {top.get()});
        EXPECT_EQ(size.work, 1 + expected) << t.depth << " " << t.fan;
        EXPECT_EQ(size.levels, t.depth + 1) << t.depth << " " << t.fan;
        // The parts alone count as one reference to the largest, walked or as they keep it.
        EXPECT_EQ(naMeasurePartNesting(tree.list(), {}).work, 1 + expected);
        EXPECT_EQ(naPartsNesting(tree.list()).work, 1 + expected);
    }

    // Ten references in each of 30 parts, and two in each of 70: more than 64 bits can count.
    for (const auto& [depth, fan] : {std::pair{30, 10}, std::pair{70, 2}}) {
        const PartTree tree(depth, fan, 1, moved);
        EXPECT_EQ(naMeasurePartNesting(tree.list(), {}).work,
                  std::numeric_limits<std::uint64_t>::max());
        EXPECT_EQ(naPartNestingRefusal(tree.list(), {}), naTooManyNestedFiguresMessage());
    }
    // Near the bounds a tree and a chain are kept, one beyond them refused.
    const PartTree most(6, 10, 8, moved);  // 9,111,111 units for one reference
    EXPECT_EQ(naPartNestingRefusal(most.list(), {}), L"");
    const PartTree tooMany(6, 10, 9, moved);  // 10,111,111
    EXPECT_EQ(naPartNestingRefusal(tooMany.list(), {}), naTooManyNestedFiguresMessage());
    const PartTree deepest(kNaMostNestingLevels - 1, 1, 1, moved);
    EXPECT_EQ(naMeasurePartNesting(deepest.list(), {}).levels, kNaMostNestingLevels);
    EXPECT_EQ(naPartNestingRefusal(deepest.list(), {}), L"");
    const PartTree tooDeep(kNaMostNestingLevels, 1, 1, moved);
    EXPECT_EQ(naPartNestingRefusal(tooDeep.list(), {}), naPartsNestTooDeepMessage());
}

TEST(BlockRefNesting, PartsThatPlaceEachOtherAreCountedOnceAndCutWhereTheCycleCloses) {
    const double at[9] = {5, 0, 0, 0, 0, 0, 1, 1, 1};
    Na3DViewFigureBlock p, q;
    Na3DViewBlockRef* pSelf = PartTree::reference(&p, at);
    Na3DViewBlockRef* pToQ = PartTree::reference(&q, at);
    Na3DViewBlockRef* qToP = PartTree::reference(&p, at);
    p.setFigures({flatTriangle(0, 0, 1, nullptr), pSelf, pToQ}, false);
    q.setFigures({flatTriangle(0, 0, 1, nullptr), qToP}, false);
    // A reference to p: itself, p's triangle, the reference to itself (placing nothing more),
    // the reference to q with q's triangle and q's reference back to p (placing nothing more).
    const NaPartNestingSize size = naMeasurePartNesting({&p, &q}, {});
    EXPECT_EQ(size.work, 6u);
    EXPECT_EQ(size.levels, 2);

    // The boxes: a reference back to a part under way adds nothing to its part.
    naRefreshPartBoxes({&p, &q}, {});
    EXPECT_NEAR(p.m_boxMax[0], 1 + 5, 1e-9);  // its triangle and q's, placed once
    EXPECT_NEAR(q.m_boxMax[0], 1, 1e-9);      // its triangle only

    // Cut in the order of the list: p keeps q, q loses p, p loses itself.
    naUnbindPartCycles({&p, &q});
    EXPECT_EQ(pSelf->getBlock(), nullptr);
    EXPECT_EQ(pToQ->getBlock(), &q);
    EXPECT_EQ(qToP->getBlock(), nullptr);
    EXPECT_EQ(naMeasurePartNesting({&p, &q}, {}).work, 6u);
}

TEST(BlockRefNesting, BoxesFollowAChangeDeepDownOnceThePartsAreRefreshed) {
    const PartTree tree(5, 2, 1, [](int i, double* p) { p[1] = 2.0 * i; });
    std::unique_ptr<Na3DViewBlockRef> top(
        PartTree::reference(tree.top(), std::array<double, 9>{0, 0, 0, 0, 0, 0, 1, 1, 1}.data()));
    double box[6];
    top->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], 1, 1e-9);
    // The leaf part gets a wider triangle: every level above widens with it.
    Na3DViewFigureBlock* leaf = tree.parts.front().get();
    leaf->setFigures({flatTriangle(0, 0, 7, nullptr)}, true);
    naRefreshPartBoxes(tree.list(), {top.get()});
    top->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], 7, 1e-9);
    EXPECT_NEAR(box[1], 7 + 5 * 2.0, 1e-9);
    EXPECT_NEAR(tree.top()->m_boxMax[0], 7, 1e-9);
}

TEST(BlockRefNestingDraw, AChainDeeperThanTheMatrixStackDrawsEveryLevelWhereItLies) {
    BasicDoc d;
    // 60 levels: part k holds a reference to part k-1, moved by (0.5, 0), and then a triangle
    // of its own, drawn once the parts below are done; part 0 holds only its triangle.
    const int depth = 60;
    std::vector<std::unique_ptr<Na3DViewFigureBlock>> chain;
    for (int k = 0; k <= depth; ++k) {
        std::vector<Na3DViewFigureBase*> figures;
        if (k > 0) {
            const double p[9] = {0.5, 0, 0, 0, 0, 0, 1, 1, 1};
            figures.push_back(PartTree::reference(chain.back().get(), p));
        }
        figures.push_back(flatTriangle(0, 0, 0.4, d.red));
        chain.push_back(std::make_unique<Na3DViewFigureBlock>());
        chain.back()->setFigures(figures, false);
    }
    std::unique_ptr<Na3DViewBlockRef> top(PartTree::reference(
        chain.back().get(), std::array<double, 9>{-15, -3, 0, 0, 0, 0, 1, 1, 1}.data()));
    // A triangle of its own drawn after the chain.
    auto* after = d.add(flatTriangle(-15, 3, 1, d.green));

    auto f = topDownFrame(16, 400);
    ASSERT_NE(f, nullptr);
    NaBmp empty;
    ASSERT_TRUE(renderObjects(*f, {}, empty));
    const uint32_t clear = pixelAt(empty, 5, 5);
    auto shows = [&](const NaBmp& bmp, double x, double y) {
        double sx, sy;
        f->worldToScreen(sx, sy, Na3DPoint(x, y, 0));
        return !colorNear(pixelAt(bmp, static_cast<int>(sx), static_cast<int>(sy)), clear, 2);
    };
    // Drawn three times over: a matrix left behind would move what follows a little further
    // each time.
    for (int pass = 0; pass < 3; ++pass) {
        NaBmp bmp;
        ASSERT_TRUE(renderObjects(*f, {top->getDrawObject(), after->getDrawObject()}, bmp));
        // Part k's triangle lies (depth - k) steps along x from the top's base point.
        for (int k = 0; k <= depth; ++k) {
            const double x = -15 + 0.5 * (depth - k);
            EXPECT_TRUE(shows(bmp, x + 0.1, -2.9)) << pass << " part " << k;
            EXPECT_FALSE(shows(bmp, x + 0.1, -3.4)) << pass << " part " << k;
        }
        EXPECT_TRUE(shows(bmp, -14.7, 3.3)) << pass;
        EXPECT_FALSE(shows(bmp, -13.5, 3.3)) << pass;
    }
}
