// The scene-information text over a document of every common kind, and its window opened through
// 表示 > 各種情報表示... in the running application.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaLightFigure.h"
#include "figures/mesh/MeshTestUtil.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "mesh/NaPolyLine.h"
#include "viewmanager/CWorldInfoDlg.h"
#include "viewmanager/NaSceneInformation.h"

namespace {

// One figure of each common kind: a selected point, a segment, a hidden triangle, a cube mesh
// (8 points, 12 triangles), a polyline of 3 points and 2 segments, a curve of 5 control points,
// a surface of 3 by 2, a subdivision cube (8 vertices, 6 faces) and a light.
void addEveryKind(CTalvixDoc& doc) {
    // The figures share the document's first material, so the document passed in must hold at
    // least one; front() on an empty list is undefined.
    Na3DViewMaterial* m = doc.m_materials.front();
    auto* point = new Na3DViewPoint(Na3DPoint(1, 2, 3), m);
    doc.m_figures.push_back(point);
    point->setSelected(true);
    doc.m_figures.push_back(new Na3DViewSegment(Na3DSegment({0, 0, 0}, {4, 0, 0}), m));
    auto* hidden = new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), m);
    hidden->m_shown = false;
    doc.m_figures.push_back(hidden);
    doc.m_figures.push_back(mesh_test::meshOf(mesh_test::cubeTris(-1, -1, -1, 2), m).release());
    NaPolyLine chain;
    // The second segment starts where the first ends, at (1,0,0), so the chain has 3 points, not
    // 4.
    chain.addSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), 0);
    chain.addSegment(Na3DSegment({1, 0, 0}, {1, 1, 0}), 0);
    doc.m_figures.push_back(new Na3DViewPolyLine(chain, m));
    std::vector<Na3DHPoint> cp;
    for (int i = 0; i < 5; ++i) cp.emplace_back(i - 2.0, (i % 2) * 1.0, 0, 1);
    // Degree 2 over 5 control points takes 5 + 2 + 1 = 8 knots.
    doc.m_figures.push_back(
        new Na3DViewNurbsCurve(new Na3DNurbsCurve({0, 0, 0, 1, 2, 3, 3, 3}, cp, 2, false), m));
    std::vector<Na3DHPoint> net;
    // u runs fastest: x takes -2, 0, 2 for y = -1.5, then again for y = 1.5. That y of -1.5 is the
    // lowest in the document.
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) net.emplace_back(2.0 * u - 2, 3.0 * v - 1.5, 0, 1);
    // With degree 1 each way the knot counts are 3 + 1 + 1 = 5 and 2 + 1 + 1 = 4.
    doc.m_figures.push_back(new Na3DViewNurbsSurface(
        new Na3DNurbsSurface({0, 0, 1, 2, 2}, {0, 0, 1, 1}, 3, 2, net, 1, 1, false, false), m));
    doc.m_figures.push_back(sdivfig::figureOf(sdivfig::cube(), 1));
    doc.m_figures.back()->setMaterial(m);
    doc.m_figures.push_back(
        new Na3DViewLight(Na3DPoint(0, 0, 0), 0xFFFFFF, 1, NaLightFigure::kPoint));
    // The figures went straight into m_figures, so the recount comes last, once the list is
    // complete.
    doc.RecountFigureTypes();
}

// The closing lines of the text. Only the material count is read from the document; the other
// numbers hold for a document given nothing but figures and materials. The leading line break
// leaves a blank line after a text that already ends in one.
std::wstring lists(const CTalvixDoc& doc) {
    return L"\r\n 材質の数：" + std::to_wstring(doc.m_materials.size()) +
           L"\r\n テクスチャの数：0\r\n グループ/関節の数：0\r\n パーツの数：0\r\n"
           L" 視点位置の数：0\r\n 座標系の数：1";
}

}  // namespace

TEST(SceneInformation, AnEmptyDocumentGivesTheFigureCountAndTheLists) {
    CTalvixDoc doc;
    // Without figures the selection, per-kind, total and range lines are all absent.
    EXPECT_EQ(naSceneInformationText(doc), L"図形の数：0\r\n" + lists(doc));
}

TEST(SceneInformation, EveryKindIsCountedShownOrHiddenWithItsVerticesSegmentsAndFaces) {
    CTalvixDoc doc;
    addEveryKind(doc);
    // Vertices 1 + 2 + 3 + 8 + 3 + 5 + 6 + 8, segments 1 + 2, faces 1 + 12 + 6; the hidden
    // triangle counts and its box widens the range as the others do. The point's box reaches
    // NaEpsilon around it, in six significant digits.
    const std::wstring expected =
        L"図形の数：9\r\n"
        L" 選択されている図形の数：1\r\n\r\n"
        L" 点の数：1\r\n 線分の数：1\r\n 三角形の数：1\r\n ポリラインの数：1\r\n"
        L" 三角形メッシュの数：1\r\n 各種メタボールの数：0\r\n 曲線の数：1\r\n 曲面の数：1\r\n"
        L" 細分割曲面の数：1\r\n 高さマップの数：0\r\n 円弧図形の数：0\r\n "
        L"パーツ図形の数：0\r\n\r\n"
        L" 光源の数：1\r\n カメラ経路の数：0\r\n 関節の数：0\r\n\r\n"
        L"総頂点数：36\r\n総線分数：3\r\n総面数：19\r\n\r\n"
        L"座標範囲：(-2,-1.5,-1)-(4,2.00005,3.00005)\r\n" +
        lists(doc);
    // The range's low corner has y from the surface; the high corner has x = 4 from the segment's
    // end, and y and z from the point at (1,2,3) plus its margin.
    EXPECT_EQ(naSceneInformationText(doc), expected);
}

TEST(SceneInformation, ATextCountsInTheTotalOnly) {
    CTalvixDoc doc;
    addEveryKind(doc);
    const std::wstring before = naSceneInformationText(doc);
    // The total goes from 9 to 10 although no RecountFigureTypes follows this push.
    doc.m_figures.push_back(new Na3DViewTextFigure());
    const std::wstring after = naSceneInformationText(doc);
    EXPECT_EQ(after.substr(0, after.find(L"\r\n")), L"図形の数：10");
    // Every per-kind line and every total as before.
    auto block = [](const std::wstring& s) {
        // Cuts from the end of the first line, which does change, up to the range heading, so the
        // text figure's own box cannot affect the comparison.
        return s.substr(s.find(L"\r\n"), s.find(L"座標範囲") - s.find(L"\r\n"));
    };
    EXPECT_EQ(block(after), block(before));
}

TEST(SceneInformation, TheWindowOpensFromTheViewMenuAndCloses) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    addEveryKind(doc);
    // QPlainTextEdit hands its text back with single \n line ends, so the expected text is folded
    // to match.
    const QString expected = QString::fromStdWString(naSceneInformationText(doc))
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString shown, title;
    bool readOnly = false;
    // Set up before the click because the modal dialog runs inside clickMenu; the locals captured
    // by reference are filled by the time that call returns.
    NaAppSession::onNextDialog([&](QDialog* dialog) {
        title = dialog->windowTitle();
        if (auto* field = dialog->findChild<QPlainTextEdit*>()) {
            shown = field->toPlainText();
            readOnly = field->isReadOnly();
        }
        NaAppSession::saveArtifact(NaAppSession::grab(dialog),
                                   QStringLiteral("scene_information.png"));
        // Closing the dialog is what lets clickMenu return, so it comes last, after the text and
        // picture are taken.
        EXPECT_TRUE(NaAppSession::clickButton(dialog, QStringLiteral("閉じる")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("表示"), QStringLiteral("各種情報表示...")}));
    EXPECT_EQ(title, QStringLiteral("各種情報"));
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A literal count, since the expected text is computed from the same document and would agree
    // even if the figures were missing from both.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("図形の数：9\n")));
}
