// The mesh property entry: the statistics text, the dialog's values and their application, and
// dialog 175 itself driven with the mouse and keyboard.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "MeshTestUtil.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/NaTPolyMeshPropertyEntry.h"
#include "figures/mesh/ui/NaTPolyMeshPropertyDlg.h"
#include "foundation/NaOpenGLTexture.h"

using namespace mesh_test;

namespace {

// Computing and formatting are separate steps. Most tests run both through this helper; the
// rounding test calls them singly so that it can change the numbers in between.
std::wstring statistics(std::initializer_list<Na3DViewTPolyMesh*> meshes) {
    return meshStatisticsText(computeMeshStatistics(meshes));
}

}  // namespace

TEST(MeshStatistics, KnownAnswers) {
    auto cube = meshOf(cubeTris());
    // The 36 triangle corners are counted as 8 shared vertices. The unit cube gives area 6, volume
    // 1 and the centroid at its middle.
    EXPECT_EQ(statistics({cube.get()}),
              L"頂点数:8\r\n三角形数：12\r\n面積(表側のみ）：6\r\n体積：1\r\n"
              L"重心：（0.5 , 0.5 , 0.5）\r\n");
    auto open = meshOf(gridTris(2, 1));
    // A flat grid of two unit squares has 3 * 2 = 6 vertices and area 2. Its border edges leave it
    // open, so text stands in place of the volume and the centroid.
    EXPECT_EQ(statistics({open.get()}),
              L"頂点数:6\r\n三角形数：4\r\n面積(表側のみ）：2\r\n体積：閉じていません。\r\n"
              L"重心：閉じていません。\r\n");
    // Two meshes, one of them open, in either order.
    for (auto pair : {std::pair{cube.get(), open.get()}, std::pair{open.get(), cube.get()}}) {
        // Totals are sums, 8 + 6 vertices and 12 + 4 triangles. Trying both orders makes sure that
        // one open mesh is noticed whether it comes first or last.
        const std::wstring text = statistics({pair.first, pair.second});
        EXPECT_NE(text.find(L"2個の三角形メッシュ\r\n総頂点数:14\r\n総三角形数：16\r\n"),
                  std::wstring::npos);
        EXPECT_NE(text.find(L"総体積：閉じていない三角形メッシュがあります。\r\n重心：閉じていない"
                            L"三角形メッシュがあります。\r\n"),
                  std::wstring::npos);
    }
    // Two closed cubes: the volumes add up and the centroid is their volume-weighted one.
    auto big = meshOf(cubeTris(3, 0, 0, 2));
    // The volumes are 1 and 8, the centroids (0.5, 0.5, 0.5) and (4, 1, 1). Weighted, x is (0.5 +
    // 8 * 4) / 9 = 3.61111, and y and z are (0.5 + 8) / 9 = 0.944444.
    EXPECT_NE(statistics({cube.get(), big.get()})
                  .find(L"総体積：9\r\n重心： (3.61111 , 0.944444 , 0.944444) \r\n"),
              std::wstring::npos);
    // Closed without volume (two triangles back to back): the centroid of the area.
    const Na3DPoint a(0, 0, 0), b(3, 0, 0), c(0, 3, 0);
    // Each edge is used once in either direction, so the pair counts as closed although it
    // encloses nothing. Dividing by its volume would be 0 / 0; the area-weighted centroid is the
    // triangle's own, (0 + 3 + 0) / 3 = 1 in x and y.
    auto flat = meshOf({{a, b, c}, {a, c, b}});
    EXPECT_NE(statistics({flat.get()}).find(L"体積：0\r\n重心：（1 , 1 , 0）"), std::wstring::npos);
    // Closed without any area (no triangles): no centroid to divide out.
    Na3DViewTPolyMesh empty;
    // No edge is open in a mesh without triangles, so it passes as closed, but neither volume nor
    // area is there to divide by and a dash is printed.
    empty.setGeometry(new NaTPolyMesh);
    EXPECT_NE(statistics({&empty}).find(L"重心：—"), std::wstring::npos);
}

TEST(MeshStatistics, RoundingNoiseOfTheCentroidShowsAsZero) {
    // A cube turned about the X axis by a third of a turn and back: its centroid's Y and Z carry
    // the noise of the turned corners, far below the cube's size.
    const double a = 2 * M_PI / 3;
    const auto turn = [](const Na3DPoint& p, double angle) {
        return Na3DPoint(p.x, p.y * std::cos(angle) - p.z * std::sin(angle),
                         p.y * std::sin(angle) + p.z * std::cos(angle));
    };
    Tris tris;
    for (const Na3DTriangle& t : cubeTris(36.6132, -0.5, -4.58248))
        tris.emplace_back(turn(turn(t.getPoint0(), a), -a), turn(turn(t.getPoint1(), a), -a),
                          turn(turn(t.getPoint2(), a), -a));
    auto cube = meshOf(tris);
    const NaTPolyMeshStatistics st = computeMeshStatistics({cube.get()});
    // The size reflects how far the coordinates reach from the origin and not the cube's edge of
    // 1, because rounding errors grow with the coordinates.
    EXPECT_GT(st.size, 37);
    NaTPolyMeshStatistics noisy = st;
    // Noise of a known amount is put in by hand, so that this check does not depend on how the
    // turned corners happen to round. Against a size of about 37, both 1.8e-16 and the volume
    // 3e-14 must print as 0.
    noisy.centroid = Na3DPoint(37.1132, -1.75997e-16, -4.08248);
    noisy.volume = 3e-14;
    const std::wstring text = meshStatisticsText(noisy);
    EXPECT_NE(text.find(L"体積：0\r\n重心：（37.1132 , 0 , -4.08248）"), std::wstring::npos)
        << std::string(text.begin(), text.end());
    const std::wstring turned = meshStatisticsText(st);
    EXPECT_NE(turned.find(L"重心：（37.1132 , 0 , -4.08248）"), std::wstring::npos)
        << std::string(turned.begin(), turned.end());
    // A small figure keeps its small but real values.
    NaTPolyMeshStatistics tiny;
    tiny.meshes = 1;
    tiny.centroidKnown = true;
    // The limit for noise has to scale with the size. Here -1e-9 is a thousandth of the size, and
    // 1e-19 a tenth of the size cubed, so both are real values; a fixed limit would wipe them out.
    tiny.size = 1e-6;
    tiny.volume = 1e-19;
    tiny.centroid = Na3DPoint(2e-7, -1e-9, 0);
    EXPECT_NE(meshStatisticsText(tiny).find(L"体積：1e-19\r\n重心：（2e-07 , -1e-09 , 0）"),
              std::wstring::npos);
}

TEST(MeshStatistics, TexturesAreListedPerChannelOnce) {
    NaOpenGLTexture wood, stone;
    wood.m_name = L"wood";
    stone.m_name = L"stone";
    auto f = meshOf(gridTris(2, 1));
    // Wood is used in channel 0 and again in channel 5. Repeats are dropped within a channel only,
    // so the name appears under both headings, once each.
    f->setTexCoords(channel(&wood, 4), 0);
    f->setTexCoords(channel(&stone, 4, {0}), 5);
    (*f->getTexList(5))[1]->texture = &wood;
    // In channel 5 the first entry is null and is skipped. The text names stone before wood
    // although wood's record comes first, so the order is not that of the triangles.
    const std::wstring text = statistics({f.get()});
    EXPECT_NE(text.find(L"\r\n\r\n標準テクスチャ：\r\nwood\r\n\r\nクリッピングテクスチャ：\r\nstone"
                        L"\r\nwood\r\n"),
              std::wstring::npos)
        << std::string(text.begin(), text.end());
}

TEST(MeshProperties, MixedValuesStayAsEachMeshHasThem) {
    Na3DViewMaterial m1(L"1"), m2(L"2");
    auto a = meshOf(cubeTris(), &m1);
    auto b = meshOf(cubeTris(2), &m2);
    a->m_smoothingAngle = 30;
    b->m_smoothingAngle = 60;
    b->m_drawingMethod = 2;
    // Values that differ between the meshes are flagged, and the angle text is left empty in place
    // of a number. Both meshes are flat, so the smooth flag alone is uniform.
    NaTPolyMeshPropertyValues v = initialMeshProperties({a.get(), b.get()});
    EXPECT_TRUE(v.materialsDiffer);
    EXPECT_TRUE(v.anglesDiffer);
    EXPECT_TRUE(v.methodsDiffer);
    EXPECT_FALSE(v.smoothDiffers);
    EXPECT_TRUE(v.angleText.empty());
    // An empty angle is accepted here because the angles differ: it means that each mesh keeps its
    // own.
    EXPECT_EQ(validateMeshProperties(v), L"");
    v.smooth = 1;
    NaCommandComposite composite;
    // Just the smooth setting reaches the meshes. The three flagged values are skipped, and the
    // composite gets one child per mesh, however many values changed.
    applyMeshProperties(&composite, {a.get(), b.get()}, v, nullptr);
    EXPECT_EQ(composite.childCount(), 2u);
    EXPECT_EQ(a->getMaterial(), &m1);
    EXPECT_EQ(b->getMaterial(), &m2);
    EXPECT_EQ(a->m_smoothingAngle, 30);
    EXPECT_EQ(b->m_smoothingAngle, 60);
    EXPECT_EQ(b->m_drawingMethod, 2);
    EXPECT_TRUE(a->isSmoothDrawing() && b->isSmoothDrawing());
    // Switching to smooth filled the normal cache, 12 triangles * 9 floats = 108. Undo has to
    // empty it again as well as reset the flag.
    EXPECT_EQ(a->meshDrawObject()->getNormalCount(), 108);
    ASSERT_TRUE(composite.undo());
    EXPECT_FALSE(a->isSmoothDrawing());
    EXPECT_EQ(a->meshDrawObject()->getNormalCount(), 0);

    // The typed angle is checked by OK.
    NaTPolyMeshPropertyValues one = initialMeshProperties({a.get()});
    EXPECT_EQ(one.angleText, L"30");
    one.angleText = L"abc";
    EXPECT_EQ(validateMeshProperties(one), L"数字を入力してください。");
    one.angleText = L"181";
    EXPECT_EQ(validateMeshProperties(one), L"0 から 180 までの数値を入力してください。");
    one.angleText = L"45.5";
    EXPECT_EQ(validateMeshProperties(one), L"");
    // Validation also parses: on success it writes the typed number into smoothingAngle, so it has
    // to run before the values are applied.
    EXPECT_EQ(one.smoothingAngle, 45.5f);
}

TEST(MeshPropertyDialog, OkAppliesWhatTheUserTouchedAndCancelNothing) {
    CTalvixDoc doc;
    Na3DViewMaterial m1(L"1"), m2(L"2");
    auto a = meshOf(cubeTris(), &m1);
    auto b = meshOf(cubeTris(2), &m2);
    QStringList messages;
    // The hook answers message boxes in place of the user and keeps their texts. It captures the
    // local list, so the old hook must be put back before the test returns; a fatal assertion in
    // the test body would skip that.
    NaMessageBoxHook old = naSetMessageBoxHook([&](const NaMessageRequest& r) {
        messages.append(r.text);
        return QMessageBox::Ok;
    });

    // Cancel: nothing changes, nothing is recorded.
    NaAppSession::onNextDialog(
        [](QDialog* d) { EXPECT_TRUE(NaAppSession::clickButton(d, "ｷｬﾝｾﾙ")); });
    NaCommandComposite cancelled;
    EXPECT_FALSE(Na3DViewTPolyMesh::editProperties(&cancelled, {a.get(), b.get()}, &doc));
    EXPECT_EQ(cancelled.childCount(), 0u);

    // The check box and the angle are set; a bad angle first keeps the dialog open.
    NaAppSession::onNextDialog([&](QDialog* d) {
        auto* dlg = qobject_cast<NaTPolyMeshPropertyDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(
            dlg->statisticsEdit()->toPlainText().startsWith(QStringLiteral("2個の三角形メッシュ")));
        EXPECT_FALSE(dlg->angleEdit()->isEnabled()) << "smoothing is off";
        // The click goes near the left edge, where the box itself is drawn; the middle of a wide
        // check box can lie beyond its label and do nothing.
        QTest::mouseClick(dlg->smoothBox(), Qt::LeftButton, {},
                          QPoint(8, dlg->smoothBox()->height() / 2));
        EXPECT_TRUE(dlg->angleEdit()->isEnabled());
        // Typed and confirmed with Enter, the value never leaves the edit to be clamped.
        dlg->angleEdit()->setFocus();
        // 300 is beyond the limit of 180. Return triggers OK while the edit still has the focus,
        // so the refusal comes from OK's own check and the dialog stays open.
        dlg->angleEdit()->setText(QStringLiteral("300"));
        QTest::keyClick(dlg->angleEdit(), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "the angle was refused";
        dlg->angleEdit()->clear();
        QTest::keyClicks(dlg->angleEdit(), QStringLiteral("45"));
        dlg->methodBox()->setCurrentIndex(3);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends
        // it itself.
        emit dlg->methodBox()->activated(3);
        NaAppSession::clickButton(d, QStringLiteral("OK"));
    });
    NaCommandComposite applied;
    EXPECT_TRUE(Na3DViewTPolyMesh::editProperties(&applied, {a.get(), b.get()}, &doc));
    EXPECT_EQ(messages, QStringList{QStringLiteral("0 から 180 までの数値を入力してください。")});
    EXPECT_EQ(applied.childCount(), 2u);
    for (Na3DViewTPolyMesh* m : {a.get(), b.get()}) {
        EXPECT_TRUE(m->isSmoothDrawing());
        EXPECT_EQ(m->m_smoothingAngle, 45);
        EXPECT_EQ(m->m_drawingMethod, 3);
    }
    EXPECT_EQ(a->getMaterial(), &m1) << "the materials differed and were not touched";
    EXPECT_EQ(b->getMaterial(), &m2);
    naSetMessageBoxHook(old);
}

TEST(MeshPropertyDialog, AChosenColourStaysAsAMaterialEvenOnCancel) {
    CTalvixDoc doc;
    auto a = meshOf(cubeTris(), doc.m_materials.front());
    const size_t materials = doc.m_materials.size();
    const int history = doc.GetHistoryPosition();
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* dlg = qobject_cast<NaTPolyMeshPropertyDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        // The answer for the colour dialog is queued before the click, because the click returns
        // only once that nested dialog has closed.
        NaAppSession::onNextDialog([](QDialog* colours) {
            auto* c = qobject_cast<QColorDialog*>(colours);
            ASSERT_NE(c, nullptr);
            c->setCurrentColor(QColor(10, 200, 30));
            c->accept();
        });
        QTest::mouseClick(dlg->colourButton(), Qt::LeftButton);
        NaAppSession::clickButton(d, QStringLiteral("ｷｬﾝｾﾙ"));
    });
    NaCommandComposite composite;
    EXPECT_FALSE(Na3DViewTPolyMesh::editProperties(&composite, {a.get()}, &doc));
    ASSERT_EQ(doc.m_materials.size(), materials + 1);
    // The colour is stored with red in the lowest byte: 10 is 0x0A, 200 is 0xC8 and 30 is 0x1E,
    // giving 0x1EC80A.
    EXPECT_EQ(doc.m_materials.back()->m_diffuseColor, 0x001EC80Au);
    EXPECT_EQ(doc.GetHistoryPosition(), history + 1) << "its addition is in the history";
    // Cancel concerns the mesh alone: the new material stays in the document's list, but the mesh
    // keeps the one it had.
    EXPECT_EQ(a->getMaterial(), doc.m_materials.front());
}
