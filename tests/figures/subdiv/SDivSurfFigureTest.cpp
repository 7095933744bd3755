/*
 * Checks a subdivision figure's data without drawing it: triangle counts, part selection,
 * materials, textures, undo records and edits. The tests change the control mesh or a property,
 * then call updateSubdivision() where the display mesh has to follow, since triangles and display
 * faces are read from that derived mesh. Undo records come about in two ways: a test builds one
 * before it makes the change, or an editing call on the figure makes the change and returns the
 * record. The edit tests compare snapshots taken before and after, so undo and redo have to
 * reproduce whole states and not just face counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeFigureAllCommand.h"
#include "figures/subdiv/NaSDivSurfUndoRecords.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaOpenGLTexture.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"

using namespace sdivfig;

// A quad face gives 4^level display quads of two triangles. The cube at level 2 has 6 * 16 = 96
// faces and 192 triangles. Level 0 still splits a face into four, so it gives 6 * 4 * 2 = 48, the
// count that the formula gives for level 1.
TEST(SDivSurfFigure, DisplayTrianglesAndClones) {
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 2));
    EXPECT_EQ(f->getType(), 15);
    EXPECT_EQ(f->getTriangleCount(), 192);
    EXPECT_EQ(f->subdividedFaceCount(), 96);
    f->setLevel(0);
    f->updateSubdivision();
    EXPECT_EQ(f->getTriangleCount(), 48);

    // A clone has no display mesh until something needs one.
    std::unique_ptr<Na3DViewFigureBase> c(f->clone());
    auto* copy = static_cast<Na3DViewSDivSurf*>(c.get());
    // The null check has to come before getTriangleCount(), because that call builds the missing
    // mesh. The clone carries level 0 over, hence 48 again.
    EXPECT_EQ(copy->displayMesh(), nullptr);
    EXPECT_EQ(copy->getTriangleCount(), 48);
    EXPECT_NE(copy->displayMesh(), nullptr);

    // With no control mesh set, updating must leave the display mesh null, and the count must
    // answer 0 instead of failing.
    Na3DViewSDivSurf empty;
    empty.updateSubdivision();
    EXPECT_EQ(empty.displayMesh(), nullptr);
    EXPECT_EQ(empty.getTriangleCount(), 0);
}

TEST(SDivSurfFigure, PartSelectionByFace) {
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube()));
    // The bit vector stays empty until a first face is selected, and an empty vector reads as
    // nothing selected.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(f->isFaceSelected(i));
    EXPECT_FALSE(f->hasPartSelection());
    // A cube has faces 0 to 5. Index 6 is refused, and the refusal must not allocate the bits
    // either.
    EXPECT_FALSE(f->setFaceSelected(6, true));
    EXPECT_TRUE(f->partSelection().empty());
    EXPECT_TRUE(f->setFaceSelected(2, true));
    // The first successful call sizes the vector to one bit per control face, so selecting face 2
    // alone gives six entries.
    EXPECT_EQ(f->partSelection().size(), 6u);
    EXPECT_TRUE(f->hasPartSelection());
    std::vector<int> parts;
    EXPECT_TRUE(f->getSelectedParts(parts));
    EXPECT_EQ(parts, std::vector<int>{2});
    std::vector<Na3DPoint> pts;
    f->getPartPoints(2, pts);
    EXPECT_EQ(pts.size(), 4u);

    // The group lives on the stack and the figure belongs to the unique_ptr. The figure is taken
    // out again at the end so that the group does not go out of scope while still holding it.
    Na3DViewFigureGroup group(L"g", 0);
    group.addFigure(f.get(), nullptr);
    group.setSelectionLock(true);
    // A locked group makes its member refuse a valid index too, with the same false result as an
    // index out of range.
    EXPECT_FALSE(f->setFaceSelected(0, true));
    group.setSelectionLock(false);
    group.removeFigure(f.get());
}

TEST(SDivSurfFigure, MaterialsAndTextures) {
    Na3DViewMaterial a(L"a"), b(L"b"), other(L"o");
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 1));
    f->setMaterial(&a);
    NaSDivSurfFigure* c = f->controlMesh();
    c->setFaceSubMaterial(Na3DViewSDivSurf::subMaterialOf(&a), 1);
    c->setFaceSubMaterial(Na3DViewSDivSurf::subMaterialOf(&a), 3);
    c->setFaceSubMaterial(Na3DViewSDivSurf::subMaterialOf(&other), 4);
    f->updateSubdivision();
    EXPECT_TRUE(f->usesMaterial(&other));
    // Faces 1 and 3 name the material being replaced, which is also the figure's own. They fall
    // back to 0, no sub-material of their own, and do not get a reference to b. Face 4 names
    // another material and is left alone.
    f->replaceMaterial(&a, &b);
    EXPECT_EQ(f->getMaterial(), &b);
    EXPECT_EQ(c->getFaceSubMaterial(1), 0);
    EXPECT_EQ(c->getFaceSubMaterial(3), 0);
    EXPECT_EQ(c->getFaceSubMaterial(4), Na3DViewSDivSurf::subMaterialOf(&other));
    // The display faces carry the new values.
    int withOther = 0;
    // No updateSubdivision() is called after the replacement, so this also shows that
    // replaceMaterial() refreshes the display faces. At level 1 the quad face 4 gives four display
    // faces, and the former two sub-material faces add none.
    for (int i = 0; i < f->displayMesh()->displayFaceCount(); ++i)
        withOther += f->displayMesh()->displayFace(i)->subMaterial != 0;
    EXPECT_EQ(withOther, 4);
    EXPECT_FALSE(f->usesMaterial(&a));

    // Textures: channel mask and removal.
    NaOpenGLTexture wood, stone;
    // The slot index is the texture channel, and slots left null mean no texture there. Filling
    // slots 0 and 6 must give the mask 1 + 64 = 65. The two float lists hold u and v per face
    // corner, here (0,0), (1,0), (1,1), (0,1).
    NaSubdivTexArray t(7);
    t[0] = std::make_unique<Na3DSubdivSurface_TexData>(Na3DViewSDivSurf::referenceOf(&wood),
                                                       std::vector<float>{0, 1, 1, 0},
                                                       std::vector<float>{0, 0, 1, 1});
    t[6] = std::make_unique<Na3DSubdivSurface_TexData>(Na3DViewSDivSurf::referenceOf(&stone),
                                                       std::vector<float>{0, 1, 1, 0},
                                                       std::vector<float>{0, 0, 1, 1});
    c->setFaceTexData(std::move(t), 0);
    f->updateSubdivision();
    // A null texture asks for the channels in use by whatever texture; a given one narrows the
    // mask to its own channels. removeTexture() reads null in the same way and clears what is
    // left.
    EXPECT_EQ(f->getTextureChannelMask(nullptr), (1u << 0) | (1u << 6));
    EXPECT_EQ(f->getTextureChannelMask(&stone), 1u << 6);
    EXPECT_EQ(f->getDisplayedTexture(0), &wood);
    f->removeTexture(&wood);
    EXPECT_EQ(f->getTextureChannelMask(nullptr), 1u << 6);
    f->removeTexture(nullptr);
    EXPECT_EQ(f->getTextureChannelMask(nullptr), 0u);
}

// With updating after moves switched on, a bracketed change rebuilds the display mesh once, at
// its end.
TEST(SDivSurfFigure, DeferredUpdateDuringAChange) {
    CTalvixDoc doc;
    doc.m_updateFiguresAfterMove = true;
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 1));
    // Goes through displayMesh() at each call, so that it reads the current mesh even if a rebuild
    // has replaced the earlier one.
    const auto corner = [&] { return f->displayMesh()->getFaceGrids(0).x[0]; };
    const float before = corner();
    f->beginChange();
    Na3DTMatrix m;
    setTranslateMatrix(m, 1, 0, 0);
    for (int i = 0; i < 3; ++i) f->transform(m);
    // Three moves of 1 are pending here. The display mesh must still hold the old corner exactly,
    // and endChange() then brings all three in at once.
    EXPECT_EQ(corner(), before);
    f->endChange();
    EXPECT_FLOAT_EQ(corner(), before + 3.0f);
    doc.m_updateFiguresAfterMove = false;
    // With the flag off, the fourth move shows at once, inside the bracket. The value is read
    // before endChange() for that reason.
    f->beginChange();
    f->transform(m);
    EXPECT_FLOAT_EQ(corner(), before + 4.0f);
    f->endChange();
}

// Undo records restore exactly what they saved, and rebuild the display mesh.
TEST(SDivSurfFigure, UndoRecords) {
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 2));

    // Properties through the figure's composite: level 2 to 4 and back.
    {
        // The record takes the properties when it is built, so it must exist before setLevel() and
        // setDisplayMode().
        Na3DVSSCommandComposite rec(f.get());
        rec.add(new Na3DVSDivSurfCPropCommand(f.get()));
        f->setLevel(4);
        f->setDisplayMode(5);
        f->updateSubdivision();
        // A grid has 2^(level - 1) + 1 points along a side: 9 at level 4 and 3 at level 2. The
        // size after undo and redo proves that the records rebuild the mesh, as no update is
        // called in between.
        EXPECT_EQ(f->displayMesh()->gridSize(), 9);
        ASSERT_TRUE(rec.undo());
        EXPECT_EQ(f->level(), 2);
        EXPECT_EQ(f->displayMode(), 0);
        EXPECT_EQ(f->displayMesh()->gridSize(), 3);
        ASSERT_TRUE(rec.redo());
        EXPECT_EQ(f->displayMesh()->gridSize(), 9);
        // The redo left the figure at level 4; the blocks below start from level 2 again.
        f->setLevel(2);
        f->updateSubdivision();
    }
    // Creases of two edges and a cusp.
    {
        NaSDivSurfFigure* c = f->controlMesh();
        // setEdgeCreases() makes the change itself and returns a record that already holds the
        // former flags.
        std::unique_ptr<NaSDivSurfCCreaseCuspCommand> rec(f->setEdgeCreases({0, 5}, true));
        std::vector<bool> bits;
        c->getEdgeCreaseFlags(bits, {0, 5});
        EXPECT_EQ(bits, (std::vector<bool>{true, true}));
        // The crease flag sits on both halves of an edge, so two edges give four flagged
        // half-edges. A count of 2 would mean that the halves had got out of step.
        const int creased = [&] {
            int n = 0;
            for (auto* h = c->firstHalfEdge(); h; h = h->next)
                n += Na3DSubdivSurface::se(h)->crease;
            return n;
        }();
        EXPECT_EQ(creased, 4);
        ASSERT_TRUE(rec->undo());
        bits.clear();
        c->getEdgeCreaseFlags(bits, {0, 5});
        EXPECT_EQ(bits, (std::vector<bool>{false, false}));
        ASSERT_TRUE(rec->redo());
        // Here the record is filled by hand: recordVertices() saves the cusp state of vertex 3 and
        // has to run before setCusp(), or undo would restore the new state.
        NaSDivSurfCCreaseCuspCommand cusp(f.get());
        cusp.recordVertices({3});
        c->setCusp(true, 3);
        ASSERT_TRUE(cusp.undo());
        EXPECT_FALSE(c->isCusp(3));
        // An empty edge list still yields a record, and its undo succeeds, so a caller need not
        // treat that case separately.
        std::unique_ptr<NaSDivSurfCCreaseCuspCommand> none(f->setEdgeCreases({}, true));
        EXPECT_TRUE(none->undo());
    }
    // Sub-materials of faces 2 and 5 only.
    {
        NaSDivSurfFigure* c = f->controlMesh();
        // The values 10 to 15 tell the faces apart: undo must give 12 back to face 2 and 15 to
        // face 5. Face 1 is changed after the recording but is not in the list, so it keeps 99.
        for (int i = 0; i < 6; ++i) c->setFaceSubMaterial(10 + i, i);
        NaSDivSurfChangeSubMaterialsCommand rec(f.get());
        rec.setFaces({2, 5});
        c->setFaceSubMaterial(0, 2);
        c->setFaceSubMaterial(0, 5);
        c->setFaceSubMaterial(99, 1);
        ASSERT_TRUE(rec.undo());
        EXPECT_EQ(c->getFaceSubMaterial(2), 12);
        EXPECT_EQ(c->getFaceSubMaterial(5), 15);
        EXPECT_EQ(c->getFaceSubMaterial(1), 99);
    }
    // Texture data of every face, even a face with data in one channel only.
    {
        NaSDivSurfFigure* c = f->controlMesh();
        NaSubdivTexArray t(7);
        t[3] = std::make_unique<Na3DSubdivSurface_TexData>(5, std::vector<float>{0, 1, 1, 0},
                                                           std::vector<float>{0, 0, 1, 1});
        c->setFaceTexData(std::move(t), 4);
        // Built while face 4 still has its data in channel 3, before removeTexture(nullptr) clears
        // the figure. Undo must bring back bit 3, and redo must clear it again.
        NaSDivSurfChangeTextureCommand rec(f.get());
        f->removeTexture(nullptr);
        EXPECT_EQ(f->getTextureChannelMask(nullptr), 0u);
        ASSERT_TRUE(rec.undo());
        EXPECT_EQ(f->getTextureChannelMask(nullptr), 1u << 3);
        ASSERT_TRUE(rec.redo());
        EXPECT_EQ(f->getTextureChannelMask(nullptr), 0u);
    }
}

// Every entry leaves a valid control mesh and the part selection in step with its faces; its
// record restores the control mesh exactly.
TEST(SDivSurfFigure, EditEntries) {
    // deleteEdge between selected face 3 and unselected face 5 of a 10-face mesh (a 2 x 5 grid).
    Cage g;
    // Points are numbered row by row, six to a row, and faces five to a row. Face 3 has the
    // corners 3, 4, 10, 9 and face 8 has 9, 10, 16, 15, so they meet in the edge 9-10.
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 5; ++i) g.points.emplace_back(i, j, 0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 5; ++i) {
            const int a = j * 6 + i;
            g.faces.push_back({a, a + 1, a + 7, a + 6});
        }
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(g, 1));
    f->setFaceSelected(3, true);
    const Snapshot before = snapshot(f.get());
    // The edge between faces 3 (cells 3) and 5 (cell 5 = second row, first column) does not
    // exist; faces 3 and 8 share the edge 9-10.
    NaSDivSurfFigure* c = f->controlMesh();
    std::vector<int> he, o, e;
    c->getEdgeVertexIDs(he, o, e);
    int edge = -1;
    for (size_t i = 0; i < he.size(); ++i)
        if (o[i] == 9 && e[i] == 10) edge = he[i];
    ASSERT_GE(edge, 0);
    // Starts as true so that the false expected below must have been written by deleteEdge().
    bool changed = true;
    std::unique_ptr<NaCommandBase> rec(f->deleteEdge(edge, changed));
    ASSERT_TRUE(rec);
    EXPECT_TRUE(valid(f.get()));
    EXPECT_FALSE(changed);
    EXPECT_EQ(f->getFaceCount(), 9);
    const std::vector<bool> expected = {false, false, false, false, false,
                                        false, false, false, false};
    std::vector<bool> bits = f->partSelection();
    EXPECT_EQ(bits, expected);  // face 3 went into the joined face, whose bit is clear
    ASSERT_TRUE(rec->undo());
    EXPECT_TRUE(snapshot(f.get()) == before);
    EXPECT_TRUE(f->isFaceSelected(3));
    ASSERT_TRUE(rec->redo());
    EXPECT_EQ(f->getFaceCount(), 9);

    // divideFace: neighbours are refused, opposite corners divide and the new face inherits the
    // selection bit.
    std::unique_ptr<Na3DViewSDivSurf> q(figureOf(grid(1), 1));
    // The bit is set before the division, so both halves must come out selected. The arguments of
    // divideFace() are vertex ids: 0 and 1 are neighbours on the quad, 0 and 3 are opposite
    // corners.
    q->setFaceSelected(0, true);
    EXPECT_EQ(q->divideFace(0, 1), nullptr);
    std::unique_ptr<NaCommandBase> d(q->divideFace(0, 3));
    ASSERT_TRUE(d);
    EXPECT_EQ(q->getFaceCount(), 2);
    EXPECT_EQ(q->partSelection(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(valid(q.get()));

    // separatePart with every face selected does nothing and writes no figure.
    std::unique_ptr<Na3DViewSDivSurf> s(figureOf(cube()));
    for (int i = 0; i < 6; ++i) s->setFaceSelected(i, true);
    // A marker address that is never dereferenced. Finding it unchanged shows that the refused
    // call did not write its output argument.
    Na3DViewSDivSurf* part = reinterpret_cast<Na3DViewSDivSurf*>(0x1);
    EXPECT_EQ(s->separatePart(part), nullptr);
    EXPECT_EQ(part, reinterpret_cast<Na3DViewSDivSurf*>(0x1));
    s->setPartSelection({true, false, false, false, false, false});
    std::unique_ptr<NaCommandBase> sep(s->separatePart(part));
    ASSERT_TRUE(sep);
    // The separated figure belongs to the caller, so it is taken into a unique_ptr as soon as the
    // record is known to exist.
    std::unique_ptr<Na3DViewSDivSurf> owned(part);
    EXPECT_EQ(part->getFaceCount(), 1);
    EXPECT_EQ(s->getFaceCount(), 5);
    EXPECT_TRUE(s->partSelection().empty());

    // fillHoles on a closed surface: nothing; on the separated cube: one face.
    std::unique_ptr<Na3DViewSDivSurf> closed(figureOf(cube()));
    // Both figures are selected before fillHoles(), so the different results come from the hole
    // and not from the selection.
    closed->setSelected(true);
    EXPECT_EQ(closed->fillHoles(), nullptr);
    s->setSelected(true);
    std::unique_ptr<NaCommandBase> fill(s->fillHoles());
    ASSERT_TRUE(fill);
    EXPECT_EQ(s->getFaceCount(), 6);

    // With the whole figure selected and no face bits set, all eight cube vertices count as
    // selected.
    std::vector<int> ids;
    closed->getSelectedVertexIDs(ids);
    EXPECT_EQ(ids.size(), 8u);
}

// Every entry, on a figure with some faces selected: the control mesh stays valid, and the
// entry's record brings it back exactly, and again forward.
TEST(SDivSurfFigure, EveryEntryIsValidAndUndoesExactly) {
    // Two capped tubes (for connect) with a cusp and a crease.
    Cage tubes;
    // Each box has 8 points and 6 faces, so the second starts at point 8 and face 6. Face 1 is the
    // top cap at z = 1 and face 6 the bottom cap at z = 3. These two caps face each other, which
    // makes them a pair that connectParts() can join.
    for (double z0 : {0.0, 3.0}) {
        const int b = static_cast<int>(tubes.points.size());
        for (double z : {z0, z0 + 1}) {
            tubes.points.emplace_back(-1, -1, z);
            tubes.points.emplace_back(1, -1, z);
            tubes.points.emplace_back(1, 1, z);
            tubes.points.emplace_back(-1, 1, z);
        }
        tubes.faces.push_back({b + 0, b + 3, b + 2, b + 1});
        tubes.faces.push_back({b + 4, b + 5, b + 6, b + 7});
        for (int k = 0; k < 4; ++k)
            tubes.faces.push_back({b + k, b + (k + 1) % 4, b + 4 + (k + 1) % 4, b + 4 + k});
    }
    struct Entry {
        const char* name;
        std::function<NaCommandBase*(Na3DViewSDivSurf*)> run;
        bool opensFirst = false;  // the entry needs a border: the selected faces go first
    };
    std::vector<int> v;
    std::vector<Na3DPoint> d;
    std::vector<double> fct;
    // Written by the separate entry alone. It stays null for the others, where the delete at the
    // end of the loop does nothing.
    Na3DViewSDivSurf* separated = nullptr;
    const std::vector<Entry> entries = {
        {"delete parts", [](Na3DViewSDivSurf* f) { return f->deleteSelectedParts(nullptr); }},
        {"connect", [](Na3DViewSDivSurf* f) { return f->connectParts(); }},
        {"separate", [&](Na3DViewSDivSurf* f) { return f->separatePart(separated); }},
        {"push", [&](Na3DViewSDivSurf* f) { return f->pushPart(v, d, fct, 2); }},
        {"thickness", [&](Na3DViewSDivSurf* f) { return f->giveThickness(v, d, fct, 2); }, true},
        {"divide", [](Na3DViewSDivSurf* f) { return f->divideFace(0, 2); }},
        {"fill holes",
         [](Na3DViewSDivSurf* f) {
             f->setSelected(true);
             return f->fillHoles();
         },
         true},
        {"delete edge",
         [](Na3DViewSDivSurf* f) {
             bool changed = false;
             return f->deleteEdge(3, changed);
         }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        std::unique_ptr<Na3DViewSDivSurf> f(figureOf(tubes, 1));
        // Vertex 4 is a corner of the selected face 1, so edits at that cap touch a vertex with a
        // cusp, and undo has to bring the cusp back too.
        f->controlMesh()->setCusp(true, 4);
        ASSERT_TRUE(f->controlMesh()->setEdgeCreaseFlags({true}, {9}));
        f->updateSubdivision();
        f->setFaceSelected(1, true);
        f->setFaceSelected(6, true);
        // Removes both caps and drops the record at once. The start snapshot is taken afterwards,
        // so undo is measured against the opened boxes and not the closed ones.
        if (e.opensFirst) delete f->deleteSelectedParts(nullptr);
        const Snapshot start = snapshot(f.get());
        std::unique_ptr<NaCommandBase> rec(e.run(f.get()));
        ASSERT_TRUE(rec);
        ASSERT_TRUE(valid(f.get()));
        const Snapshot after = snapshot(f.get());
        // Without this check an entry that did nothing would pass the undo comparison.
        EXPECT_FALSE(after == start);
        ASSERT_TRUE(rec->undo());
        ASSERT_TRUE(valid(f.get()));
        EXPECT_TRUE(snapshot(f.get()) == start);
        ASSERT_TRUE(rec->redo());
        EXPECT_TRUE(snapshot(f.get()) == after);
        delete separated;
        // Reset so that the next round does not delete the same figure again.
        separated = nullptr;
    }
}

// Render workers reading the triangles of a clone that no view has drawn yet: the display mesh is
// built once, by whichever thread comes first, and every thread reads the same triangles.
TEST(SDivSurfFigure, DisplayMeshBuiltOnceUnderConcurrentReaders) {
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 3));
    std::unique_ptr<Na3DViewFigureBase> c(f->clone());
    auto* copy = static_cast<Na3DViewSDivSurf*>(c.get());
    ASSERT_EQ(copy->displayMesh(), nullptr);
    std::vector<std::thread> workers;
    std::vector<double> sums(4, 0.0);
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([copy, &sums, w] {
            // This first call is where the threads meet: the clone has no display mesh yet, so
            // they may all ask for it at the same time.
            const int n = copy->getTriangleCount();
            for (int i = 0; i < n; ++i) {
                Na3DPoint p[3], nrm[3];
                const NaSubdivTexArray* tex;
                int64_t sub;
                float s0, s1, t0, t1;
                copy->getTriangle(i, p, nrm, tex, sub, s0, s1, t0, t1);
                // Each worker adds to its own slot, so no lock is needed. Taking x, y and z from
                // different corners makes the sum depend on the corner order as well.
                sums[static_cast<size_t>(w)] += p[0].x + p[1].y + p[2].z;
            }
        });
    // The sums may be read only after all the workers have ended.
    for (auto& t : workers) t.join();
    EXPECT_EQ(copy->getTriangleCount(), f->getTriangleCount());
    for (double s : sums) EXPECT_DOUBLE_EQ(s, sums[0]);
}
