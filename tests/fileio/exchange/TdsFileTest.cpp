// The 3DS writer's chunk tree, its round trip through the reader, the reader on hand-made files
// (material groups, maps, lights, cameras) and on broken ones.
#include <gtest/gtest.h>

#include <cerrno>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaViewCamera.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/Na3dsReader.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/Na3dsWriter.h"
#include "fileio/exchange/NaDxfReader.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaBmp.h"
#include "foundation/NaDirection.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTextLineReader.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMesh.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace tds_file_test_file {

namespace {

// ---- building files by hand -----------------------------------------------------------------

QByteArray u16(int v) {
    // Writes the low byte first by shifting, so the result does not depend on the host's byte
    // order: u16(0x4130) gives the bytes 30 41. Bits above the lowest 16 are dropped, so callers
    // keep counts and indices within 65535.
    QByteArray b(2, 0);
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>((v >> 8) & 0xFF);
    return b;
}
QByteArray u32(std::uint32_t v) {
    // Same order as u16, four bytes with the lowest first; chunk lengths are written with it, so a
    // length of 184 becomes B8 00 00 00.
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}
QByteArray f32(float v) {
    // Copies the bit pattern instead of converting it, so a NaN or an infinity given by a test
    // reaches the reader unchanged.
    QByteArray b(4, 0);
    std::memcpy(b.data(), &v, 4);
    return b;
}
QByteArray floats(std::initializer_list<float> values) {
    // The values follow each other without a count or padding, four bytes each; a chunk that needs
    // a count puts its own u16 in front.
    QByteArray b;
    for (float v : values) b += f32(v);
    return b;
}
QByteArray str(const char* s) {
    // The closing zero byte is part of the stored name: the reader finds the end of a name by it,
    // and whatever follows in the chunk starts right behind it.
    return QByteArray(s) + '\0';
}
// A chunk: id, length of 6 + payload + children, payload, children.
QByteArray chunk(int id, const QByteArray& payload, std::initializer_list<QByteArray> children = {}) {
    // Children arrive as finished byte strings, so the innermost chunk is built first and each
    // parent can count its full size. A chunk with neither payload nor children has length 6, its
    // own header, which is the smallest valid one.
    QByteArray body = payload;
    for (const QByteArray& c : children) body += c;
    return u16(id) + u32(static_cast<std::uint32_t>(6 + body.size())) + body;
}
QByteArray file(std::initializer_list<QByteArray> editorChildren) {
    // Wraps the given chunks in the frame each hand-made file needs: the main chunk holding the
    // version chunk and the editor chunk. The first editor child therefore starts at byte 22: 6
    // for the main header, 10 for the version chunk, 6 for the editor header.
    return chunk(0x4D4D, {}, {chunk(0x0002, u32(3)), chunk(0x3D3D, {}, editorChildren)});
}
QByteArray material(const QByteArray& name, std::initializer_list<QByteArray> more = {}) {
    // The name chunk always comes first, then the extra ones in the order given. The name is taken
    // as raw bytes, not as a C string, so a test can pass legacy code page text or 3000
    // characters. The header is put together here because chunk() takes its children as a fixed
    // initializer list, which cannot be extended by the name.
    QByteArray body = chunk(0xA000, name + '\0');
    for (const QByteArray& c : more) body += c;
    return u16(0xAFFF) + u32(static_cast<std::uint32_t>(6 + body.size())) + body;
}
QByteArray points(std::initializer_list<Na3DPoint> ps) {
    // Layout is a u16 count, then 12 bytes a point. Coordinates are narrowed to float, so 1e39,
    // beyond the float range, becomes infinity; the test on points at no finite place relies on
    // this.
    QByteArray b = u16(static_cast<int>(ps.size()));
    for (const Na3DPoint& p : ps)
        b += floats({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    return chunk(0x4110, b);
}
QByteArray faces(std::initializer_list<std::array<int, 3>> fs,
                 std::initializer_list<QByteArray> groups = {}) {
    // Each face takes 8 bytes: three corner indices and a flag word, here 7. Material groups are
    // nested behind the face list, so for two faces the first group starts 6 + 2 + 16 = 24 bytes
    // into the chunk. Indices are not checked against the points, which lets tests name corners
    // that do not exist.
    QByteArray b = u16(static_cast<int>(fs.size()));
    for (const auto& f : fs) b += u16(f[0]) + u16(f[1]) + u16(f[2]) + u16(7);
    return chunk(0x4120, b, groups);
}
QByteArray materialGroup(const char* name, std::initializer_list<int> fs) {
    // The numbers are positions in the face list of the enclosing chunk, counted from 0. An empty
    // list writes a count of 0, which the reader takes as all faces of the object.
    QByteArray b = str(name) + u16(static_cast<int>(fs.size()));
    for (int f : fs) b += u16(f);
    return chunk(0x4130, b);
}
QByteArray object(const char* name, const QByteArray& first) {
    // Takes a single sub-chunk because the reader decides what an object is by the first one; a
    // test that needs a second sub-chunk builds the 0x4000 chunk itself.
    return chunk(0x4000, str(name), {first});
}
// Two triangles of the unit square.
QByteArray squareObject(const char* name, std::initializer_list<QByteArray> groups = {}) {
    // Both faces use corners 0 and 2, so the square has four points and not six.
    return object(name, chunk(0x4100, {},
                              {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                               faces({{0, 1, 2}, {0, 2, 3}}, groups)}));
}

// ---- reading -----------------------------------------------------------------------------------

class StopMonitor : public NaLoadMonitor {
public:
    // Asks to stop from the first time the reader looks, so a read with this monitor ends as
    // stopped however small the file is.
    bool stopRequested() const override { return true; }
};

// One in-memory read with all that its results point to. The read is not committed: what the file
// brought stays in additions, where tests can look at it apart from what the document had before.
// The order of the members matters, since additions is built on doc and must be destroyed before
// it.
struct Read {
    CTalvixDoc doc;
    std::unique_ptr<NaExchangeAdditions> additions;
    std::vector<Na3DViewFigureBase*> list;
    Na3dsReadResult result;

    Read(const QByteArray& bytes, const QString& folder = QString(),
         NaLoadMonitor* monitor = nullptr) {
        // additions has to exist before the read starts, because naRead3ds enters the materials,
        // groups and textures it makes there.
        additions = std::make_unique<NaExchangeAdditions>(doc);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // Stands in when the caller passes no monitor; it needs to live only for the call below.
        NaLoadMonitor plain;
        result = naRead3ds(buffer, bytes.size(), folder, *additions, list,
                           monitor ? *monitor : plain);
    }
    ~Read() {
        // The figures made by the read belong to the list and are deleted here. A destructor's
        // body runs before the members are destroyed, so the groups and materials held by
        // additions still exist while the figures that refer to them go.
        for (Na3DViewFigureBase* f : list) delete f;
    }
    Na3DViewTPolyMesh* mesh(std::size_t i) const {
        // Gives null both for an index past the end and for a figure that is no mesh, such as a
        // light, so tests check the pointer before they use it.
        return i < list.size() ? dynamic_cast<Na3DViewTPolyMesh*>(list[i]) : nullptr;
    }
    Na3DViewMaterial* material(const char* name) const {
        return additions->findMaterial(QString::fromUtf8(name).toStdWString());
    }
};

// ---- documents to write ------------------------------------------------------------------------

Na3DViewTPolyMesh* addBox(CTalvixDoc& doc, double x0, Na3DViewMaterial* material) {
    // A box of 2 x 3 x 4 with its lowest corner at x0; boxes placed 5 apart do not touch. The
    // corners are 0 to 3 at the bottom and 4 to 7 above them.
    const Na3DPoint p[8] = {{x0, 0, 0}, {x0 + 2, 0, 0}, {x0 + 2, 3, 0}, {x0, 3, 0},
                            {x0, 0, 4}, {x0 + 2, 0, 4}, {x0 + 2, 3, 4}, {x0, 3, 4}};
    // Each pair of rows is one side, in the order bottom, top, front, right, back, left, and the
    // corners run so that the normals point outwards. For 0, 2, 1 at the bottom, (2, 3, 0) x (2,
    // 0, 0) = (0, 0, -6), which is down.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    auto* solid = new NaTPolyMesh;
    for (const auto& k : f) solid->addTriangle(Na3DTriangle(p[k[0]], p[k[1]], p[k[2]]), 0);
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    mesh->setMaterial(material);
    // The figure is already in the document when the pointer is returned, so a test can still
    // group, hide or texture it before writing.
    doc.m_figures.push_back(mesh);
    return mesh;
}

QByteArray writeDoc(const CTalvixDoc& doc, const QString& folder = QDir::tempPath()) {
    QByteArray out;
    std::wstring message;
    // A default camera is enough for the tests that look at meshes and materials. The folder is
    // the place where the writer puts texture images, so a test with textures passes one of its
    // own.
    NaViewCamera camera;
    // A failed write is recorded with its message but does not end the test, as ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(naWrite3ds(out, doc, camera, folder, message)) << QString::fromStdWString(message).toStdString();
    return out;
}

// The chunk ids of the tree in document order, with their depth, for layout checks.
struct Node {
    // offset is where the chunk's header begins, so its payload starts at offset + 6; length
    // counts the header too, as it is stored in the file. The main chunk has depth 0.
    int id;
    int depth;
    std::uint32_t length;
    int offset;
};
void walk(std::vector<Node>& out, const QByteArray& b, int begin, int end, int depth,
          const std::function<int(int, int)>& payload) {
    // Goes through the chunks lying side by side in [begin, end) and calls itself for those that
    // hold others. payload tells how many bytes stand between the header and the first child, or
    // -1 for a chunk not to be entered. A chunk is listed before its children, which gives
    // document order. It relies on valid lengths, since each step moves on by the stored one.
    int at = begin;
    while (at + 6 <= end) {
        // char may be signed, so without the casts the byte FF of 0xAFFF would widen to -1 and set
        // all the bits of the id.
        const int id = static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
        std::uint32_t length;
        std::memcpy(&length, b.constData() + at + 2, 4);
        out.push_back({id, depth, length, at});
        // A container with nothing behind its own payload is not entered: with a skip of 0 and a
        // length of 6 there is no child.
        const int skip = payload(id, at);
        if (skip >= 0 && static_cast<int>(length) > 6 + skip)
            walk(out, b, at + 6 + skip, at + static_cast<int>(length), depth + 1, payload);
        at += static_cast<int>(length);
    }
}
// Payload sizes before the sub-chunks of the containers; -1 for leaves.
std::vector<Node> tree(const QByteArray& b) {
    std::vector<Node> out;
    // An object's children start behind its name, whose size is found in the bytes themselves:
    // PMESH1 and its zero byte make 7. The other containers listed have nothing before their
    // children.
    walk(out, b, 0, b.size(), 0, [&](int id, int at) {
        switch (id) {
            case 0x4000:
                return static_cast<int>(std::strlen(b.constData() + at + 6)) + 1;
            case 0x4D4D:
            case 0x3D3D:
            case 0xAFFF:
            case 0xA010:
            case 0xA020:
            case 0xA030:
            case 0xA040:
            case 0xA050:
            case 0xA053:
            case 0xA200:
            case 0x4100:
                return 0;
            default:
                // The face chunk 0x4120 also ends up here although a material group may lie behind
                // its faces; the layout test finds that group by computing its offset.
                return -1;
        }
    });
    return out;
}

std::vector<int> idsAtDepth(const std::vector<Node>& nodes, int depth) {
    // Chunks of different parents run together in one list, so a test compares the whole list
    // where a single parent has children at that depth.
    std::vector<int> ids;
    for (const Node& n : nodes)
        if (n.depth == depth) ids.push_back(n.id);
    return ids;
}

}  // namespace

TEST(TdsWriter, EmptyDocumentIsMainVersionEditorAndOneMaterial) {
    // A new document already has its default material, so a material is written even when there is
    // no figure.
    CTalvixDoc doc;
    const QByteArray b = writeDoc(doc);
    const std::vector<Node> nodes = tree(b);
    ASSERT_GE(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].id, 0x4D4D);
    // The main chunk spans the whole file, with no byte behind it.
    EXPECT_EQ(nodes[0].length, static_cast<std::uint32_t>(b.size()));
    EXPECT_EQ(nodes[1].id, 0x0002);
    EXPECT_EQ(nodes[1].length, 10u);
    // The version number lies behind two headers of 6 bytes, that of the main chunk at 0 and that
    // of the version chunk at 6.
    EXPECT_EQ(b.mid(12, 4), u32(3));
    EXPECT_EQ(idsAtDepth(nodes, 1), (std::vector<int>{0x0002, 0x3D3D}));
    EXPECT_EQ(idsAtDepth(nodes, 2), (std::vector<int>{0xAFFF}));
    EXPECT_EQ(idsAtDepth(nodes, 3),
              (std::vector<int>{0xA000, 0xA010, 0xA020, 0xA030, 0xA040, 0xA050, 0xA053}));
    // The default material's name in the legacy code page, white diffuse as bytes.
    const QByteArray name = QByteArray::fromStdString(naWideToLegacy(L"デフォルト")) + '\0';
    // In document order the nodes are main, version, editor, material and then the material's
    // name, so the name is node 4.
    EXPECT_EQ(b.mid(nodes[4].offset + 6, name.size()), name);
    for (const Node& n : nodes)
        if (n.id == 0xA020) {
            // The colour is a chunk within the diffuse chunk, so two headers, 12 bytes, come
            // before the three channel bytes.
            EXPECT_EQ(b.mid(n.offset + 12, 3), QByteArray(3, '\xFF'));
        }
}

TEST(TdsWriter, MeshObjectsAreNamedAfterTheirGroupOrCounted) {
    // Four boxes cover the naming rules: one without a group, one in a group, another without a
    // group, and a hidden one.
    CTalvixDoc doc;
    addBox(doc, 0, doc.m_materials[0]);
    Na3DViewTPolyMesh* grouped = addBox(doc, 5, doc.m_materials[0]);
    auto* group = new Na3DViewFigureGroup(L"Body", 0);
    doc.m_groups.push_back(group);
    group->addFigure(grouped, nullptr);
    addBox(doc, 10, doc.m_materials[0]);
    Na3DViewTPolyMesh* hidden = addBox(doc, 15, doc.m_materials[0]);
    hidden->m_shown = false;
    const QByteArray b = writeDoc(doc);
    const std::vector<Node> nodes = tree(b);
    QStringList names;
    // The conversion stops at the zero byte that ends the name, so the chunks behind it are not
    // taken in.
    for (const Node& n : nodes)
        if (n.id == 0x4000) names << QString::fromLatin1(b.constData() + n.offset + 6);
    // The number counts written meshes whether or not they use it: the box in the group Body is
    // the second, so the next one is PMESH3 and not PMESH2. The hidden box gives no object.
    EXPECT_EQ(names, (QStringList{"PMESH1", "Body", "PMESH3"}));
    // Inside each triangle object: points, local axes, colour (8 bytes), faces with one group.
    int meshChunks = 0;
    for (const Node& n : nodes) {
        if (n.id == 0x4165) {
            EXPECT_EQ(n.length, 8u);
        }
        if (n.id == 0x4160) {
            // The local axes are twelve floats: 6 + 12 x 4 = 54.
            EXPECT_EQ(n.length, 54u);
        }
        if (n.id == 0x4120) {
            ++meshChunks;
            // 12 faces of 8 bytes, then the material group of all 12.
            EXPECT_EQ(b.mid(n.offset + 6, 2), u16(12));
            // The first face starts behind the header and the count, at 8; its three corner
            // indices take 6 bytes and the flag word follows.
            EXPECT_EQ(b.mid(n.offset + 8 + 6, 2), u16(7));
            // The group comes straight after the faces: 6 for the header, 2 for the count and 12 x
            // 8 for the faces put it 104 bytes into the chunk.
            const int group = n.offset + 8 + 12 * 8;
            EXPECT_EQ(b.mid(group, 2), u16(0x4130));
        }
    }
    EXPECT_EQ(meshChunks, 3);
}

TEST(TdsRoundTrip, MeshesGroupsMaterialsLightsAndCamerasComeBack) {
    // Each value is set away from its default or to an easily traced number, so that a field lost
    // on the way shows up as a difference when the bytes are read into a second, new document.
    CTalvixDoc doc;
    auto* red = new Na3DViewMaterial(L"赤い材質");
    red->m_ambientColor = 0x000040;
    red->m_diffuseColor = 0x1020F0;
    red->m_specularColor = 0xFFFFFF;
    red->m_shininess = 64.0f;
    red->m_opacity = 0.25f;
    red->m_reflectivity = 0.5;
    doc.m_materials.push_back(red);
    // The name index is filled by hand beside the list, because adding to m_materials alone does
    // not enter the name.
    doc.m_materialNames.emplace(red->m_name, red);
    Na3DViewTPolyMesh* box = addBox(doc, 0, red);
    auto* group = new Na3DViewFigureGroup(L"箱", 0);
    doc.m_groups.push_back(group);
    group->addFigure(box, nullptr);
    // A spot light spreading 20 degrees off its axis, attenuated from three quarters out.
    auto* spot = new Na3DViewLight(Na3DPoint(0, 0, 10), 0x646464, 2.0, NaLightFigure::kSpot);
    spot->light().setSpotAngle(20 * 0.0174532925199433);
    spot->light().m_offCentreAttenuation = true;
    spot->light().m_offCentreStart = 0.75;
    spot->light().m_direction = Na3DPoint(0, 0, -5);
    doc.m_figures.push_back(spot);
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(1, 2, 3), 0xFFFFFF, 1.0,
                                              NaLightFigure::kPoint));
    // A saved perspective viewpoint.
    NaViewCamera camera;
    camera.perspective = true;
    // Half the view angle in degrees; in the file it becomes a lens of 1200 / 20 = 60, checked
    // further down.
    camera.setPerspectiveAngle(20);
    camera.setTarget(Na3DPoint(1, 1, 2), 5, true);
    const double a0 = 0, a1 = 30, a2 = 45;
    camera.setAngles(&a0, &a1, &a2);
    auto* eye = new Na3DViewEyePosition(L"正面");
    eye->setFromCamera(camera);
    doc.m_eyePositions.push_back(eye);
    Na3DPoint eyePoint, direction, up;
    // The eye is taken from the camera before writing, as the reference for the camera record and
    // for the eye position made from it.
    ASSERT_TRUE(camera.getEye(eyePoint, direction, up));

    const QByteArray bytes = writeDoc(doc);
    Read r(bytes);
    ASSERT_TRUE(r.result.ok()) << QString::fromStdWString(r.result.message).toStdString();

    // The box: one mesh in a group of its name, its corners within float precision.
    ASSERT_EQ(r.list.size(), 3u);
    Na3DViewTPolyMesh* mesh = r.mesh(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getSolid()->getTriangleCount(), 12);
    EXPECT_EQ(mesh->getSolid()->getPointCount(), 8);
    EXPECT_TRUE(mesh->isSmoothDrawing());
    Na3DTriangle a, b;
    // Triangles are compared by index, so the round trip has to keep their order and the order of
    // their corners, not just their number.
    for (int i = 0; i < 12; ++i) {
        box->getSolid()->getTriangle(a, i);
        mesh->getSolid()->getTriangle(b, i);
        for (int k = 0; k < 3; ++k) {
            Na3DPoint pa, pb;
            a.getPoint(pa, k);
            b.getPoint(pb, k);
            EXPECT_LT((pa - pb).length(), 1e-6);
        }
    }
    ASSERT_NE(mesh->getGroup(), nullptr);
    EXPECT_EQ(mesh->getGroup()->m_name, L"箱");
    // The material: the document had only the default, so the file's two come in.
    Na3DViewMaterial* m = mesh->getMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_name, L"赤い材質");
    EXPECT_EQ(m->m_ambientColor, 0x000040u);
    EXPECT_EQ(m->m_diffuseColor, 0x1020F0u);
    EXPECT_EQ(m->m_specularColor, 0xFFFFFFu);
    EXPECT_NEAR(m->m_shininess, 64.0, 1e-4);
    EXPECT_NEAR(m->m_opacity, 0.25, 1e-6);
    EXPECT_NEAR(m->m_reflectivity, 0.5, 1e-6);
    EXPECT_EQ(r.additions->materials().size(), 1u) << "the default material is the document's";

    // The lights: a spot (colour times intensity) and a point light along -Z.
    auto* l0 = dynamic_cast<Na3DViewLight*>(r.list[1]);
    auto* l1 = dynamic_cast<Na3DViewLight*>(r.list[2]);
    ASSERT_TRUE(l0 && l1);
    EXPECT_EQ(l0->light().m_kind, NaLightFigure::kSpot);
    // Intensity is folded into the colour on writing: 0x64 is 100, times 2.0 is 200, which is 0xC8
    // in each channel.
    EXPECT_EQ(l0->light().m_colour, 0xC8C8C8u);
    EXPECT_NEAR(l0->light().m_spotAngle, 20 * 0.0174532925199433, 1e-6);
    EXPECT_TRUE(l0->light().m_offCentreAttenuation);
    EXPECT_NEAR(l0->light().m_offCentreStart, 0.75, 1e-6);
    EXPECT_LT((l0->light().m_direction - Na3DPoint(0, 0, -5)).length(), 1e-6);
    EXPECT_EQ(l1->light().m_kind, NaLightFigure::kPoint);
    EXPECT_EQ(l1->light().m_direction, Na3DPoint(0, 0, -1));
    EXPECT_EQ(l0->getGroup()->m_name, L"LIGHT1");
    // One group for the box and one for each of the two lights. The camera adds none.
    EXPECT_EQ(r.additions->groups().size(), 3u);

    // The camera: the same eye point and target; its eye position sees from there again.
    ASSERT_EQ(r.result.cameras.size(), 1u);
    const Na3dsCamera& c = r.result.cameras[0];
    EXPECT_EQ(c.name, L"正面");
    EXPECT_LT((c.position - eyePoint).length(), 1e-4);
    // direction reaches from the eye to the target and is not of unit length, so the sum of the
    // two is the target point.
    EXPECT_LT((c.target - (eyePoint + direction)).length(), 1e-4);
    EXPECT_NEAR(c.lens, 60.0, 1e-4);
    std::vector<Na3DViewEyePosition*> eyes;
    // The scene's bounds, the three maxima first and then the three minima; these are the corners
    // of the one box.
    const double box6[6] = {2, 3, 4, 0, 0, 0};
    naEyePositionsFrom3dsCameras(eyes, NaViewCamera(), box6, r.result.cameras);
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_EQ(eyes[0]->name, L"正面");
    EXPECT_TRUE(eyes[0]->perspective);
    EXPECT_NEAR(eyes[0]->perspectiveAngle, 20.0, 1e-6);
    NaViewCamera back;
    eyes[0]->applyToCamera(back);
    Na3DPoint e2, d2, u2;
    ASSERT_TRUE(back.getEye(e2, d2, u2));
    EXPECT_LT((e2 - eyePoint).length(), 1e-3);
    EXPECT_LT(((e2 + d2) - (eyePoint + direction)).length(), 1e-3);
    // The eye positions were made into a local vector and never handed to a document, so the test
    // deletes them.
    for (auto* e : eyes) delete e;
}

TEST(TdsRoundTrip, ACameraOfASceneInMetresLooksAsAtUnitSize) {
    // The same camera and scene at unit size and a millionth of it (a scene of a few
    // micrometres drawn in metres): the eye position looks along the same direction with the
    // same up, however near its target lies.
    struct View {
        Na3DPoint eye, direction, up;
    };
    // Lengths are multiplied by s, while bank and lens stay as they are: an angle does not change
    // with the size of a scene.
    auto viewAt = [](double s) {
        Na3dsCamera c;
        c.name = L"cam";
        c.position = Na3DPoint(3, -4, 2) * s;
        c.target = Na3DPoint(1, 1, 0.5) * s;
        c.bank = 10;
        c.lens = 60;
        const double box6[6] = {2 * s, 3 * s, 4 * s, 0, 0, 0};
        std::vector<Na3DViewEyePosition*> eyes;
        naEyePositionsFrom3dsCameras(eyes, NaViewCamera(), box6, {c});
        View v;
        NaViewCamera camera;
        // at() throws on an empty vector and so fails the test, where an ASSERT could not be used
        // in a lambda that returns a value.
        eyes.at(0)->applyToCamera(camera);
        EXPECT_TRUE(camera.getEye(v.eye, v.direction, v.up));
        // The eye is brought back to unit size and the two directions to unit length, so one
        // tolerance serves for all scales.
        v.eye = v.eye * (1 / s);
        v.direction = naUnitDirection(v.direction);
        v.up = naUnitDirection(v.up);
        for (auto* e : eyes) delete e;
        return v;
    };
    const View unit = viewAt(1);
    // Eye and target are about 5.59 apart at unit size and 5.6e-6 apart at the smaller scale here,
    // a distance that a fixed absolute tolerance could take for zero.
    for (double s : {1e-3, 1e-6}) {
        SCOPED_TRACE(s);
        const View v = viewAt(s);
        EXPECT_LT((v.eye - unit.eye).length(), 1e-9);
        EXPECT_LT((v.direction - unit.direction).length(), 1e-9);
        EXPECT_LT((v.up - unit.up).length(), 1e-9);
    }
}

TEST(TdsLens, FocalLengthAndViewAngle) {
    // A field of view of 2400 / lens degrees across the view; the view keeps half of it.
    EXPECT_NEAR(na3dsLensFromHalfAngle(20), 60, 1e-12);
    EXPECT_NEAR(na3dsHalfAngleFromLens(60), 20, 1e-12);
    // A lens of 0 has no quotient and gives the widest half angle, 90. The negative lens below
    // ends at the same value.
    EXPECT_NEAR(na3dsHalfAngleFromLens(0), 90, 1e-12);
    // 1200 / 1e9 would be 1.2e-6 degrees; the result is held at the lower limit of 0.01.
    EXPECT_NEAR(na3dsHalfAngleFromLens(1e9), 0.01, 1e-12);
    EXPECT_NEAR(na3dsHalfAngleFromLens(-5), 90, 1e-12);
}

TEST(TdsRoundTrip, TexturedMeshSplitsIntoAreasWithTexMaterialsAndImages) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    // Makes a texture of one colour, red or black, and appends it to the document. Its place in
    // that list decides its name in the file, so the order of the two calls below gives TEX1 and
    // TEX2.
    auto makeTexture = [&](int red) {
        NaBmp image(8, 8);
        image.fillRect(red, 0, 0, 0, 7, 0, 7);
        auto* t = new NaOpenGLTexture(image);
        doc.m_textures.push_back(t);
        return t;
    };
    NaOpenGLTexture* t1 = makeTexture(255);
    NaOpenGLTexture* t2 = makeTexture(0);
    Na3DViewTPolyMesh* mesh = addBox(doc, 0, doc.m_materials[0]);
    // Triangles 0-3 take the first texture, 4-7 the second, 8-11 none.
    auto* list = new Na3DViewTPolyMesh::TexList;
    for (int i = 0; i < 12; ++i) {
        if (i >= 8) {
            // The list needs one entry for each triangle in order; null marks a triangle without a
            // texture.
            list->push_back(nullptr);
            continue;
        }
        auto* t = new NaTriangleTexCoords;
        t->u[0] = 0;
        t->u[1] = 1;
        t->u[2] = 1;
        t->v[0] = 0;
        t->v[1] = 0;
        // The third corner alternates between 0.5 and 1, so neighbouring triangles do not carry
        // the same coordinates.
        t->v[2] = 0.5f * static_cast<float>(i % 2 + 1);
        t->texture = i < 4 ? t1 : t2;
        list->push_back(t);
    }
    mesh->setTexCoords(list, 0);
    // An image of the first name already there: the first texture goes to TEX11.jpg.
    QFile taken(dir.filePath("TEX1.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    // An empty file is enough, as the writer looks only for a free name and must not overwrite
    // what is there.
    taken.close();

    const QByteArray bytes = writeDoc(doc, dir.path());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("TEX11.jpg")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("TEX2.jpg")));
    const std::vector<Node> nodes = tree(bytes);
    int objects = 0, mappings = 0;
    for (const Node& n : nodes) {
        objects += n.id == 0x4000;
        mappings += n.id == 0x4140;
    }
    // One object for each texture and one for the triangles without; just the first two carry
    // mapping coordinates.
    EXPECT_EQ(objects, 3);
    EXPECT_EQ(mappings, 2);

    // The same folder is given to the reader, which has to find the images under the names stored
    // in the maps.
    Read r(bytes, dir.path());
    ASSERT_TRUE(r.result.ok());
    EXPECT_FALSE(r.result.unreadableImage);
    ASSERT_EQ(r.list.size(), 3u);
    // The TEX materials are named after the textures' places in the list.
    EXPECT_NE(r.material("TEX1"), nullptr);
    // The material keeps the name TEX1 even though its image had to be stored as TEX11.jpg; the
    // map in the file links the two.
    EXPECT_NE(r.material("TEX2"), nullptr);
    EXPECT_EQ(r.additions->textures().size(), 2u);
    int textured = 0, triangles = 0;
    for (std::size_t i = 0; i < r.list.size(); ++i) {
        Na3DViewTPolyMesh* m = r.mesh(i);
        ASSERT_NE(m, nullptr);
        triangles += m->getSolid()->getTriangleCount();
        if (Na3DViewTPolyMesh::TexList* l = m->getTexList(0)) {
            ++textured;
            ASSERT_EQ(static_cast<int>(l->size()), m->getSolid()->getTriangleCount());
            for (NaTriangleTexCoords* t : *l) {
                ASSERT_NE(t, nullptr);
                EXPECT_NE(t->texture, nullptr);
                EXPECT_FLOAT_EQ(t->v[0], 0.0f);
            }
        } else {
            // The part without textures uses the default material of the reading document, not a
            // copy brought in by the file.
            EXPECT_EQ(m->getMaterial(), r.doc.m_materials[0]);
        }
    }
    EXPECT_EQ(textured, 2);
    EXPECT_EQ(triangles, 12);
    // The first texture's image is red.
    const NaBmp* image = r.additions->textures()[0]->image();
    ASSERT_NE(image, nullptr);
    std::uint8_t cr, cg, cb;
    image->getPixel(cr, cg, cb, 4, 4);
    // JPEG is lossy, so the channel may come back a little below 255.
    EXPECT_GT(cr, 200);
}

TEST(TdsWriter, ObjectsBeyondTheU16PointCountAreCutIntoPieces) {
    CTalvixDoc doc;
    // 22000 separate triangles: 66000 points, more than a u16 count holds.
    std::vector<Na3DPoint> pts;
    std::vector<int> a, b, c;
    for (int i = 0; i < 22000; ++i) {
        // Integer division lays the triangles out in rows of 200, one unit apart. Their legs are
        // 0.5 long, so no two share a corner and merging cannot bring the point count below 66000.
        const double x = i % 200, y = i / 200;
        pts.emplace_back(x, y, 0);
        pts.emplace_back(x + 0.5, y, 0);
        pts.emplace_back(x, y + 0.5, 0);
        a.push_back(3 * i);
        b.push_back(3 * i + 1);
        c.push_back(3 * i + 2);
    }
    auto* solid = new NaTPolyMesh;
    std::vector<bool> accepted;
    solid->setIndexedTriangles(accepted, pts, a, b, c);
    // Holds the test to its premise: if points had been merged below the limit, nothing would need
    // to be cut.
    ASSERT_EQ(solid->getPointCount(), 66000);
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    mesh->setMaterial(doc.m_materials[0]);
    doc.m_figures.push_back(mesh);
    const QByteArray bytes = writeDoc(doc);
    Read r(bytes);
    ASSERT_TRUE(r.result.ok());
    ASSERT_EQ(r.list.size(), 2u);
    int triangles = 0;
    for (std::size_t i = 0; i < r.list.size(); ++i) {
        ASSERT_NE(r.mesh(i), nullptr);
        // Each piece must fit the u16 count by itself, and the sum below shows that no triangle
        // was lost or doubled at the cut.
        EXPECT_LE(r.mesh(i)->getSolid()->getPointCount(), 65535);
        triangles += r.mesh(i)->getSolid()->getTriangleCount();
    }
    EXPECT_EQ(triangles, 22000);
}

TEST(TdsWriter, MeshesOverTheTriangleLimitAreLeftOut) {
    CTalvixDoc doc;
    // A grid of 65536 triangles.
    std::vector<Na3DPoint> pts;
    std::vector<int> a, b, c;
    // 256 x 128 squares of two triangles are 65536, one more than a u16 can count. The 257 x 129 =
    // 33153 points would fit, so the triangle count alone is what is tested.
    const int n = 128;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= 256; ++i) pts.emplace_back(i, j, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < 256; ++i) {
            // A row has 257 points, so p + 1 is the next point to the right, p + 257 the one in
            // the next row and p + 258 the one diagonally across.
            const int p = j * 257 + i;
            a.push_back(p);
            b.push_back(p + 1);
            c.push_back(p + 258);
            a.push_back(p);
            b.push_back(p + 258);
            c.push_back(p + 257);
        }
    auto* solid = new NaTPolyMesh;
    std::vector<bool> accepted;
    solid->setIndexedTriangles(accepted, pts, a, b, c);
    ASSERT_EQ(solid->getTriangleCount(), 65536);
    auto* big = new Na3DViewTPolyMesh;
    big->setGeometry(solid);
    doc.m_figures.push_back(big);
    EXPECT_TRUE(na3dsHasTooLargeMesh(doc));
    // A hidden mesh is not written, so its size gives no cause for a warning.
    big->m_shown = false;
    EXPECT_FALSE(na3dsHasTooLargeMesh(doc));
    big->m_shown = true;
    addBox(doc, 0, doc.m_materials[0]);
    Read r(writeDoc(doc));
    ASSERT_TRUE(r.result.ok());
    // The large mesh is dropped whole, not cut into pieces as one with too many points is, and the
    // box beside it is still written.
    ASSERT_EQ(r.list.size(), 1u);
    EXPECT_EQ(r.mesh(0)->getSolid()->getTriangleCount(), 12);
}

// Only a shown mesh of 1 to 65535 triangles gives the file a face; without one the export
// command refuses rather than write materials only.
TEST(TdsWriter, AWritableMeshIsAShownMeshWithinTheTriangleLimit) {
    // Makes a mesh of exactly the given number of triangles, 0 included, with its visibility set.
    auto meshOf = [](int triangles, bool shown) {
        Na3DViewTPolyMesh* mesh = stripMesh(triangles);
        mesh->m_shown = shown;
        return mesh;
    };
    const struct {
        const char* label;
        std::vector<std::pair<int, bool>> meshes;  // triangle count, shown
        bool writable;
    } cases[] = {
        {"no mesh", {}, false},
        {"hidden", {{12, false}}, false},
        {"empty", {{0, true}}, false},
        {"too large", {{65536, true}}, false},
        {"at the limit", {{65535, true}}, true},
        {"one among others", {{65536, true}, {1, true}, {5, false}}, true},
    };
    for (const auto& c : cases) {
        CTalvixDoc doc;
        // Each case has a document of its own, so meshes of an earlier case cannot change the
        // answer.
        for (const auto& [count, shown] : c.meshes) doc.m_figures.push_back(meshOf(count, shown));
        EXPECT_EQ(na3dsHasWritableMesh(doc), c.writable) << c.label;
    }
}

TEST(TdsWriter, ExportTellsAFileThatCannotBeCreated) {
    QTemporaryDir dir;
    const QString path = dir.filePath("scene.3ds");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Three bytes of old content, against which the size after the successful export is compared.
    old.write("old");
    old.close();
    CTalvixDoc doc;
    std::wstring message;
    NaViewCamera camera;
    // A folder that cannot be created into.
    EXPECT_FALSE(naExport3dsFile(dir.filePath("missing/scene.3ds"), doc, camera, message));
    // The words, then the file and the system's reason.
    EXPECT_EQ(message, L"ファイルが書き込みモードで開けません。\n" +
                           dir.filePath("missing/scene.3ds").toStdWString() + L": " +
                           QString::fromLocal8Bit(std::strerror(ENOENT)).toStdWString());
    ASSERT_TRUE(naExport3dsFile(path, doc, camera, message));
    // More than the 3 old bytes shows that the export replaced the file.
    EXPECT_GT(QFileInfo(path).size(), 3);
}

// ---- the reader on hand-made files -----------------------------------------------------------

TEST(TdsReader, MaterialGroupsMakeOneMeshEachWithItsMaterial) {
    const QByteArray bytes = file(
        {material("A", {chunk(0xA020, {}, {chunk(0x0010, floats({1.0f, 0.5f, 0.0f}))}),
                        chunk(0xA040, {}, {chunk(0x0030, u16(150))})}),
         material("B", {chunk(0xA050, {}, {chunk(0x0031, f32(1.5f))})}),
         object("Two", chunk(0x4100, {},
                             {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}),
                              faces({{0, 1, 2}, {0, 2, 3}, {1, 4, 2}},
                                    {materialGroup("A", {0}), materialGroup("B", {1}),
                                     materialGroup("Unknown", {2})})})),
         object("All", chunk(0x4100, {},
                             {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                              faces({{0, 1, 2}, {0, 2, 3}}, {materialGroup("A", {})})}))});
    // The object Two yields two meshes, one for each known material it uses, and All yields one,
    // in the order of the file.
    Read r(bytes);
    ASSERT_TRUE(r.result.ok());
    ASSERT_EQ(r.list.size(), 3u);
    EXPECT_EQ(r.mesh(0)->getMaterial(), r.material("A"));
    EXPECT_EQ(r.mesh(1)->getMaterial(), r.material("B"));
    // The third face belongs to no known material: it is not imported.
    EXPECT_EQ(r.mesh(0)->getSolid()->getTriangleCount(), 1);
    EXPECT_EQ(r.mesh(1)->getSolid()->getTriangleCount(), 1);
    // Parts split from one object stay together in the group that carries the object's name.
    EXPECT_EQ(r.mesh(0)->getGroup(), r.mesh(1)->getGroup());
    // An empty face list stands for every face.
    EXPECT_EQ(r.mesh(2)->getSolid()->getTriangleCount(), 2);
    // Float colour 1.0 is 255, 0.5 is 128; percentage 150 is 1.0 of 128; a float stays as stored.
    EXPECT_EQ(r.material("A")->m_diffuseColor, 0x0080FFu);
    EXPECT_FLOAT_EQ(r.material("A")->m_shininess, 128.0f);
    // The chunk stores transparency, and opacity is 1 minus it: 1 - 1.5 = -0.5. Unlike the
    // percentage above, a float is not held to a range.
    EXPECT_FLOAT_EQ(r.material("B")->m_opacity, -0.5f);
}

TEST(TdsReader, MapsFillTheirChannelsWhereCornersHaveCoordinates) {
    QTemporaryDir dir;
    NaBmp image(4, 4);
    writeImageFile(image, dir.filePath("wood.png").toStdWString(), false);
    // A map chunk as the reader expects it: a percentage and the zero-terminated name of the image
    // file.
    auto map = [](int id, const char* name) {
        return chunk(id, {}, {chunk(0x0030, u16(100)), chunk(0xA300, str(name))});
    };
    // The map names differ in case from the file on disk; 0xA230 is the bump map.
    const QByteArray bytes =
        file({material("M", {map(0xA200, "WOOD.PNG"), map(0xA230, "wood.png"),
                             map(0xA204, "missing.png")}),
              object("T", chunk(0x4100, {},
                                {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                 // Coordinates for the first three points only.
                                 chunk(0x4140, u16(3) + floats({0, 0, 1, 0, 1, 1})),
                                 faces({{0, 1, 2}, {0, 2, 3}}, {materialGroup("M", {0, 1})})}))});
    Read r(bytes, dir.path());
    ASSERT_TRUE(r.result.ok());
    EXPECT_TRUE(r.result.unreadableImage);
    ASSERT_EQ(r.list.size(), 1u);
    Na3DViewTPolyMesh* m = r.mesh(0);
    for (int channel : {0, 1}) {
        Na3DViewTPolyMesh::TexList* l = m->getTexList(channel);
        ASSERT_NE(l, nullptr) << channel;
        ASSERT_EQ(l->size(), 2u);
        ASSERT_NE((*l)[0], nullptr);
        // The first triangle has corners 0, 1, 2 with the coordinates (0, 0), (1, 0), (1, 1), so u
        // of its second corner and v of its third are 1.
        EXPECT_FLOAT_EQ((*l)[0]->u[1], 1.0f);
        EXPECT_FLOAT_EQ((*l)[0]->v[2], 1.0f);
        // The second triangle uses point 3, which has no coordinates.
        EXPECT_EQ((*l)[1], nullptr);
    }
    EXPECT_EQ(m->getTexList(2), nullptr);
    // Both maps that could be read name the same image, yet each gets a texture of its own; the
    // missing image adds none and sets unreadableImage.
    EXPECT_EQ(r.additions->textures().size(), 2u);
}

TEST(TdsReader, ObjectsLightsAndCamerasByTheirFirstSubChunk) {
    const QByteArray bytes = file({
        // Only an object's first sub-chunk counts: this one is a hidden-object flag.
        chunk(0x4000, str("Hidden"), {chunk(0x4010, {}), chunk(0x4100, {}, {points({{0, 0, 0}})})}),
        object("Cam", chunk(0x4700, floats({10, 0, 0, 0, 0, 0, 5, 48}))),
        object("Lamp", chunk(0x4600, floats({0, 0, 5}),
                             {chunk(0x0011, QByteArray("\x10\x20\x30", 3)),
                              chunk(0x4610, floats({0, 0, 0, 30, 40}))})),
        // A light of position only reads nothing beyond its own 18 bytes.
        object("Bare", chunk(0x4600, floats({1, 1, 1}))),
        // A trailing sub-chunk of exactly 6 bytes is still read.
        chunk(0x0100, {}),
    });
    // Of the four objects, one becomes a camera and two become lights. The mesh in Hidden is
    // passed over since it is not the first sub-chunk.
    Read r(bytes);
    ASSERT_TRUE(r.result.ok());
    ASSERT_EQ(r.result.cameras.size(), 1u);
    EXPECT_EQ(r.result.cameras[0].name, L"Cam");
    EXPECT_FLOAT_EQ(r.result.cameras[0].bank, 5);
    EXPECT_FLOAT_EQ(r.result.cameras[0].lens, 48);
    // Groups for the two lights only.
    ASSERT_EQ(r.additions->groups().size(), 2u);
    ASSERT_EQ(r.list.size(), 2u);
    auto* lamp = dynamic_cast<Na3DViewLight*>(r.list[0]);
    ASSERT_NE(lamp, nullptr);
    // The bytes are stored red, green, blue, and red is the lowest byte of the colour value: 10 20
    // 30 reads as 0x302010.
    EXPECT_EQ(lamp->light().m_colour, 0x302010u);
    // Falloff 40 is the outer cone: spread 20 off the axis, attenuated from 30 / 40 of it.
    EXPECT_NEAR(lamp->light().m_spotAngle, 20 * 0.0174532925199433, 1e-9);
    EXPECT_NEAR(lamp->light().m_offCentreStart, 0.75, 1e-9);
    EXPECT_TRUE(lamp->light().m_attenuate);
    auto* bare = dynamic_cast<Na3DViewLight*>(r.list[1]);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->light().m_kind, NaLightFigure::kPoint);
    // Without a spot chunk the light is a point light and has no spread.
    EXPECT_NEAR(bare->light().m_spotAngle, 0, 1e-12);
}

TEST(TdsReader, AMaterialOfAKnownNameKeepsTheDocumentsOwn) {
    // The name is read in the legacy code page.
    const QByteArray bytes =
        file({material(QByteArray::fromStdString(naWideToLegacy(L"デフォルト")))});
    Read r(bytes);
    ASSERT_TRUE(r.result.ok());
    // The document already has a material of this name, so the one in the file is not added a
    // second time.
    EXPECT_TRUE(r.additions->materials().empty());
}

TEST(TdsReader, FacesTheIndexedBuildRefusesAreAddedOneByOne) {
    // Three triangles on one side, and a second copy of the first: the indexed build refuses
    // the sides used a third time.
    const QByteArray bytes = file({object(
        "Fan", chunk(0x4100, {},
                     {points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}),
                      faces({{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {0, 1, 9}})}))});
    // Faces 0, 1 and 2 all use the side between points 0 and 1, while the last face names corner 9
    // among points 0 to 4.
    Read r(bytes);
    ASSERT_TRUE(r.result.ok());
    ASSERT_EQ(r.list.size(), 1u);
    // The face with a corner beyond the points is dropped; the other three stay.
    EXPECT_EQ(r.mesh(0)->getSolid()->getTriangleCount(), 3);
}

TEST(TdsReader, BrokenFilesLeaveNothingBehind) {
    const QByteArray good = file({material("X"), squareObject("S")});
    // Bytes 2 to 5 of the file are the length of the main chunk, behind its two id bytes.
    QByteArray beyond = good;
    // The main chunk claims more than the file has.
    beyond.replace(2, 4, u32(static_cast<std::uint32_t>(good.size() + 5000)));
    // The empty material chunk is the last in the file, so its length is the last four bytes. A
    // value of 2 is less than the chunk's own header.
    QByteArray tiny = file({chunk(0xAFFF, {})});
    tiny.replace(tiny.size() - 4, 4, u32(2));
    const struct {
        const char* what;
        QByteArray bytes;
        std::wstring message;
    } cases[] = {
        {"not 4D 4D", QByteArray("\x4D\x4E", 2) + good.mid(2), na3dsForeignFileMessage()},
        {"empty", QByteArray(), na3dsForeignFileMessage()},
        {"length beyond the file", beyond, na3dsBrokenFileMessage()},
        {"length below 6", tiny, na3dsBrokenFileMessage()},
        {"cut short", good.left(good.size() - 3), na3dsBrokenFileMessage()},
        {"count beyond the chunk",
         file({material("Y"),
               object("P", chunk(0x4100, {}, {chunk(0x4110, u16(100) + floats({0, 0, 0}))}))}),
         na3dsBrokenFileMessage()},
        {"faces beyond the chunk",
         file({object("F", chunk(0x4100, {}, {chunk(0x4120, u16(3) + u16(0))}))}),
         na3dsBrokenFileMessage()},
        {"a float missing in a light", file({object("L", chunk(0x4600, floats({0, 0})))}),
         na3dsBrokenFileMessage()},
    };
    for (const auto& c : cases) {
        CTalvixDoc doc;
        NaExchangeAdditions additions(doc);
        // A figure that was in the list before stays; what the read made goes.
        std::vector<Na3DViewFigureBase*> list{new Na3DViewLight};
        // The sizes are wrong in different ways but end alike: first bytes other than 4D 4D mean a
        // foreign file, while a bad length or count below the main chunk means a broken one.
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        NaLoadMonitor monitor;
        const Na3dsReadResult r =
            naRead3ds(buffer, c.bytes.size(), QString(), additions, list, monitor);
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(list.size(), 1u) << c.what;
        // In several cases a valid material or object comes before the damage, so empty lists show
        // that what was already read has been taken back.
        EXPECT_TRUE(additions.materials().empty() && additions.groups().empty()) << c.what;
        // The light from before the read is still the test's own, so it is deleted here.
        for (auto* f : list) delete f;
    }
}

TEST(TdsReader, LongNamesAreCutAndAStopLeavesNothing) {
    const QByteArray bytes = file({material(QByteArray(3000, 'n')), squareObject("S")});
    Read r(bytes);
    ASSERT_TRUE(r.result.ok());
    ASSERT_EQ(r.additions->materials().size(), 1u);
    // 3000 characters are cut to 1023, and the rest of the file still reads, since the next chunk
    // is found by the stored length and not by the name.
    EXPECT_EQ(r.additions->materials()[0]->m_name.size(), 1023u);

    StopMonitor stop;
    // These are the bytes that were just read without trouble, so the empty results come from the
    // stop request alone. A stop is no error and therefore has no message.
    Read stopped(bytes, QString(), &stop);
    EXPECT_TRUE(stopped.result.stopped);
    EXPECT_TRUE(stopped.result.message.empty());
    EXPECT_TRUE(stopped.list.empty());
    EXPECT_TRUE(stopped.additions->materials().empty());
}

TEST(TdsReader, TheLoaderTurnsCamerasIntoEyePositionsAndCommitsOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("scene.3DS");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file({material("M"), squareObject("S", {materialGroup("M", {})}),
                  object("Cam1", chunk(0x4700, floats({10, 0, 0, 0, 0, 0, 0, 60}))),
                  object("Cam2", chunk(0x4700, floats({0, 10, 0, 0, 0, 0, 0, 0})))}));
    f.close();
    CTalvixDoc doc;
    std::vector<Na3DViewFigureBase*> list;
    NaLoadMonitor monitor;
    // The test makes no commit call, so the materials, groups and eye positions seen in the
    // document below were entered by the loader itself. The figures come back in list.
    const NaExchangeReadResult r = naRead3dsFile(doc, path, list, monitor);
    EXPECT_TRUE(r.message.empty());
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(doc.m_eyePositions.size(), 2u);
    EXPECT_EQ(doc.m_eyePositions[0]->name, L"Cam1");
    EXPECT_NEAR(doc.m_eyePositions[0]->perspectiveAngle, 20.0, 1e-9);
    // A lens of 0 asks for the widest angle, which the camera holds at 80.
    EXPECT_NEAR(doc.m_eyePositions[1]->perspectiveAngle, 80.0, 1e-9);
    EXPECT_EQ(doc.m_groups.size(), 1u);
    // The document's default material and M; finding M once in the name index shows that index and
    // list were filled together.
    EXPECT_EQ(doc.m_materials.size(), 2u);
    EXPECT_EQ(doc.m_materialNames.count(L"M"), 1u);
    // The test never moved the figures into the document, so it deletes them.
    for (auto* x : list) delete x;
}

// A file that gives no figure (chunks without a mesh, faces whose corners are no points, points
// at no finite place) is told with the words the DXF reader uses, and leaves the document as it
// was, opened or merged.
TEST(TdsReader, AFileWithNothingReadableIsToldAndChangesNothing) {
    // Passed through points(), it stays a NaN in the file, while 1e39 in the same case arrives as
    // infinity; both must count as no place.
    const double nan = std::nan("");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"materials and a camera only",
         file({material("M"), object("Cam", chunk(0x4700, floats({1, 0, 0, 0, 0, 0, 0, 50})))})},
        {"a face past the points",
         file({object(
             "S",
             chunk(0x4100, {}, {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), faces({{0, 1, 3}})}))})},
        {"points at no finite place",
         file({object("S", chunk(0x4100, {},
                                 {points({{0, 0, 0}, {nan, 0, 0}, {1, 1, 0}, {0, 1e39, 0}}),
                                  faces({{0, 1, 2}, {0, 2, 3}})}))})},
        {"a named object of no kind read", file({object("X", chunk(0x4010, u16(0)))})},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath("nothing.3ds");
        QFile f(path);
        // Opening for writing empties the file, so nothing of the previous case remains under the
        // shared name.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // Both ways of loading are tried on a new document each time, since either could leave
        // something behind.
        for (bool inserting : {true, false}) {
            CTalvixDoc doc;
            std::vector<Na3DViewFigureBase*> list;
            NaLoadMonitor monitor;
            const NaExchangeReadResult r = naRead3dsFile(doc, path, list, monitor, inserting);
            EXPECT_EQ(r.message, naDxfNothingReadableMessage()) << c.what;
            EXPECT_FALSE(r.stopped) << c.what;
            EXPECT_TRUE(list.empty()) << c.what;
            // Nothing may wait in items either, or a later commit would still change the document.
            EXPECT_TRUE(r.items.empty()) << c.what;
            EXPECT_EQ(doc.m_materials.size(), 1u) << c.what;
            EXPECT_TRUE(doc.m_groups.empty()) << c.what;
            EXPECT_TRUE(doc.m_eyePositions.empty()) << c.what;
        }
    }
    // One finite face among those that are not is read.
    const QByteArray one =
        file({object("S", chunk(0x4100, {},
                                {points({{0, 0, 0}, {nan, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                 faces({{0, 1, 2}, {0, 2, 3}})}))});
    // The first face uses the point with the NaN and is dropped; the second uses points 0, 2 and
    // 3, all finite, and is enough for the file to count as readable.
    Read r(one);
    ASSERT_TRUE(r.result.ok());
    ASSERT_EQ(r.list.size(), 1u);
    EXPECT_EQ(r.mesh(0)->getSolid()->getTriangleCount(), 1);
}

// The independent reader agrees with the writer on the triangle count.
TEST(TdsWriter, AssimpReadsTheSameTriangleCount) {
    const QString assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
    // The tool is optional on a test machine, so its absence skips the comparison instead of
    // failing it.
    if (assimp.isEmpty()) GTEST_SKIP() << "assimp (Debian assimp-utils) is not installed";
    QTemporaryDir dir;
    CTalvixDoc doc;
    addBox(doc, 0, doc.m_materials[0]);
    addBox(doc, 5, doc.m_materials[0]);
    const QString path = dir.filePath("boxes.3ds");
    std::wstring message;
    NaViewCamera camera;
    ASSERT_TRUE(naExport3dsFile(path, doc, camera, message));
    QProcess p;
    p.start(assimp, {QStringLiteral("info"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The exit code is checked before the output is searched, so a file the tool refuses is told
    // with its own words and not as a missing line.
    ASSERT_EQ(p.exitCode(), 0) << out.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Faces:\\s*(\\d+)")).match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    // Two boxes of 12 triangles each.
    EXPECT_EQ(m.captured(1).toInt(), 24);
}

}  // namespace tds_file_test_file
