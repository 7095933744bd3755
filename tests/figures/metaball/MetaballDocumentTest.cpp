#include <gtest/gtest.h>

#include <cmath>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"

#include "figures/metaball/MetaballFixtures.h"
#include "app/NaMessageBox.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/metaball/NaMetaballMesh.h"
#include "mesh/NaTPolyMesh.h"

using namespace metaball_test;
using Manager = NaImplicitManager<Na3DViewImplicitColorParam>;

namespace {
// The mean x of the surface's vertices: where the surface is.
double surfaceMeanX(Manager* m) {
    int count = 0;
    NaImplicitManager_Polygon** polys = m->getAllPolygons(count);
    double sum = 0;
    int n = 0;
    for (int p = 0; p < count; ++p)
        for (int k = 0; k < polys[p]->count; ++k, ++n) sum += polys[p]->vertices[k]->x;
    delete[] polys;
    return n ? sum / n : 0;
}
}  // namespace

TEST(MetaballDocument, FirstMetaballMakesThePolygoniserAroundItself) {
    CTalvixDoc doc;
    doc.m_voxelSize = 1.5f;
    EXPECT_EQ(doc.GetImplicitPolygonCount(), 0);
    EXPECT_EQ(doc.GetImplicitSurfaceDrawObject(0), nullptr);
    EXPECT_TRUE(doc.SetImplicitVoxelSize(2.0f));  // no metaball: only stored
    EXPECT_EQ(doc.m_voxelSize, 2.0f);

    add(doc, ball(Na3DPoint(5, 0, 0), 10));
    Manager* m = polygoniser(doc);
    ASSERT_NE(m, nullptr);
    // The lattice box is the ball's box grown by 1000.2 on every side; the cells are the
    // document's size and the surface exists at once.
    const double r = 10 / h;
    EXPECT_NEAR(m->m_lattice[3], 5 - r - 1000.2, 1e-3);
    EXPECT_NEAR(m->m_lattice[0], 5 + r + 1000.2, 1e-3);
    EXPECT_DOUBLE_EQ(m->m_cellSize[0], 2.0);
    EXPECT_GT(doc.GetImplicitPolygonCount(), 100);
    EXPECT_NEAR(surfaceMeanX(m), 5, 0.3);

    // A size that is none (0, below 0, no number) is refused and changes nothing.
    const int before = doc.GetImplicitPolygonCount();
    for (float none : {0.0f, -1.0f, std::nanf("")}) EXPECT_FALSE(doc.SetImplicitVoxelSize(none));
    EXPECT_EQ(doc.m_voxelSize, 2.0f);
    EXPECT_DOUBLE_EQ(m->m_cellSize[0], 2.0);
    EXPECT_EQ(doc.GetImplicitPolygonCount(), before);
    // A finer cell makes more polygons.
    EXPECT_TRUE(doc.SetImplicitVoxelSize(1.0f));
    EXPECT_GT(doc.GetImplicitPolygonCount(), 2 * before);

    // Clearing the document takes the polygoniser with the figures.
    doc.ClearContents();
    EXPECT_EQ(polygoniser(doc), nullptr);
    EXPECT_EQ(doc.GetImplicitPolygonCount(), 0);
}

TEST(MetaballDocument, DeferredChangesUpdateTheSurfaceOnceAtTheFlush) {
    CTalvixDoc doc;
    doc.m_voxelSize = 2.0f;
    doc.m_updateFiguresAfterMove = true;
    Na3DViewMetaBall* b = add(doc, ball(Na3DPoint(0, 0, 0), 8));
    Manager* m = polygoniser(doc);

    // A move tool's step: the transform command with defer and flush.
    doc.DeferImplicitSurfaceUpdate();
    Na3DTMatrix move;
    setTranslateMatrix(move, 20, 0, 0);
    NaCommandBase* command = b->makeTransformCommand(move);
    EXPECT_NEAR(b->getCenter().x, 20, 1e-12);
    EXPECT_NEAR(surfaceMeanX(m), 0, 0.05);  // collected, not applied
    EXPECT_TRUE(m->m_changedFlag);
    doc.m_sceneChanged = false;
    doc.FlushImplicitSurfaceUpdate();
    EXPECT_TRUE(doc.m_sceneChanged);
    EXPECT_NEAR(surfaceMeanX(m), 20, 0.05);
    EXPECT_FALSE(m->m_changedFlag);

    // A flush without a defer does nothing.
    doc.m_sceneChanged = false;
    doc.FlushImplicitSurfaceUpdate();
    EXPECT_FALSE(doc.m_sceneChanged);

    // The command's undo restores the parameters from before it.
    command->undo();
    EXPECT_NEAR(b->getCenter().x, 0, 1e-12);
    EXPECT_NEAR(surfaceMeanX(m), 0, 0.05);
    command->redo();
    EXPECT_NEAR(surfaceMeanX(m), 20, 0.05);
    delete command;

    // With the setting off every change is applied at once.
    doc.m_updateFiguresAfterMove = false;
    doc.DeferImplicitSurfaceUpdate();
    b->translate(Na3DPoint(-40, 0, 0));
    EXPECT_NEAR(surfaceMeanX(m), -20, 0.05);
    doc.FlushImplicitSurfaceUpdate();
}

TEST(MetaballDocument, DragBetweenBeginAndEndChangeTouchesOnlyTheCopies) {
    CTalvixDoc doc;
    doc.m_voxelSize = 2.0f;
    doc.m_updateFiguresAfterMove = true;
    Na3DViewMetaBall* b = add(doc, ball(Na3DPoint(0, 0, 0), 8));
    Manager* m = polygoniser(doc);
    b->beginChange();
    for (int step = 0; step < 5; ++step) b->translate(Na3DPoint(2, 0, 0));
    EXPECT_NEAR(b->getCenter().x, 10, 1e-12);
    EXPECT_NEAR(b->ballFactor()->getCentrePoint().x, 0, 1e-12);
    EXPECT_FALSE(m->m_changedFlag);  // the polygoniser has seen nothing yet
    b->endChange();
    EXPECT_NEAR(b->ballFactor()->getCentrePoint().x, 10, 1e-12);
    EXPECT_NEAR(surfaceMeanX(m), 10, 0.05);

    // With the setting off, begin and end change nothing.
    doc.m_updateFiguresAfterMove = false;
    b->beginChange();
    EXPECT_FALSE(b->isChanging());
    b->translate(Na3DPoint(5, 0, 0));
    EXPECT_NEAR(b->ballFactor()->getCentrePoint().x, 15, 1e-12);
}

TEST(MetaballDocument, UndoAndRedoOfAddAndEraseRegisterTheFactor) {
    CTalvixDoc doc;
    doc.m_voxelSize = 2.0f;
    add(doc, ball(Na3DPoint(0, 0, 0), 5));
    add(doc, ball(Na3DPoint(40, 0, 0), 5));
    Manager* m = polygoniser(doc);
    EXPECT_EQ(m->factorCount(), 2);
    const int both = doc.GetImplicitPolygonCount();
    doc.OnUndo();
    EXPECT_EQ(m->factorCount(), 1);
    EXPECT_LT(doc.GetImplicitPolygonCount(), both);
    doc.OnRedo();
    EXPECT_EQ(m->factorCount(), 2);
    EXPECT_EQ(doc.GetImplicitPolygonCount(), both);
    NaCommandComposite* erase = doc.EraseFigures({0});
    EXPECT_EQ(m->factorCount(), 1);
    erase->undo();
    EXPECT_EQ(m->factorCount(), 2);
    delete erase;
}

TEST(MetaballDocument, FiguresOutsideTheDocumentLeaveThePolygoniserAlone) {
    CTalvixDoc doc;
    std::unique_ptr<Na3DViewMetaBall> loose(ball(Na3DPoint(0, 0, 0), 5));
    loose->translate(Na3DPoint(1, 2, 3));
    loose->setMaterial(doc.m_materials[0]);
    loose->turnOver();
    EXPECT_EQ(polygoniser(doc), nullptr);
    // The factor still follows every change.
    EXPECT_NEAR(loose->ballFactor()->getCentrePoint().z, 3, 1e-12);
    EXPECT_EQ(loose->factor()->m_weight, -1.0);
    loose->turnOver();
    EXPECT_EQ(loose->factor()->m_weight, 1.0);
}

TEST(MetaballDocument, GroupFusionDecidesWhatBlends) {
    CTalvixDoc doc;
    doc.m_voxelSize = 1.0f;
    // Two balls apart: only their blended fields bridge the gap between them.
    add(doc, ball(Na3DPoint(-7, 0, 0), 6));
    add(doc, ball(Na3DPoint(7, 0, 0), 6));
    Manager* m = polygoniser(doc);
    EXPECT_GT(m->evaluateAt(0, 0, 0), 0);
    auto* a = doc.GroupFigures({0}, L"a");
    auto* b = doc.GroupFigures({1}, L"b");
    a->setMetaballFusion(1);
    b->setMetaballFusion(1);
    m->polygonizeAll();
    EXPECT_LT(m->evaluateAt(0, 0, 0), 0);  // each closed subtree keeps to itself
}

TEST(MetaballDocument, SurfaceAsATriangleSolidIsClosed) {
    // Neighbouring cells meet without cracks: the surface of blended shapes, fanned into
    // triangles and locked, is one closed solid.
    CTalvixDoc doc;
    doc.m_voxelSize = 1.3f;
    add(doc, ball(Na3DPoint(0, 0, 0), 6));
    add(doc, box(Na3DPoint(7, 2, 1), 8, 6, 5, 1.5, 30));
    add(doc, torus(Na3DPoint(-9, 0, 0), 6, 2.5));
    Manager* m = polygoniser(doc);
    std::unique_ptr<NaTPolyMesh> mesh(makeMeshFromMetaballSurface(*m));
    EXPECT_GT(mesh->getTriangleCount(), m->getPolygonCount());
    EXPECT_TRUE(mesh->isClosed());
    EXPECT_EQ(mesh->checkConsistency(true), "");
}

TEST(MetaballDocument, MeshFromTheMetaballShapeIsOneRelaxedStep) {
    QStringList messages;
    const NaMessageBoxHook old = naSetMessageBoxHook([&](const NaMessageRequest& r) {
        messages.append(r.text);
        return QMessageBox::Ok;
    });
    CTalvixDoc doc;
    doc.m_voxelSize = 1.5f;
    EXPECT_FALSE(NaMetaballCommands::makeMeshFromMetaBalls(doc));
    EXPECT_EQ(messages.value(0),
              QStringLiteral("メタボールが一つもないため、三角形メッシュが作成できません。"));
    EXPECT_TRUE(doc.m_figures.empty());

    auto* b = add(doc, ball(Na3DPoint(0, 0, 0), 6));
    add(doc, ball(Na3DPoint(8, 0, 0), 5));
    doc.RecountFigureTypes();
    EXPECT_TRUE(NaMetaballCommands::canMakeMeshFromMetaBalls(doc));
    ASSERT_TRUE(NaMetaballCommands::makeMeshFromMetaBalls(doc));
    ASSERT_EQ(doc.m_figures.size(), 3u);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures.back());
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->isSelected());
    EXPECT_TRUE(mesh->isSmoothDrawing());
    EXPECT_EQ(mesh->getMaterial(), doc.m_materials[0]);
    EXPECT_TRUE(mesh->getSolid()->isClosed());
    // Relaxed onto the exact surface: the points lie on it, not on the cells' chords.
    Manager* m = polygoniser(doc);
    double worst = 0;
    for (int i = 0; i < mesh->getSolid()->getPointCount(); ++i) {
        const Na3DPoint p = *mesh->getSolid()->getPoint(i);
        worst = std::max(worst, std::fabs(m->evaluateAt(float(p.x), float(p.y), float(p.z))));
    }
    EXPECT_LT(worst, 1e-3);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"メタボール形状から三角形メッシュ作成");
    EXPECT_EQ(doc.m_figures[0], b);  // the metaballs stay
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 2u);

    // Only hidden metaballs: the command is off.
    for (auto* f : doc.m_figures) f->m_shown = false;
    doc.RecountFigureTypes();
    EXPECT_FALSE(NaMetaballCommands::canMakeMeshFromMetaBalls(doc));
    naSetMessageBoxHook(old);
}
