/*
 * Converts between triangle meshes and subdivision surfaces in both directions, and checks the
 * smoothing and rounding of meshes. The conversion commands work on the document's selected
 * figures and replace them in its list, so a test adds a figure, selects it, runs the command and
 * looks at the list again. Options come from a callback that fills them in and returns true, and
 * the last test goes through the real menus and dialogs instead. Smoothing returns displacements
 * and leaves the mesh alone, while rounding changes the mesh and returns a record for undo.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/subdiv/NaSDivSurfCommands.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"
#include "view/Na3DView.h"

using namespace sdivfig;

namespace {

// A mesh figure over triangles (each a corner triple of the points).
Na3DViewTPolyMesh* meshOf(const std::vector<Na3DPoint>& p,
                          const std::vector<std::array<int, 3>>& t) {
    // Triangles go in by position, and equal positions become one point: the octahedron's 24
    // corners end up as 6 points, which lets it count as closed. The solid is locked after the
    // last triangle and then handed to the figure.
    auto* solid = new NaTPolyMesh();
    for (const auto& c : t) solid->addTriangle(Na3DTriangle(p[c[0]], p[c[1]], p[c[2]]), 0);
    solid->lock();
    auto* m = new Na3DViewTPolyMesh();
    m->setGeometry(solid);
    return m;
}

// Two coplanar triangles forming the unit square (its diagonal 0-2 shared).
Na3DViewTPolyMesh* square() {
    return meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
}

// A closed octahedron of eight triangles.
Na3DViewTPolyMesh* octahedron() {
    const std::vector<Na3DPoint> p = {{1, 0, 0},  {0, 1, 0}, {-1, 0, 0},
                                      {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Corners run counterclockwise seen from outside, so two neighbouring triangles run along
    // their common edge in opposite directions, such as 0-1 in the first and 1-0 in the fifth.
    return meshOf(p, {{{0, 1, 4}},
                      {{1, 2, 4}},
                      {{2, 3, 4}},
                      {{3, 0, 4}},
                      {{1, 0, 5}},
                      {{2, 1, 5}},
                      {{3, 2, 5}},
                      {{0, 3, 5}}});
}

class MeshConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook collects the message texts and answers OK, so no box waits for a user. It
        // captures this fixture, so TearDown() has to put the old hook back before the fixture is
        // gone.
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            messages.append(r.text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { naSetMessageBoxHook(old); }
    template <class F>
    F* add(F* f) {
        // The commands look at selected figures, so a figure is selected as it is added. The
        // pointer may no longer be in the list after a conversion.
        doc.m_figures.push_back(f);
        f->setSelected(true);
        return f;
    }
    CTalvixDoc doc;
    QStringList messages;
    NaMessageBoxHook old;
};

}  // namespace

TEST_F(MeshConversionTest, SurfacesFromMeshes) {
    Na3DViewMaterial red(L"red");
    add(square())->setMaterial(&red);
    // With merging on and an angle of 10, the two coplanar triangles lose their diagonal and
    // become one face with four corners. With merging off, below, they stay two faces.
    NaSDivSurfCommands::fromMesh(doc, [](int& merge, float& angle) {
        merge = 1;
        angle = 10;
        return true;
    });
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* s = dynamic_cast<Na3DViewSDivSurf*>(doc.m_figures[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFaceCount(), 1);
    EXPECT_EQ(s->controlMesh()->faceAt(0)->cornerCount, 4);
    EXPECT_EQ(s->getMaterial(), &red);
    EXPECT_TRUE(s->isSelected());
    EXPECT_EQ(s->level(), 2);
    EXPECT_TRUE(valid(s));
    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_figures[0]->getType(), kFigTriangleMesh);

    // Selected again so that the second conversion has a figure to work on after the undo.
    doc.m_figures[0]->setSelected(true);
    NaSDivSurfCommands::fromMesh(doc, [](int& merge, float&) {
        merge = 0;
        return true;
    });
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(static_cast<Na3DViewSDivSurf*>(doc.m_figures[0])->getFaceCount(), 2);
}

TEST_F(MeshConversionTest, BoneBoundMeshesAreSkipped) {
    Na3DViewFigureGroup bone(L"b", 2);
    bone.m_boneJoint = true;
    Na3DViewTPolyMesh* bound = add(square());
    bone.addFigure(bound, nullptr);
    // The bound mesh is the only one selected, so nothing can be converted and the message
    // appears.
    NaSDivSurfCommands::fromMesh(doc);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(
        messages[0],
        QStringLiteral("この操作は、ボーンに属していない三角形メッシュに対して実行できます。"));
    // With a free mesh beside it, the command converts that one and passes over the bound mesh,
    // which keeps its place in the list.
    add(octahedron());
    NaSDivSurfCommands::fromMesh(doc);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_figures[0], bound);
    EXPECT_EQ(doc.m_figures[1]->getType(), kFigSubdivisionSurface);
    // The group goes out of scope before the fixture's document does, so the mesh is taken out of
    // it first.
    bone.removeFigure(bound);
}

TEST_F(MeshConversionTest, MeshesFromSurfaces) {
    add(figureOf(cube(), 2));
    NaSDivSurfCommands::toMesh(doc, [](int& source) {
        // Source 0 takes the display mesh: 6 faces * 16 quads * 2 triangles = 192 at level 2. The
        // result must be closed, so points along the borders of neighbouring faces have to
        // coincide.
        source = 0;
        return true;
    });
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* m = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getTriangleCount(), 192);
    EXPECT_TRUE(m->isSmoothDrawing());
    EXPECT_TRUE(m->getSolid()->isClosed());
    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 1u);
    ASSERT_EQ(doc.m_figures[0]->getType(), kFigSubdivisionSurface);

    // From the control lattice: two fan triangles per quad; a pentagon gives three, all with the
    // face's sub-material.
    Na3DViewMaterial blue(L"blue");
    Cage penta{{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}}};
    Na3DViewSDivSurf* p = add(figureOf(penta, 1));
    p->controlMesh()->setFaceSubMaterial(Na3DViewSDivSurf::subMaterialOf(&blue), 0);
    // Selects the cube that the undo brought back, so one call converts both figures. Source 1
    // gives n - 2 triangles for a face with n corners: 6 * 2 = 12 for the cube and 3 for the
    // pentagon.
    doc.m_figures[0]->setSelected(true);
    NaSDivSurfCommands::toMesh(doc, [](int& source) {
        source = 1;
        return true;
    });
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* cubeMesh = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
    auto* pentaMesh = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[1]);
    ASSERT_TRUE(cubeMesh && pentaMesh);
    EXPECT_EQ(cubeMesh->getTriangleCount(), 12);
    EXPECT_FALSE(cubeMesh->isSmoothDrawing());
    ASSERT_EQ(pentaMesh->getTriangleCount(), 3);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(pentaMesh->getSubMaterial(t), &blue);
}

// Texture coordinates survive both ways: a square's coordinates come back on the triangles of
// its surface at their interpolated places.
TEST_F(MeshConversionTest, TexturesTravelThroughTheConversions) {
    // An invented address that serves as an identity. Both conversions have to carry the pointer
    // along without reading through it.
    NaOpenGLTexture* wood = reinterpret_cast<NaOpenGLTexture*>(0x10);
    Na3DViewTPolyMesh* m = add(square());
    for (int t = 0; t < 2; ++t) {
        auto* r = new NaTriangleTexCoords;
        Na3DTriangle tri;
        m->getSolid()->getTriangle(tri, t);
        const Na3DPoint c[3] = {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            // Using x and y as u and v makes both triangles agree at the corners of their common
            // diagonal, so the coordinates fit together across it.
            r->u[k] = static_cast<float>(c[k].x);
            r->v[k] = static_cast<float>(c[k].y);
        }
        r->texture = wood;
        m->setTriangleTexCoords(r, t, 3);
    }
    NaSDivSurfCommands::fromMesh(doc);
    auto* s = dynamic_cast<Na3DViewSDivSurf*>(doc.m_figures[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTextureChannelMask(nullptr), 1u << 3);
    s->setSelected(true);
    NaSDivSurfCommands::toMesh(doc, [](int& source) {
        source = 0;
        return true;
    });
    auto* back = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
    ASSERT_NE(back, nullptr);
    // Keeps the loop from passing on an empty mesh.
    ASSERT_GT(back->getTriangleCount(), 0);
    for (int t = 0; t < back->getTriangleCount(); ++t) {
        const NaTriangleTexCoords* r = back->getTexCoords(t, 3);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->texture, wood);
        EXPECT_EQ(back->getTexCoords(t, 0), nullptr);
        for (int k = 0; k < 3; ++k) {
            // Values interpolated between corners at 0 and 1 cannot leave that range; the small
            // margin allows for float rounding.
            EXPECT_GE(r->u[k], -1e-6f);
            EXPECT_LE(r->u[k], 1.0f + 1e-6f);
        }
    }
}

// Smoothing passes move only the chosen vertices and leave the figure as it was.
TEST(MeshSmoothing, ReduceUnevenness) {
    std::unique_ptr<Na3DViewTPolyMesh> m(octahedron());
    std::vector<Na3DPoint> d;
    const double angle = 10;
    // Fills d with one displacement per point of the mesh, zero for a point that must stay.
    m->reduceUnevenness(d, 3, false, &angle);
    ASSERT_EQ(d.size(), 6u);
    for (const auto& v : d) EXPECT_TRUE(v == Na3DPoint());  // neither selected nor part-selected
    m->setSelected(true);
    // Zero passes give zero displacements even with the whole figure selected.
    m->reduceUnevenness(d, 0, false, &angle);
    for (const auto& v : d) EXPECT_TRUE(v == Na3DPoint());
    m->reduceUnevenness(d, 2, true, &angle);
    for (const auto& v : d) EXPECT_GT(v.length(), 1e-3);  // a closed octahedron shrinks
    EXPECT_TRUE(m->isSelected());
    // A part selection limits the moves to the vertices of the selected triangles.
    m->selectPart(0, true);
    m->reduceUnevenness(d, 1, false, &angle);
    std::vector<int> i0, i1, i2;
    m->getSolid()->GetTriangleIndices(i0, i1, i2);
    for (int i = 0; i < 6; ++i) {
        const bool ofTriangle0 = i == i0[0] || i == i1[0] || i == i2[0];
        // Compares in both directions: the three corners of triangle 0 must move, and the other
        // three points must have a displacement of exactly zero.
        EXPECT_EQ(d[static_cast<size_t>(i)].length() > 0, ofTriangle0) << i;
    }
    EXPECT_TRUE(m->isSelected());
    EXPECT_EQ(m->getSolid()->getPointCount(), 6);
}

TEST(MeshSmoothing, RoundWithSubdivision) {
    const double angle = 10;
    struct Case {
        // 0 is Catmull-Clark, 1 is Doo-Sabin and 2 is Loop.
        int kind;
        unsigned passes;
        // Expected count after the passes. Catmull-Clark makes three quads of a triangle, 8 * 3 =
        // 24, and Loop makes four triangles of one, 8 * 4 = 32. The case with zero passes keeps
        // the 8 and must still return a record.
        int triangles;
    };
    // Catmull-Clark of the octahedron: 24 quads, 48 triangles; Doo-Sabin: 8 + 12 + 6 faces
    // (triangles, quads, quads) = 8 + 24 + 12 triangles; Loop: 32 triangles.
    for (const Case& k : {Case{0, 1, 48}, Case{1, 1, 44}, Case{2, 1, 32}, Case{0, 0, 8}}) {
        SCOPED_TRACE(k.kind);
        std::unique_ptr<Na3DViewTPolyMesh> m(octahedron());
        // Gives the record a part selection to restore: rounding clears the bits, since they refer
        // to the old triangles, and undo brings back all eight.
        m->selectPart(2, true);
        std::unique_ptr<Na3DVTPMCommandComposite> rec(
            m->roundWithSubdivision(k.kind, k.passes, true, &angle));
        ASSERT_TRUE(rec);
        EXPECT_EQ(m->getTriangleCount(), k.triangles);
        EXPECT_TRUE(m->getSolid()->isClosed());
        EXPECT_TRUE(m->getPartSelection().empty());
        ASSERT_TRUE(rec->undo());
        EXPECT_EQ(m->getTriangleCount(), 8);
        EXPECT_EQ(m->getPartSelection().size(), 8u);
        ASSERT_TRUE(rec->redo());
        EXPECT_EQ(m->getTriangleCount(), k.triangles);
    }
}

// From the menu: 33168 with its option dialog, 33169 with its option dialog.
TEST(MeshConversionSession, MenusAndDialogs) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewTPolyMesh* m = square();
    doc.m_figures.push_back(m);
    m->setSelected(true);
    doc.m_sceneChanged = true;
    NaAppSession::settle();
    // The handler is set before the menu click, because the dialog opens during that click and has
    // to be answered there.
    session.onNextDialog(
        [](QDialog* dlg) { NaAppSession::clickButton(dlg, QStringLiteral("OK")); });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("細分割曲面"), QStringLiteral("三角形メッシュから作成...")}));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    ASSERT_EQ(doc.m_figures[0]->getType(), kFigSubdivisionSurface);
    EXPECT_EQ(static_cast<Na3DViewSDivSurf*>(doc.m_figures[0])->getFaceCount(), 1);
    NaAppSession::settle();
    session.onNextDialog([](QDialog* dlg) {
        // One quad from the control lattice gives 2 triangles, while the display mesh at level 2
        // would give 16 * 2 = 32, so the count below shows that the choice in the dialog took
        // effect. The new surface is still selected from the first conversion.
        NaAppSession::clickButton(dlg, QStringLiteral("制御格子から作成"));
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("細分割曲面"), QStringLiteral("三角形メッシュ作成")}));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    ASSERT_EQ(doc.m_figures[0]->getType(), kFigTriangleMesh);
    EXPECT_EQ(static_cast<Na3DViewTPolyMesh*>(doc.m_figures[0])->getTriangleCount(), 2);
    NaAppSession::saveArtifact(NaAppSession::grab(session.manager()->getMainView()),
                               QStringLiteral("subdiv_session_mesh_back.png"));
}
