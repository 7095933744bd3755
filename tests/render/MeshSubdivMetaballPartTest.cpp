// The parts of triangle meshes, subdivision surfaces and metaballs: what the conversion makes,
// tolerances, shading normals, sub-materials, texture channels and the blended metaball hit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "figures/mesh/MeshTestUtil.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/metaball/MetaballFixtures.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "platform/NaLargePages.h"
#include "render/Na3DVRTImplicitPart.h"
#include "render/Na3DVRTMaterial.h"
#include "render/NaRTPartPool.h"
#include "render/NaRTTPolyMeshPart.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"
#include "render/NaRenderSceneParts.h"

namespace {

struct Cast {
    const NaRTObject* part = nullptr;
    double t = HUGE_VAL;
    Na3DPoint sn, gn;
    NaRTMaterial m;
};

Cast nearest(const std::vector<NaRTObject*>& parts, const Na3DPoint& o, const Na3DPoint& d) {
    Cast best;
    for (const NaRTObject* p : parts) {
        Cast c;
        NaRTExtraData* x = nullptr;
        if (p->intersect(c.t, c.sn, c.gn, c.m, x, o, d) && c.t < best.t) {
            best = c;
            best.part = p;
        }
        delete x;
    }
    return best;
}

struct Owned {
    std::vector<NaRTObject*> parts;
    ~Owned() {
        for (NaRTObject* p : parts) delete p;
    }
};

std::unique_ptr<NaOpenGLTexture> texture(uint8_t r, uint8_t g, uint8_t b, double strength = 1) {
    NaBmp image(1, 1);
    image.setPixel(r, g, b, 0, 0);
    auto t = std::make_unique<NaOpenGLTexture>(image);
    t->m_strength = strength;
    return t;
}

}  // namespace

TEST(MeshPart, TrianglesNormalsSubMaterialsAndTextures) {
    using namespace mesh_test;
    Na3DViewMaterial figureMaterial(L"f"), sub(L"s");
    figureMaterial.m_diffuseColor = 0x0000FF;
    sub.m_diffuseColor = 0x00FF00;
    Na3DVRTMaterial::attachAll({&figureMaterial, &sub});
    auto mesh = meshOf(gridTris(2, 2), &figureMaterial);
    Owned o;
    buildSceneParts(o.parts, mesh.get());
    ASSERT_EQ(o.parts.size(), 8u);
    const Na3DPoint down(0, 0, -1);
    Cast c = nearest(o.parts, Na3DPoint(0.7, 0.2, 3), down);
    ASSERT_NE(c.part, nullptr);
    EXPECT_NEAR(c.t, 3, 1e-12);
    EXPECT_EQ(c.sn, c.gn);  // flat shading
    EXPECT_FLOAT_EQ(c.m.diffuseColor[0], 1.0f);
    // Within 5e-06 of a triangle's range: hit; the edge of the mesh at x = 0 by 2e-05: not.
    EXPECT_NE(nearest(o.parts, Na3DPoint(-4e-6, 0.5, 3), down).part, nullptr);
    EXPECT_EQ(nearest(o.parts, Na3DPoint(-2e-5, 0.5, 3), down).part, nullptr);

    // A sub-material governs the triangle's hit; getMaterial stays the figure's.
    Na3DViewTPolyMesh::MaterialList subs(8, nullptr);
    subs[size_t(static_cast<const NaRTTPolyMeshPart*>(c.part)->triangleIndex)] = &sub;
    mesh->setSubMaterials(subs);
    c = nearest(o.parts, Na3DPoint(0.7, 0.2, 3), down);
    EXPECT_FLOAT_EQ(c.m.diffuseColor[0], 0.0f);
    EXPECT_FLOAT_EQ(c.m.diffuseColor[1], 1.0f);
    EXPECT_EQ(c.part->getMaterial(), &figureMaterial);
    mesh->clearSubMaterials();

    // Transparency: white gives 1, black 0, a mid grey of strength 2 is limited to 1.
    struct Case {
        uint8_t grey;
        double strength, opacity;
    };
    for (const Case& k : {Case{255, 1, 1.0}, Case{0, 1, 0.0}, Case{128, 2, 1.0}}) {
        auto t = texture(k.grey, k.grey, k.grey, k.strength);
        mesh->setTexCoords(channel(t.get(), 8), 2);
        c = nearest(o.parts, Na3DPoint(0.7, 0.2, 3), down);
        ASSERT_NE(c.part, nullptr);
        EXPECT_NEAR(c.m.opacity, k.opacity, 1e-12) << int(k.grey);
        mesh->setTexCoords(nullptr, 2);
    }
    // Clipping: a dark texel cuts a hole, unless it shows the texture's transparent colour.
    auto dark = texture(0, 0, 0);
    mesh->setTexCoords(channel(dark.get(), 8), 5);
    EXPECT_EQ(nearest(o.parts, Na3DPoint(0.7, 0.2, 3), down).part, nullptr);
    dark->m_useTransparentColor = true;
    EXPECT_NE(nearest(o.parts, Na3DPoint(0.7, 0.2, 3), down).part, nullptr);
    mesh->setTexCoords(nullptr, 5);
    // A bump texture whose coordinates are degenerate (all corners alike) leaves the normal.
    auto bumpy = texture(200, 10, 90);
    auto* list = new Na3DViewTPolyMesh::TexList;
    for (int i = 0; i < 8; ++i) {
        auto* r = new NaTriangleTexCoords;
        r->texture = bumpy.get();
        list->push_back(r);
    }
    mesh->setTexCoords(list, 1);
    c = nearest(o.parts, Na3DPoint(0.7, 0.2, 3), down);
    EXPECT_NEAR(std::fabs(c.sn.z), 1, 1e-12);
    mesh->setTexCoords(nullptr, 1);

    // Smooth drawing: the draw object's corner normals (installed as the add dialogs do),
    // interpolated by the weights and brought back to unit length.
    std::vector<float> normals;
    for (int i = 0; i < 8; ++i)
        normals.insert(normals.end(), {0.6f, 0, 0.8f, -0.6f, 0, 0.8f, 0, 0, 1});
    mesh->meshDrawObject()->setNormalCache(normals);
    mesh->setSmoothDrawing(true);
    Owned so;
    buildSceneParts(so.parts, mesh.get());
    c = nearest(so.parts, Na3DPoint(0.7, 0.2, 3), down);
    ASSERT_NE(c.part, nullptr);
    EXPECT_NE(c.sn, c.gn);
    EXPECT_NEAR(c.sn.length(), 1.0, 1e-12);
    EXPECT_GT(c.sn.z, 0.8);
    Na3DVRTMaterial::detachAll({&figureMaterial, &sub});
}

TEST(SubdivisionPart, TrianglesOfTheDisplayMeshAndFaceSubMaterials) {
    Na3DViewMaterial figureMaterial(L"f"), sub(L"s");
    figureMaterial.m_diffuseColor = 0x0000FF;
    sub.m_diffuseColor = 0x00FF00;
    Na3DVRTMaterial::attachAll({&figureMaterial, &sub});
    std::unique_ptr<Na3DViewSDivSurf> f(sdivfig::figureOf(sdivfig::grid(3), 2));
    f->setMaterial(&figureMaterial);
    Owned o;
    buildSceneParts(o.parts, f.get());
    ASSERT_EQ(int(o.parts.size()), f->getTriangleCount());
    ASSERT_GT(o.parts.size(), 20u);
    // The grid of unit quads in z = 0, refined: met near its middle, smoothly shaded.
    const Na3DPoint down(0, 0, -1);
    Cast c = nearest(o.parts, Na3DPoint(1.5, 1.4, 4), down);
    ASSERT_NE(c.part, nullptr);
    EXPECT_NEAR(c.t, 4, 1e-6);
    EXPECT_NEAR(std::fabs(c.sn.z), 1, 1e-6);
    EXPECT_FLOAT_EQ(c.m.diffuseColor[0], 1.0f);
    // Every display face takes its control face's sub-material: the hit's material becomes it,
    // while the part's own material stays the figure's.
    NaSDivSurfFigure* control = f->controlMesh();
    for (int i = 0; i < control->faceCount(); ++i)
        control->setFaceSubMaterial(Na3DViewSDivSurf::subMaterialOf(&sub), i);
    f->updateSubdivision();
    Owned again;
    buildSceneParts(again.parts, f.get());
    c = nearest(again.parts, Na3DPoint(1.5, 1.4, 4), down);
    ASSERT_NE(c.part, nullptr);
    EXPECT_FLOAT_EQ(c.m.diffuseColor[1], 1.0f);
    EXPECT_EQ(c.part->getMaterial(), &figureMaterial);
    Na3DVRTMaterial::detachAll({&figureMaterial, &sub});
}

TEST(MetaballPart, CellsOfThePolygoniserAndTheBlendedMaterial) {
    using namespace metaball_test;
    CTalvixDoc doc;
    doc.m_voxelSize = 0.5f;
    auto* red = doc.GetMaterialByColor(0x0000FF, true, false);
    auto* blue = doc.GetMaterialByColor(0xFF0000, true, false);
    Na3DVRTMaterial::attachAll(doc.m_materials);
    add(doc, ball(Na3DPoint(-1.5, 0, 0), 2), red);
    add(doc, ball(Na3DPoint(1.5, 0, 0), 2), blue);
    Owned o;
    appendImplicitParts(o.parts, polygoniser(doc), &doc);
    ASSERT_GT(o.parts.size(), 50u);
    for (const NaRTObject* p : o.parts) {
        EXPECT_FALSE(p->isSolid());
        EXPECT_EQ(p->getMaterial(), NaRTObject::noMaterial());
    }
    // From the far left: the left ball's own material, the normal against the ray.
    Cast c = nearest(o.parts, Na3DPoint(-10, 0, 0), Na3DPoint(1, 0, 0));
    ASSERT_NE(c.part, nullptr);
    EXPECT_NEAR(c.gn.x, -1, 0.05);
    EXPECT_NEAR(c.m.diffuseColor[0], 1.0f, 1e-3);
    EXPECT_NEAR(c.m.diffuseColor[2], 0.0f, 1e-3);
    // On the plane between the balls both weigh alike: the diffuse colour is their mean.
    c = nearest(o.parts, Na3DPoint(0, -10, 0), Na3DPoint(0, 1, 0));
    ASSERT_NE(c.part, nullptr);
    EXPECT_NEAR(c.m.diffuseColor[0], 0.5f, 0.02);
    EXPECT_NEAR(c.m.diffuseColor[2], 0.5f, 0.02);
    // The part's box reaches 0.15 cell sizes into its neighbours.
    const auto* part = static_cast<const Na3DVRTImplicitPart*>(o.parts[0]);
    double b[6];
    part->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[0] - b[3], 0.5 * 1.3, 1e-9);
    Na3DVRTMaterial::detachAll(doc.m_materials);
}

// A fine mesh's parts share the pool's blocks: each part keeps its own triangle while its
// neighbours in the block come and go, and the blocks go back once the last part in them is
// deleted. Enough triangles to fill more than one block (80,000 parts, some 4 MB, over blocks of
// 2 MiB).
TEST(MeshPart, PartsOfAFineMeshShareBlocksAndGiveThemBack) {
    using namespace mesh_test;
    Na3DViewMaterial material(L"f");
    Na3DVRTMaterial::attachAll({&material});
    const int n = 200;
    auto mesh = meshOf(gridTris(n, n), &material);
    const size_t heldBefore = NaRTPartPool::heldBytes();
    std::vector<NaRTObject*> parts;
    buildSceneParts(parts, mesh.get());
    ASSERT_EQ(parts.size(), size_t(2 * n * n));
#if !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer build takes every part from the plain heap, where its checks can see them.)
    ASSERT_GT(NaRTPartPool::heldBytes() - heldBefore, kNaLargePage);
#endif
    // Every part answers for its own triangle: a ray through the triangle's centre hits it there.
    auto answersForItself = [](const NaRTObject* p) {
        double c[9], plane[4];
        if (!p->getTriangle(c, plane)) return false;
        const Na3DPoint centre((c[0] + c[3] + c[6]) / 3, (c[1] + c[4] + c[7]) / 3,
                               (c[2] + c[5] + c[8]) / 3);
        double t = 0;
        Na3DPoint sn, gn;
        NaRTMaterial m;
        NaRTExtraData* x = nullptr;
        const bool hit = p->intersect(t, sn, gn, m, x, centre + Na3DPoint(0, 0, 2),
                                      Na3DPoint(0, 0, -1));
        delete x;
        return hit && std::fabs(t - 2) < 1e-12;
    };
    for (const NaRTObject* p : parts) ASSERT_TRUE(answersForItself(p));
    // Delete every other part; the rest are untouched.
    for (size_t i = 0; i < parts.size(); i += 2) {
        delete parts[i];
        parts[i] = nullptr;
    }
    for (const NaRTObject* p : parts) {
        if (p) {
            ASSERT_TRUE(answersForItself(p));
        }
    }
    for (NaRTObject* p : parts) delete p;
    EXPECT_EQ(NaRTPartPool::heldBytes(), heldBefore);
    Na3DVRTMaterial::detachAll({&material});
}

// The pool's blocks over several blocks' worth of parts: a block stays while any part in it
// lives (its neighbours' deletion and new parts made meanwhile leave a live part's bytes alone),
// and every block goes back once its last part is gone, also when made again from blocks
// given back before.
TEST(PartPool, BlocksLiveAsLongAsTheirPartsAcrossManyBlocks) {
    constexpr size_t kBytes = 48;      // a small part
    constexpr size_t kCount = 150000;  // about seven megabytes: several blocks
    auto fill = [](void* p, size_t tag) {
        auto* words = static_cast<size_t*>(p);
        for (size_t k = 0; k < kBytes / sizeof(size_t); ++k) words[k] = tag * 31 + k;
    };
    auto intact = [](const void* p, size_t tag) {
        const auto* words = static_cast<const size_t*>(p);
        for (size_t k = 0; k < kBytes / sizeof(size_t); ++k)
            if (words[k] != tag * 31 + k) return false;
        return true;
    };
    const size_t heldBefore = NaRTPartPool::heldBytes();
    for (int round = 0; round < 2; ++round) {
        std::vector<void*> parts(kCount);
        for (size_t i = 0; i < kCount; ++i) {
            parts[i] = NaRTPartPool::allocate(kBytes);
            fill(parts[i], i);
        }
        // Every other part goes; then as many again are made.
        for (size_t i = 0; i < kCount; i += 2) {
            NaRTPartPool::release(parts[i]);
            parts[i] = nullptr;
        }
        std::vector<void*> more(kCount / 2);
        for (size_t i = 0; i < more.size(); ++i) {
            more[i] = NaRTPartPool::allocate(kBytes);
            fill(more[i], kCount + i);
        }
        size_t damaged = 0;
        for (size_t i = 1; i < kCount; i += 2) damaged += intact(parts[i], i) ? 0 : 1;
        for (size_t i = 0; i < more.size(); ++i) damaged += intact(more[i], kCount + i) ? 0 : 1;
        EXPECT_EQ(damaged, 0u) << "round " << round;
        // From the last part made to the first, so that the current block goes too.
        for (size_t i = more.size(); i-- > 0;) NaRTPartPool::release(more[i]);
        for (size_t i = kCount; i-- > 0;) NaRTPartPool::release(parts[i]);
        EXPECT_EQ(NaRTPartPool::heldBytes(), heldBefore) << "round " << round;
    }
}
