// STL and 3DS exports write the faces the user sees: meshes placed by part references (nested
// ones included) where they are shown, the surfaces the DXF export writes as faces, and the 3DS
// file names what it cannot hold.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <cstring>
#include <functional>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaViewCamera.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/metaball/MetaballFixtures.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/Na3dsWriter.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/NaFigureFaces.h"
#include "fileio/exchange/NaStlFile.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaLegacyText.h"
#include "nurbs/Na3DNurbsSurface.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace export_shown_faces_test_file {

namespace {

Na3DViewBlockRef* reference(Na3DViewFigureBlock* part, const Na3DPoint& at, double scale = 1) {
    auto* r = new Na3DViewBlockRef;
    r->setGeometry(new NaBlockRef(part));
    r->blockRef()->setTransformParams(at.x, at.y, at.z, 0, 0, 0, scale, scale, scale);
    return r;
}

Na3DViewFigureBlock* addPart(CTalvixDoc& doc, const wchar_t* name,
                             const std::vector<Na3DViewFigureBase*>& figures) {
    auto* part = new Na3DViewFigureBlock;
    part->m_name = name;
    part->setFigures(figures, false);
    doc.m_parts.push_back(part);
    return part;
}

// The flat unit square as a bilinear NURBS surface at height z.
Na3DViewNurbsSurface* square(Na3DViewMaterial* m, double z) {
    const std::vector<Na3DHPoint> net = {{0, 0, z, 1}, {1, 0, z, 1}, {0, 1, z, 1}, {1, 1, z, 1}};
    return new Na3DViewNurbsSurface(
        new Na3DNurbsSurface({0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2, net, 1, 1, false, false), m);
}

int facesOf(Na3DViewFigureBase* f) {
    int n = 0;
    naForEachSurfaceFace(
        *f, [&n](const Na3DPoint&, const Na3DPoint&, const Na3DPoint&, Na3DViewMaterial*) { ++n; });
    return n;
}

// The objects of a 3DS file: name, the box of their points, their face count.
struct TdsObject {
    std::string name;
    double min[3] = {1e300, 1e300, 1e300}, max[3] = {-1e300, -1e300, -1e300};
    int faces = 0;
};

std::vector<TdsObject> objectsOf(const QByteArray& b) {
    std::vector<TdsObject> out;
    auto u16 = [&b](int at) {
        return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
    };
    std::function<void(int, int)> walk = [&](int at, int end) {
        while (at + 6 <= end) {
            const int id = u16(at);
            std::uint32_t length;
            std::memcpy(&length, b.constData() + at + 2, 4);
            const int next = at + static_cast<int>(length);
            if (id == 0x4D4D || id == 0x3D3D || id == 0x4100) walk(at + 6, next);
            if (id == 0x4000) {
                out.emplace_back();
                out.back().name = b.constData() + at + 6;
                walk(at + 6 + static_cast<int>(out.back().name.size()) + 1, next);
            }
            if (id == 0x4110) {
                const int n = u16(at + 6);
                for (int i = 0; i < 3 * n; ++i) {
                    float v;
                    std::memcpy(&v, b.constData() + at + 8 + 4 * i, 4);
                    out.back().min[i % 3] = std::min<double>(out.back().min[i % 3], v);
                    out.back().max[i % 3] = std::max<double>(out.back().max[i % 3], v);
                }
            }
            if (id == 0x4120) out.back().faces += u16(at + 6);
            at = next;
        }
    };
    walk(0, b.size());
    return out;
}

}  // namespace

// A part holding a box, a hidden box, a point and a light; a second part placing the first one
// raised by 10. The document places the first part at x 100 (grouped) and the second at y 50,
// hides a third reference, and has a NURBS square, a triangle, a subdivision cube, a metaball
// and a segment of its own.
TEST(TdsExport, FacesOfPartsAndSurfacesAreWrittenAndTheRestIsNamed) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials[0];
    Na3DViewTPolyMesh* hidden = boxMesh(m, 50);
    hidden->m_shown = false;
    Na3DViewFigureBlock* box =
        addPart(doc, L"Box",
                {boxMesh(m), hidden, new Na3DViewPoint(Na3DPoint(1, 1, 1), m),
                 new Na3DViewLight(Na3DPoint(0, 0, 9), 0xFFFFFF, 1.0, NaLightFigure::kPoint)});
    Na3DViewFigureBlock* holder = addPart(doc, L"Holder", {reference(box, {0, 0, 10})});
    Na3DViewBlockRef* placed = reference(box, {100, 0, 0});
    auto* group = new Na3DViewFigureGroup(L"棚", 0);
    doc.m_groups.push_back(group);
    group->addFigure(placed, nullptr);
    doc.m_figures.push_back(placed);
    doc.m_figures.push_back(reference(holder, {0, 50, 0}));
    doc.m_figures.push_back(reference(box, {0, -50, 0}));
    doc.m_figures.back()->m_shown = false;
    Na3DViewNurbsSurface* nurbs = square(m, 7);
    doc.m_figures.push_back(nurbs);
    doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), m));
    Na3DViewSDivSurf* subdiv = sdivfig::figureOf(sdivfig::cube(), 1);
    subdiv->setMaterial(m);
    doc.m_figures.push_back(subdiv);
    doc.m_figures.push_back(new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 1, 1}), m));
    metaball_test::add(doc, metaball_test::ball(Na3DPoint(-30, 0, 0), 3));
    ASSERT_GT(doc.GetImplicitPolygonCount(), 0);
    EXPECT_TRUE(na3dsHasWritableMesh(doc));

    QByteArray bytes;
    std::wstring message;
    Na3dsLeftOut leftOut;
    ASSERT_TRUE(naWrite3ds(bytes, doc, NaViewCamera(), QDir::tempPath(), message, &leftOut));
    EXPECT_EQ(leftOut, (Na3dsLeftOut{{kFigPoint, 2}, {kFigLight, 2}, {kFigSegment, 1}}));
    EXPECT_EQ(
        naExportLeftOutMessage(L"3DS", leftOut),
        L"次の図形は3DSで表せないため、書き出されていません。\n点：2個\n線分：1個\n光源：2個");

    const std::vector<TdsObject> objects = objectsOf(bytes);
    ASSERT_EQ(objects.size(), 6u);
    // The box through the grouped reference, named after the reference's group.
    EXPECT_EQ(objects[0].name, naWideToLegacy(L"棚"));
    EXPECT_EQ(objects[0].faces, 12);
    EXPECT_FLOAT_EQ(objects[0].min[0], 100);
    EXPECT_FLOAT_EQ(objects[0].max[0], 102);
    // The box through both references, raised by 10 and moved by 50.
    EXPECT_EQ(objects[1].name, "PMESH2");
    EXPECT_FLOAT_EQ(objects[1].min[1], 50);
    EXPECT_FLOAT_EQ(objects[1].min[2], 10);
    EXPECT_FLOAT_EQ(objects[1].max[2], 14);
    EXPECT_EQ(objects[2].faces, facesOf(nurbs));
    EXPECT_GT(objects[2].faces, 0);
    EXPECT_FLOAT_EQ(objects[2].min[2], 7);
    EXPECT_EQ(objects[3].faces, 1);
    EXPECT_EQ(objects[4].faces, facesOf(subdiv));
    // The metaball surface last, around the ball.
    EXPECT_GT(objects[5].faces, 10);
    EXPECT_NEAR((objects[5].min[0] + objects[5].max[0]) / 2, -30, 0.5);
    // The part's own box is where it was.
    double b[6];
    box->m_figures[0]->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], 2);

    // The DXF export writes the same NURBS faces.
    CTalvixDoc surfaceOnly;
    surfaceOnly.m_figures.push_back(square(surfaceOnly.m_materials[0], 7));
    QBuffer dxf;
    dxf.open(QIODevice::WriteOnly);
    NaDxfWriter writer(&dxf);
    naWriteDxfDocument(writer, surfaceOnly);
    writer.flush();
    EXPECT_EQ(dxf.data().count("3DFACE"), objects[2].faces);
}

// Only what gives faces makes a 3DS file worth writing, placed by a reference or not; a mesh too
// large for an object is found inside parts too.
TEST(TdsExport, AWritableSceneMayHoldItsFacesInPartsOrSurfaces) {
    const auto meshPart = [](CTalvixDoc& doc, int triangles) {
        return addPart(doc, L"P", {stripMesh(triangles)});
    };
    {
        CTalvixDoc doc;
        doc.m_figures.push_back(reference(meshPart(doc, 3), {0, 0, 0}));
        EXPECT_TRUE(na3dsHasWritableMesh(doc));
        EXPECT_FALSE(na3dsHasTooLargeMesh(doc));
        doc.m_figures.back()->m_shown = false;
        EXPECT_FALSE(na3dsHasWritableMesh(doc));
    }
    {
        CTalvixDoc doc;
        doc.m_figures.push_back(reference(meshPart(doc, 65536), {0, 0, 0}));
        EXPECT_FALSE(na3dsHasWritableMesh(doc));
        EXPECT_TRUE(na3dsHasTooLargeMesh(doc));
    }
    {
        CTalvixDoc doc;
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(), doc.m_materials[0]));
        EXPECT_FALSE(na3dsHasWritableMesh(doc));
        doc.m_figures.push_back(square(doc.m_materials[0], 0));
        EXPECT_TRUE(na3dsHasWritableMesh(doc));
    }
}

// The STL export's meshes: the shown meshes of the document and those its shown references
// place, moved where they are shown; the part's own meshes stay as they are.
TEST(StlExport, MeshesPlacedByPartReferencesAreWrittenWhereTheyAreShown) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials[0];
    Na3DViewTPolyMesh* hidden = boxMesh(m);
    hidden->m_shown = false;
    Na3DViewFigureBlock* box = addPart(doc, L"Box", {boxMesh(m), hidden});
    Na3DViewFigureBlock* holder = addPart(doc, L"Holder", {reference(box, {0, 0, 10}, 2)});
    doc.m_figures.push_back(boxMesh(m, -5));
    doc.m_figures.push_back(reference(holder, {100, 0, 0}));
    doc.m_figures.push_back(reference(box, {200, 0, 0}));
    doc.m_figures.back()->m_shown = false;

    const NaStlShownMeshes shown = naStlShownMeshes(doc);
    ASSERT_EQ(shown.meshes.size(), 2u);
    EXPECT_EQ(shown.meshes[0], static_cast<Na3DViewTPolyMesh*>(doc.m_figures[0])->getSolid());
    double b[6];
    shown.meshes[1]->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_DOUBLE_EQ(b[0], 104);  // 100 + 2 × 2
    EXPECT_DOUBLE_EQ(b[3], 100);
    EXPECT_DOUBLE_EQ(b[2], 18);  // 10 + 2 × 4
    box->m_figures[0]->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_DOUBLE_EQ(b[0], 2);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(naWriteStl(out, shown.meshes, NaStlVariant::Binary, QStringLiteral("x.stl")));
    EXPECT_EQ(out.data().size(), 84 + 50 * 24);
}

// The STL export's triangles: a drawing's polyface mesh and its 3DFACE, a triangle figure, are
// both written (the triangle used to be left out in silence), as is a triangle a part reference
// places, where it places it; a hidden one is not. The surfaces the file does not take (a NURBS
// surface, a subdivision surface, the metaballs) are named after the export.
TEST(StlExport, TrianglesAreWrittenBesideMeshesAndOtherSurfacesAreNamed) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials[0];
    doc.m_figures.push_back(boxMesh(m));
    doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle({0, 0, 9}, {1, 0, 9}, {0, 1, 9}), m));
    doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle({0, 0, 7}, {1, 0, 7}, {0, 1, 7}), m));
    doc.m_figures.back()->m_shown = false;
    Na3DViewFigureBlock* part = addPart(
        doc, L"Tri", {new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), m)});
    doc.m_figures.push_back(reference(part, {100, 0, 0}, 2));
    doc.m_figures.push_back(square(m, 7));
    Na3DViewSDivSurf* subdiv = sdivfig::figureOf(sdivfig::cube(), 1);
    subdiv->setMaterial(m);
    doc.m_figures.push_back(subdiv);
    metaball_test::add(doc, metaball_test::ball(Na3DPoint(-30, 0, 0), 3));

    const NaStlShownMeshes shown = naStlShownMeshes(doc);
    ASSERT_EQ(shown.meshes.size(), 1u);
    ASSERT_EQ(shown.triangles.size(), 2u);
    EXPECT_EQ(shown.triangles[1].getPoint1(), Na3DPoint(102, 0, 0));
    EXPECT_EQ(
        shown.leftOut,
        (NaExportLeftOut{{kFigMetaBall, 1}, {kFigNurbsSurface, 1}, {kFigSubdivisionSurface, 1}}));
    EXPECT_EQ(naStlLeftOutMessage(shown.leftOut),
              L"次の図形はSTLで表せないため、書き出されていません。\n" +
                  figureTypeName(kFigMetaBall) + L"：1個\n" + figureTypeName(kFigNurbsSurface) +
                  L"：1個\n" + figureTypeName(kFigSubdivisionSurface) + L"：1個");

    for (const NaStlVariant variant : {NaStlVariant::Binary, NaStlVariant::Ascii}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(
            naWriteStl(out, shown.meshes, variant, QStringLiteral("x.stl"), shown.triangles));
        QBuffer in;
        in.setData(out.data());
        in.open(QIODevice::ReadOnly);
        NaLoadMonitor monitor;
        const NaStlReadResult r = naReadStl(in, in.size(), monitor);
        ASSERT_TRUE(r.solid);
        EXPECT_EQ(r.solid->getTriangleCount(), 14);
        double b[6];
        r.solid->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_EQ(b[0], 102);  // the placed triangle
        EXPECT_EQ(b[2], 9);    // the document's own
    }
}

// A quadratic NURBS surface that narrows to a point at its far edge, scaled: the faces of its
// tessellation there collapse. A model of 0.1 mm keeps the faces of one of a metre or a
// kilometre: only the collapsed ones are left out, in DXF and 3DS alike, and the note after the
// export names them, beside the figures it left out.
TEST(SurfaceFaces, OnlyCollapsedFacesAreLeftOutWhateverTheSize) {
    int facesAtOne = -1, collapsedAtOne = -1;
    for (const double scale : {1.0, 1e-4, 1e4}) {
        SCOPED_TRACE(scale);
        const double net[9][3] = {{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0}, {0, 1, 0.5}, {1, 1, 1},
                                  {2, 1, 0.5}, {1, 2, 0},   {1, 2, 0},   {1, 2, 0}};
        std::vector<Na3DHPoint> points;
        for (const auto& p : net) points.emplace_back(p[0] * scale, p[1] * scale, p[2] * scale, 1);
        CTalvixDoc doc;
        auto* surface = new Na3DViewNurbsSurface(
            new Na3DNurbsSurface({0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 3, 3, points, 2, 2,
                                 false, false),
            doc.m_materials[0]);
        doc.m_figures.push_back(surface);
        doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(0, 0, 9), 0xFFFFFF, 1.0, 2));

        int faces = 0, collapsed = 0;
        naForEachSurfaceFace(
            *surface,
            [&faces](const Na3DPoint&, const Na3DPoint&, const Na3DPoint&, Na3DViewMaterial*) {
                ++faces;
            },
            &collapsed);
        int valid = 0;
        for (int k = 0; k < surface->getTriangleCount(); ++k) valid += surface->isTriangleValid(k);
        EXPECT_GT(collapsed, 0);
        EXPECT_EQ(faces + collapsed, valid);
        if (facesAtOne < 0) facesAtOne = faces, collapsedAtOne = collapsed;
        EXPECT_EQ(faces, facesAtOne);
        EXPECT_EQ(collapsed, collapsedAtOne);

        const NaExportLeftOut expected = {{kFigLight, 1}, {kNaLeftOutCollapsedFaces, collapsed}};
        NaDxfWriter dxf;
        EXPECT_EQ(naWriteDxfDocument(dxf, doc), expected);
        EXPECT_EQ(dxf.bytes().count("\r\n3DFACE\r\n"), faces);
        EXPECT_EQ(naExportLeftOutMessage(L"DXF", expected),
                  L"次の図形はDXFで表せないため、書き出されていません。\n光源：1個\n"
                  L"つぶれて面積のない面" +
                      std::to_wstring(collapsed) + L"個は書き出されていません。");

        QByteArray bytes;
        std::wstring message;
        Na3dsLeftOut leftOut;
        ASSERT_TRUE(naWrite3ds(bytes, doc, NaViewCamera(), QDir::tempPath(), message, &leftOut));
        // 3DS holds lights.
        EXPECT_EQ(leftOut, (Na3dsLeftOut{{kNaLeftOutCollapsedFaces, collapsed}}));
        int written = 0;
        for (const TdsObject& object : objectsOf(bytes)) written += object.faces;
        EXPECT_EQ(written, faces);
    }
    // Collapsed faces alone make a note of their own.
    EXPECT_EQ(naExportLeftOutMessage(L"3DS", {{kNaLeftOutCollapsedFaces, 3}}),
              L"つぶれて面積のない面3個は書き出されていません。");
}

}  // namespace export_shown_faces_test_file
