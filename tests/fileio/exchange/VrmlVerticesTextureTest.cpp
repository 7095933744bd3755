// The VRML 1.0 writer's lines, the vertex export's duplicate rule, and the texture laid over all
// faces (its projection, its rectangle and its undo).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaCsvFile.h"
#include "fileio/exchange/NaVrmlWriter.h"
#include "fileio/ui/NaCsvExportCommands.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/ui/NaTextureAllFaces.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaBmp.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMesh.h"
#include "support/NaDiskFailures.h"

namespace {

// Puts the texture into the document's list and hands the same pointer back, so a test can compare
// identities with what the exporter or a mapping record holds.
NaOpenGLTexture* texture(CTalvixDoc& doc) {
    NaBmp image(4, 4);
    auto* t = new NaOpenGLTexture(image);
    doc.m_textures.push_back(t);
    return t;
}

// The range is half open: 0, 4 covers triangles 0 to 3. A new record is made for every triangle,
// with corner 1 at u = 1 and corner 2 at v = 1, and set on channel 0.
void textureTriangles(Na3DViewTPolyMesh* mesh, NaOpenGLTexture* t, int first, int last) {
    for (int i = first; i < last; ++i) {
        auto* r = new NaTriangleTexCoords();
        r->texture = t;
        r->u[1] = 1;
        r->v[2] = 1;
        mesh->setTriangleTexCoords(r, i, 0);
    }
}

// Counts plain substrings, so a pattern must carry enough of its surroundings to be told from
// similar text. The cast lets the result be compared with int literals.
int count(const QByteArray& text, const QByteArray& what) {
    return static_cast<int>(text.count(what));
}

}  // namespace

TEST(VrmlWriter, PlainMeshLinesAndMaterial) {
    CTalvixDoc doc;
    doc.m_figures.push_back(boxMesh(doc.m_materials.front()));
    // The hidden box must leave no trace: the counts of separators, points and triangles below are
    // those of one box alone.
    auto* hidden = boxMesh(doc.m_materials.front(), 10);
    hidden->m_shown = false;
    doc.m_figures.push_back(hidden);
    const NaVrmlText vrml = naVrmlText(doc, QStringLiteral("model"));
    const QByteArray& t = vrml.text;
    // The crease angle is in radians: 1.553343 is 89 degrees.
    EXPECT_TRUE(t.startsWith("#VRML V1.0 ascii\r\nSeparator\r\n{\r\nShapeHints\r\n{\r\n"
                             "faceType CONVEX\r\ncreaseAngle 1.553343\r\n}\r\n"));
    EXPECT_EQ(count(t, "Separator"), 1);
    // The default material is white with shininess 40 on the 0..128 scale, alpha 1.
    EXPECT_NE(t.indexOf(" diffuseColor [1.000000 1.000000 1.000000]\r\n"), -1);
    EXPECT_NE(t.indexOf(" shininess 0.312500\r\n transparency 0.000000\r\n"), -1);
    // 8 points (7 with a comma), 12 triangles (11 with a comma).
    const qsizetype points = t.indexOf("point\r\n[\r\n");
    const QList<QByteArray> lines = t.mid(points).split('\n');
    int pointLines = 0, commas = 0;
    for (int i = 2; !lines[i].startsWith("]"); ++i, ++pointLines)
        if (lines[i].endsWith(",\r")) ++commas;
    EXPECT_EQ(pointLines, 8);
    EXPECT_EQ(commas, 7);
    // The index -1 closes a face. The comma after it separates this face from the next, so the
    // last face is the one without.
    EXPECT_EQ(count(t, ", -1,\r\n"), 11);
    EXPECT_EQ(count(t, ", -1\r\n"), 1);
    EXPECT_NE(t.indexOf("0.000000 0.000000 4.000000,\r\n"), -1);
    EXPECT_TRUE(vrml.textures.empty());
}

TEST(VrmlWriter, TextureAreasShareImageFiles) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    NaOpenGLTexture* a = texture(doc);
    NaOpenGLTexture* b = texture(doc);
    // Two textures and some untextured triangles in one mesh; the second mesh uses the first
    // texture again.
    Na3DViewTPolyMesh* first = boxMesh(doc.m_materials.front());
    // Triangles 0 to 3 get one texture and 4 to 7 the other; 8 to 11 stay without, which makes
    // this mesh a mix of three areas.
    textureTriangles(first, a, 0, 4);
    textureTriangles(first, b, 4, 8);
    Na3DViewTPolyMesh* second = boxMesh(doc.m_materials.front(), 5);
    textureTriangles(second, a, 0, 12);
    doc.m_figures.push_back(first);
    doc.m_figures.push_back(second);
    const QString path = dir.filePath(QStringLiteral("model.wrl"));
    std::wstring message;
    ASSERT_TRUE(naExportVrmlFile(path, doc, message)) << QString::fromStdWString(message).toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray t = f.readAll();
    // One separator encloses the whole model, as in the plain mesh test, and each textured area
    // adds its own: two in the first mesh and one in the second. The untextured triangles add
    // none.
    EXPECT_EQ(count(t, "Separator"), 4);
    // This pattern does not match inside TextureCoordinate2, so the two counts are independent.
    EXPECT_EQ(count(t, "Texture2"), 3);
    EXPECT_EQ(count(t, "TextureCoordinate2"), 3);
    // Numbered in the order of first use; the texture of both meshes is named twice.
    const NaVrmlText names = naVrmlText(doc, QStringLiteral("model"));
    // Stops the test here on a wrong size, since both entries are indexed next. The lookup of the
    // name accepts the pair in either order.
    ASSERT_EQ(names.textures.size(), 2u);
    const QString nameOfA =
        names.textures[0].first == a ? names.textures[0].second : names.textures[1].second;
    EXPECT_EQ(count(t, " filename " + nameOfA.toUtf8() + "\r\n"), 2);
    // Two areas name the shared texture and one names the other, so the two counts add up to 3
    // whichever texture got number 1.
    EXPECT_EQ(count(t, " filename model_1.png\r\n") + count(t, " filename model_2.png\r\n"), 3);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("model_1.png"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("model_2.png"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("model_3.png"))));

    // A name with a blank is a quoted string; a folder that cannot be written keeps nothing.
    EXPECT_EQ(naVrmlText(doc, QStringLiteral("my model")).text.count(" filename \"my model_"), 3);
    // The temporary folder has no subfolder of that name, so opening the file fails with ENOENT,
    // the reason expected at the end of the message.
    EXPECT_FALSE(naExportVrmlFile(dir.filePath(QStringLiteral("none/model.wrl")), doc, message));
    // The words, then the file and the system's reason.
    EXPECT_EQ(message, L"ファイルが書き込みモードで開けません。\n" +
                           dir.filePath(QStringLiteral("none/model.wrl")).toStdWString() + L": " +
                           QString::fromLocal8Bit(std::strerror(ENOENT)).toStdWString());
}

// The disk filling up while the file is written is told as such, and the previous file stays.
TEST(VrmlWriter, AFullDiskSaysSoAndKeepsThePreviousFile) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    doc.m_figures.push_back(boxMesh(doc.m_materials.front()));
    const QString path = dir.filePath(QStringLiteral("model.wrl"));
    {
        // The block closes the file, and so flushes it, before the export runs against the same
        // path.
        QFile previous(path);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("the previous model");
    }
    std::wstring message;
    bool written;
    {
        // The limit is confined to this block, and the result is carried out in a variable
        // declared before it, so the checks and the reading back run after the limit object is
        // gone.
        NaDiskFailures::FileSizeLimit full(100);
        ASSERT_TRUE(full.active());
        written = naExportVrmlFile(path, doc, message);
    }
    EXPECT_FALSE(written);
    // A write beyond the 100 bytes fails with EFBIG, which is expected to be reported in the words
    // for a full disk.
    EXPECT_EQ(message, L"ディスク容量が足りません。\n" + path.toStdWString() + L": " +
                           QString::fromLocal8Bit(std::strerror(EFBIG)).toStdWString());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the previous model"));
    // Hidden files are listed too, so a partly written temporary file left behind under a dotted
    // name would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("model.wrl")});
}

TEST(VertexExport, SharedCornersOnceNearOnesApart) {
    // A point is compared with the kept points only. 0.00005 falls to the origin; 0.0001 is just
    // as close to that dropped point but stays, being a full 0.0001 from the origin. The last
    // point falls to (1, 0, 0).
    const std::vector<Na3DPoint> points = {{0, 0, 0},       {1, 0, 0}, {0, 0, 0},
                                           {0.00005, 0, 0}, {0.0001, 0, 0}, {1, 0, 0.00004}};
    const std::vector<Na3DPoint> kept = naDistinctPoints(points);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0], Na3DPoint(0, 0, 0));
    EXPECT_EQ(kept[1], Na3DPoint(1, 0, 0));
    EXPECT_EQ(kept[2], Na3DPoint(0.0001, 0, 0));

    // Two boxes sharing a face: 8 + 4 distinct corners.
    CTalvixDoc doc;
    // These boxes never enter the document, which only lends its material, so the test deletes
    // them itself at the end.
    std::vector<Na3DViewFigureBase*> figures = {boxMesh(doc.m_materials.front()),
                                                boxMesh(doc.m_materials.front(), 2)};
    const QByteArray text = naVertexExportText(figures);
    EXPECT_EQ(text.count('\n'), 12);
    EXPECT_TRUE(text.startsWith("0,0,0\r\n"));
    for (Na3DViewFigureBase* f : figures) delete f;
}

TEST(TextureAllFaces, OneProjectionOverEveryTriangleAndMesh) {
    CTalvixDoc doc;
    NaOpenGLTexture* t = texture(doc);
    // The boxes take x from 0 to 10 and from 10 to 20, and the triangle spans 0 to 20. With u = x
    // / 20 over all figures, the left box gets 0 to 0.5 and the right one 0.5 to 1.
    Na3DViewTPolyMesh* left = boxMesh(doc.m_materials.front(), 0, 10);
    Na3DViewTPolyMesh* right = boxMesh(doc.m_materials.front(), 10, 10);
    right->m_shown = false;  // hidden meshes take part
    auto* tri = new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {20, 0, 0}, {0, 3, 0}),
                                     doc.m_materials.front());
    doc.m_figures = {left, right, tri};
    // The mapping is already applied when the step comes back: the checks below run without a
    // redo, and the first call that changes anything is the undo. The caller owns the step.
    std::unique_ptr<NaCommandComposite> step(naApplyTextureAllFaces(doc, t));
    ASSERT_NE(step, nullptr);
    std::wstring name;
    step->getName(name);
    EXPECT_EQ(name, L"テクスチャ設定（全面に)");
    // The start values lie outside 0 to 1 on the wrong sides, so the first coordinate read
    // replaces both.
    auto uRange = [](Na3DViewTPolyMesh* m) {
        float lo = 9, hi = -9;
        for (int i = 0; i < m->getTriangleCount(); ++i)
            for (float u : m->getTexCoords(i, 0)->u) {
                lo = std::min(lo, u);
                hi = std::max(hi, u);
            }
        return std::make_pair(lo, hi);
    };
    EXPECT_FLOAT_EQ(uRange(left).first, 0.0f);
    EXPECT_FLOAT_EQ(uRange(left).second, 0.5f);
    EXPECT_FLOAT_EQ(uRange(right).first, 0.5f);
    EXPECT_FLOAT_EQ(uRange(right).second, 1.0f);
    // A single triangle keeps its mapping in a record of its own, not in a channel list as a mesh
    // does.
    ASSERT_NE(tri->ownMapping(), nullptr);
    EXPECT_EQ(tri->ownMapping()->texture, t);
    EXPECT_FLOAT_EQ(tri->ownMapping()->u[1], 1.0f);
    EXPECT_FLOAT_EQ(tri->ownMapping()->v[2], 1.0f);

    // Undo: the meshes had no channel-0 list and have none again; the triangle no record.
    step->undo();
    EXPECT_EQ(left->getTexList(0), nullptr);
    EXPECT_EQ(right->getTexList(0), nullptr);
    EXPECT_EQ(tri->ownMapping(), nullptr);
    step->redo();
    EXPECT_EQ(left->getTexCoords(0, 0)->texture, t);
}

TEST(TextureAllFaces, TheRectangleLiesInTheCurrentCoordinateSystem) {
    CTalvixDoc doc;
    // A vertical wall (no extent in y) has nothing to project onto.
    doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}),
                                                 doc.m_materials.front()));
    double rect[4];
    EXPECT_FALSE(naTextureAllFacesRectangle(doc, rect));
    // Without a rectangle there is no step at all, rather than an empty one. The null texture is
    // not the cause: the turned document below gets a step with it.
    EXPECT_EQ(naApplyTextureAllFaces(doc, nullptr), nullptr);

    // A system turned 90 degrees about Z: u follows its X axis (the world's Y).
    CTalvixDoc turned;
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0, 0, 1.5707963267948966);
    turned.AddUserCoordSystem(new Na3DViewUserCoordSystemData(L"turned", m, nullptr));
    // Index 1 selects the system just added; the swapped directions expected below depend on it
    // being current.
    ASSERT_TRUE(turned.SetCurrentUserCoordSystem(1, false));
    auto* tri = new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {4, 0, 0}, {0, 2, 0}),
                                     turned.m_materials.front());
    turned.m_figures.push_back(tri);
    std::unique_ptr<NaCommandComposite> step(naApplyTextureAllFaces(turned, nullptr));
    ASSERT_NE(step, nullptr);
    const NaTriangleTexCoords* r = tri->ownMapping();
    // Corner (0, 2, 0) is the far end along the system's X; (4, 0, 0) along its -Y.
    EXPECT_FLOAT_EQ(r->u[2], 1.0f);
    // In the turned system the corners are (0, 0), (0, -4) and (2, 0). So u = x / 2 gives 0, 0, 1
    // and v = (y + 4) / 4 gives 1, 0, 1.
    EXPECT_FLOAT_EQ(r->u[0], 0.0f);
    EXPECT_FLOAT_EQ(r->v[1], 0.0f);
    EXPECT_FLOAT_EQ(r->v[0], 1.0f);
}
