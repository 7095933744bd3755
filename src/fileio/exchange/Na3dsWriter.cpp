/*
 * Turns a document into a 3DS chunk tree held in a byte array and saves it, with JPEG copies of
 * the mesh textures in the same folder. The writer first gathers the shown figures, then emits
 * materials, cameras and objects in that order, because the textured objects look up material
 * names that the material pass has registered. Surfaces of all kinds are reduced to point and
 * triangle lists, which pass through one routine that keeps them within 16-bit counts. Two queries
 * let a caller find out beforehand whether a mesh is too big or whether there is any face to
 * write. The file entry point opens the target before it builds the bytes and commits after all of
 * them are written.
 */
#include "fileio/exchange/Na3dsWriter.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaPartFigureWalk.h"
#include "document/NaViewCamera.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/metaball/NaMetaballSurface.h"
#include "fileio/exchange/Na3dsReader.h"
#include "fileio/exchange/NaExportLeftOut.h"
#include "fileio/exchange/NaFigureFaces.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaHashMix.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTextLineReader.h"
#include "foundation/NaTriangleTexCoords.h"
#include "foundation/NaWriteFailureMessage.h"
#include "implicit/NaImplicitManager.h"
#include "mesh/NaTPolyMesh.h"
#include "platform/NaSafeFileWriter.h"

namespace {

// Point and face counts are stored in 16 bits, so 65535 is the largest that can be written; 65536
// would wrap to 0.
constexpr int kMaxCount = 65535;

// The chunk tree in memory: a chunk's length is patched in when it is closed.
class ChunkBuffer {
public:
    // The target array is emptied at once and held by reference, so it must outlive the buffer,
    // and whatever the caller had in it is gone even if writing fails later.
    explicit ChunkBuffer(QByteArray& out) : m_out(out) { m_out.clear(); }

    // Returns an offset and not a pointer, since later appends may move the array's memory. The
    // zero length is a placeholder for end(), which has to be called with this same offset.
    std::size_t begin(std::uint16_t id) {
        const std::size_t start = static_cast<std::size_t>(m_out.size());
        u16(id);
        u32(0);
        return start;
    }
    // The length covers the six header bytes and everything appended since, nested chunks
    // included, so inner chunks must be closed before outer ones. A colour chunk with three bytes
    // gets 6 + 3 = 9, and the chunk around it 6 + 9 = 15.
    void end(std::size_t start) {
        const std::uint32_t length = static_cast<std::uint32_t>(m_out.size() - start);
        // The pointer is fetched anew here because the array may have moved since begin(); the 2
        // skips the id to reach the length field.
        char* p = m_out.data() + start + 2;
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    void u8(std::uint8_t v) { m_out.append(static_cast<char>(v)); }
    // Bytes are put out low first by shifting, so the result does not depend on the byte order of
    // the machine: 0x4D4D aside, 0x0002 becomes 02 00.
    void u16(std::uint16_t v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        m_out.append(b, 2);
    }
    void u32(std::uint32_t v) {
        char b[4];
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        m_out.append(b, 4);
    }
    // The value is narrowed to single precision, and its bits are copied with memcpy because
    // reading a float through an integer pointer is not allowed by the language. u32() then fixes
    // the byte order.
    void f32(double v) {
        const float f = static_cast<float>(v);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    // The text is converted to narrow characters first, and the zero byte marks its end, as no
    // length is stored with it.
    void string(const std::wstring& text) {
        m_out.append(QByteArray::fromStdString(naWideToLegacy(text)));
        u8(0);
    }

private:
    QByteArray& m_out;
};

// Colours are packed with red in the lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue
// 0x33.
std::uint8_t red(std::uint32_t c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
std::uint8_t green(std::uint32_t c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
std::uint8_t blue(std::uint32_t c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

// One registered extra material: a mesh material paired with a texture.
struct TexMaterial {
    std::wstring name;
    // Both pointers are borrowed from the document and compared by address, so two equal materials
    // at different addresses count as different pairs.
    const Na3DViewMaterial* material;
    const NaOpenGLTexture* texture;
};

// An object's data before it is cut to the format's u16 counts.
struct ObjectData {
    // Corner indices in a, b and c refer to positions in this list; u and v, when filled, run
    // parallel to it with one entry per point.
    std::vector<Na3DPoint> points;
    std::vector<float> u, v;  // empty: no mapping coordinates
    // Three parallel lists: triangle i has the corners a[i], b[i] and c[i], so they must stay the
    // same length.
    std::vector<int> a, b, c;
    std::wstring material;
};

// Faces gathered into an object's data, corners at the same place sharing one point.
class FaceGatherer {
public:
    explicit FaceGatherer(const std::wstring& material) { m_data.material = material; }
    // Adds a triangle even if some of its corners coincide. Two triangles with a common edge end
    // up with four points in all: the first gets 0, 1, 2, and the second reuses two of these and
    // adds 3.
    void add(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
        m_data.a.push_back(point(a));
        m_data.b.push_back(point(b));
        m_data.c.push_back(point(c));
    }
    const ObjectData& data() const { return m_data; }

private:
    // Coordinates are compared exactly, without a tolerance, so corners that differ by a rounding
    // error stay separate points.
    struct Place {
        double x, y, z;
        bool operator==(const Place& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct PlaceHash {
        std::size_t operator()(const Place& p) const {
            return static_cast<std::size_t>(
                naHash3(naHashBits(p.x), naHashBits(p.y), naHashBits(p.z)));
        }
    };
    int point(const Na3DPoint& p) {
        // The current point count is offered as the index, which is the slot the new point takes
        // if it is pushed right after. For a place already known, emplace leaves the stored index
        // alone and that one is returned.
        const auto [at, added] =
            m_index.emplace(Place{p.x, p.y, p.z}, static_cast<int>(m_data.points.size()));
        if (added) m_data.points.push_back(p);
        return at->second;
    }
    ObjectData m_data;
    std::unordered_map<Place, int, PlaceHash> m_index;
};

// A figure as the file gets it: one of the document's, or a copy of a part's figure moved to
// where a part reference shows it; `listed` is the figure of the document's list it comes from
// (itself, or the reference), whose group names the object.
struct WrittenFigure {
    // Not owned here: it points either into the document or to a copy kept alive by m_placed.
    Na3DViewFigureBase* figure;
    Na3DViewFigureBase* listed;
};

// The kinds the file holds as faces: meshes as they are, the other surfaces as the triangles
// they are drawn with.
bool is3dsFaceKind(NaFigureType type) {
    // gather() and na3dsHasWritableMesh() both rely on this list. A kind added here also needs a
    // fitting branch in writeObjects(), where whatever is not a light, mesh or single triangle is
    // handled as a surface.
    return type == kFigTriangleMesh || type == kFigTriangle || type == kFigNurbsSurface ||
           type == kFigSubdivisionSurface;
}

class Writer {
public:
    // The document and camera are kept by reference and must outlive the writer. The folder is
    // where the texture images go.
    Writer(QByteArray& out, const CTalvixDoc& document, const NaViewCamera& camera,
           const QString& folder)
        : m_buffer(out), m_document(document), m_camera(camera), m_folder(folder) {}

    // What the file cannot hold, by figure kind (meshes beyond the triangle limit not counted:
    // the export command tells of those before).
    const Na3dsLeftOut& leftOut() const { return m_leftOut; }

    // The order of the steps matters: gather() fills the figure lists, writeMaterials() reads the
    // placed copies and fills the registry, and writeObjects() takes the texture material names
    // from that registry.
    void write() {
        gather();
        const std::size_t main = m_buffer.begin(0x4D4D);
        const std::size_t version = m_buffer.begin(0x0002);
        m_buffer.u32(3);
        m_buffer.end(version);
        const std::size_t editor = m_buffer.begin(0x3D3D);
        writeMaterials();
        writeCameras();
        writeObjects();
        m_buffer.end(editor);
        m_buffer.end(main);
    }

private:
    // The figures the user sees, in list order: the document's shown figures, and for a shown
    // part reference the shown figures of its part, copied to where the reference shows them.
    void gather() {
        // The placement is null for a figure of the document itself and set for one shown through
        // a part reference. Returning true keeps the walk going.
        naForEachShownFigure(m_document, [this](Na3DViewFigureBase& f, const Na3DTMatrix* placement,
                                                Na3DViewFigureBase& listed) {
            const NaFigureType kind = f.getType();
            const int type = static_cast<int>(kind);
            // A light inside a part is not accepted here and ends up in the left-out count,
            // whereas the document's own lights are written.
            if (is3dsFaceKind(kind) || (kind == kFigLight && !placement)) {
                Na3DViewFigureBase* written = &f;
                if (placement) {
                    // The copy is moved, not the part's own figure, which other references may
                    // show elsewhere. Holding it by unique_ptr keeps its address valid when the
                    // vector grows, and m_written relies on that.
                    m_placed.emplace_back(f.clone());
                    m_placed.back()->transform(*placement);
                    written = m_placed.back().get();
                }
                m_written.push_back({written, &listed});
            } else if (isMetaballFigureType(kind) && !placement) {
                // The document's metaballs are written as the faces of their surface; those of a
                // part have no surface of their own.
                ++m_metaballs[type];
            } else {
                ++m_leftOut[type];
            }
            return true;
        });
    }

    // ---- materials --------------------------------------------------------------------------

    void colourChunk(std::uint16_t id, std::uint32_t colour) {
        const std::size_t outer = m_buffer.begin(id);
        const std::size_t inner = m_buffer.begin(0x0011);
        m_buffer.u8(red(colour));
        m_buffer.u8(green(colour));
        m_buffer.u8(blue(colour));
        m_buffer.end(inner);
        m_buffer.end(outer);
    }

    // Takes a fraction, not a number out of a hundred: the callers pass 0.5 for half.
    void floatPercentage(std::uint16_t id, double value) {
        const std::size_t outer = m_buffer.begin(id);
        const std::size_t inner = m_buffer.begin(0x0031);
        m_buffer.f32(value);
        m_buffer.end(inner);
        m_buffer.end(outer);
    }

    void materialBody(const std::wstring& name, const Na3DViewMaterial& m) {
        const std::size_t n = m_buffer.begin(0xA000);
        m_buffer.string(name);
        m_buffer.end(n);
        colourChunk(0xA010, m.m_ambientColor);
        colourChunk(0xA020, m.m_diffuseColor);
        colourChunk(0xA030, m.m_specularColor);
        // Scales the shininess from a range ending at 128 to a fraction, so 64 becomes 0.5.
        floatPercentage(0xA040, m.m_shininess / 128.0);
        // The file holds transparency, the complement of opacity: an opacity of 0.75 is written as
        // 0.25.
        floatPercentage(0xA050, 1.0 - m.m_opacity);
        floatPercentage(0xA053, m.m_reflectivity);
    }

    // Faces refer to their material by name alone, so a generated name must differ both from the
    // document's materials and from those registered so far.
    bool nameTaken(const std::wstring& name) const {
        for (const Na3DViewMaterial* m : m_document.m_materials)
            if (m->m_name == name) return true;
        for (const TexMaterial& t : m_registry)
            if (t.name == name) return true;
        return false;
    }

    void writeMaterials() {
        for (const Na3DViewMaterial* m : m_document.m_materials) {
            const std::size_t chunk = m_buffer.begin(0xAFFF);
            materialBody(m->m_name, *m);
            m_buffer.end(chunk);
        }
        // One extra material per (mesh material, texture) pair of the textured meshes, those
        // placed by part references included.
        std::vector<Na3DViewFigureBase*> meshes = m_document.m_figures;
        // The list begins with the document's own figures, taken without the shown test that
        // gather() applies, and the moved copies are added behind them.
        for (const std::unique_ptr<Na3DViewFigureBase>& f : m_placed) meshes.push_back(f.get());
        for (Na3DViewFigureBase* f : meshes) {
            if (f->getType() != kFigTriangleMesh) continue;
            auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
            // writeMesh() reads the same list 0; both must agree, or the pairs registered here
            // would not be found there.
            const Na3DViewTPolyMesh::TexList* list = mesh->getTexList(0);
            if (!list) continue;
            std::vector<const NaOpenGLTexture*> textures;
            // Collects the distinct textures in order of first use; triangles without coordinates
            // or without a texture are passed over.
            for (const NaTriangleTexCoords* t : *list)
                if (t && t->texture &&
                    std::find(textures.begin(), textures.end(), t->texture) == textures.end())
                    textures.push_back(t->texture);
            const Na3DViewMaterial* material = mesh->getMaterial();
            // Without a material there is nothing to pair the texture with. writeMesh() then finds
            // no entry and leaves the object's material name empty.
            if (!material) continue;
            for (const NaOpenGLTexture* texture : textures) {
                if (registered(material, texture)) continue;
                const auto& all = m_document.m_textures;
                auto at = std::find(all.begin(), all.end(), texture);
                // The number starts from the texture's place in the document, counted from 1, or
                // from 0 if it is not listed there, and goes up until the name is free. The third
                // texture gives TEX3; a second mesh material using the same texture finds that
                // taken and gets TEX4.
                long n = at == all.end() ? 0 : static_cast<long>(at - all.begin()) + 1;
                while (nameTaken(L"TEX" + std::to_wstring(n))) ++n;
                m_registry.push_back({L"TEX" + std::to_wstring(n), material, texture});
                const std::size_t chunk = m_buffer.begin(0xAFFF);
                materialBody(m_registry.back().name, *material);
                // The image name uses the registry size, which already includes the entry just
                // added. If the document's third texture is the first one registered, its material
                // is TEX3 while its image base is TEX1.
                textureMap(L"TEX" + std::to_wstring(m_registry.size()), *texture);
                m_buffer.end(chunk);
            }
        }
    }

    // The result points into the registry vector and would dangle after another entry is added;
    // writeMesh() uses it when the registry is complete.
    const TexMaterial* registered(const Na3DViewMaterial* material,
                                  const NaOpenGLTexture* texture) const {
        for (const TexMaterial& t : m_registry)
            if (t.material == material && t.texture == texture) return &t;
        return nullptr;
    }

    // Looks at the disk, so images from an earlier export and those written a moment ago in this
    // one both count as taken.
    bool exists(const QString& base) const {
        return QFileInfo::exists(QDir(m_folder).filePath(base + QStringLiteral(".jpg")));
    }

    // The texture's image as a JPEG file under a base name of at most 8 characters that is not
    // taken yet in the folder, and the map chunk naming it.
    void textureMap(const std::wstring& baseName, const NaOpenGLTexture& texture) {
        QString base = QString::fromStdWString(baseName).left(8);
        if (base.isEmpty()) base = QStringLiteral("tex");
        if (exists(base)) {
            // Tries suffixes 1 to 999, shortening the base first so that base and digits together
            // stay within 8 characters. With TEX1 taken the first try is TEX11; an 8-letter base
            // keeps 7 letters for one digit, 6 for two and 5 for three.
            for (int i = 1; i <= 999; ++i) {
                QString b = base;
                if (i < 10 && b.size() >= 7)
                    b.truncate(7);
                else if (i < 100 && b.size() >= 6)
                    b.truncate(6);
                else if (b.size() >= 5)
                    b.truncate(5);
                b += QString::number(i);
                if (!exists(b)) {
                    base = b;
                    break;
                }
            }
        }
        const QString file = base + QStringLiteral(".jpg");
        if (const NaBmp* image = texture.image())
            writeImageFile(*image, QDir(m_folder).filePath(file).toStdWString(), false);
        const std::size_t map = m_buffer.begin(0xA200);
        const std::size_t percent = m_buffer.begin(0x0030);
        // This percentage is a whole number out of a hundred, unlike the fractions
        // floatPercentage() writes; 100 applies the map in full.
        m_buffer.u16(100);
        m_buffer.end(percent);
        const std::size_t name = m_buffer.begin(0xA300);
        m_buffer.string(file.toStdWString());
        m_buffer.end(name);
        m_buffer.end(map);
    }

    // ---- cameras ----------------------------------------------------------------------------

    void writeCameras() {
        for (const Na3DViewEyePosition* eye : m_document.m_eyePositions) {
            // Starts from a fresh copy of the view's camera for each position, so settings changed
            // for one position, such as the forced perspective below, do not carry over to the
            // next.
            NaViewCamera camera = m_camera;
            eye->applyToCamera(camera);
            // An orthographic position is written as the perspective camera of the default
            // angle seeing the same target from the same direction.
            if (!camera.perspective) {
                camera.perspective = true;
                camera.setPerspectiveAngle(20.0);
            }
            Na3DPoint position, direction, up;
            camera.getEye(position, direction, up);
            const std::size_t object = m_buffer.begin(0x4000);
            m_buffer.string(eye->name);
            const std::size_t chunk = m_buffer.begin(0x4700);
            point(position);
            // The format wants a target point, not a direction, so the direction is added to the
            // position.
            point(position + direction);
            m_buffer.f32(eye->angles[0]);
            // The format stores a lens length in place of an angle, hence the conversion.
            m_buffer.f32(na3dsLensFromHalfAngle(camera.getPerspectiveAngle()));
            m_buffer.end(chunk);
            m_buffer.end(object);
        }
    }

    void point(const Na3DPoint& p) {
        m_buffer.f32(p.x);
        m_buffer.f32(p.y);
        m_buffer.f32(p.z);
    }

    // ---- objects ----------------------------------------------------------------------------

    void writeObjects() {
        // Objects follow the order of the gathered list, with the metaball surface last. The casts
        // below rest on the type test before them, and the final branch receives just the NURBS
        // and subdivision surfaces, as gather() lets no other kind through.
        for (const WrittenFigure& w : m_written) {
            Na3DViewFigureBase& f = *w.figure;
            if (f.getType() == kFigLight) {
                writeLight(static_cast<Na3DViewLight&>(f).light());
            } else if (f.getType() == kFigTriangleMesh) {
                writeMesh(static_cast<Na3DViewTPolyMesh&>(f), w.listed);
            } else if (f.getType() == kFigTriangle) {
                const auto* t = static_cast<const Na3DTriangle*>(f.m_geometry);
                // A lone triangle takes the same route as the surfaces, so coinciding corners
                // share a point here too.
                FaceGatherer faces(materialName(f.getMaterial()));
                faces.add(t->getPoint0(), t->getPoint1(), t->getPoint2());
                writeObject(w.listed, faces.data());
            } else {
                writeSurface(f, w.listed);
            }
        }
        // The metaballs blend into one surface and cannot be written singly. If that surface
        // yields no faces, the counts set aside by gather() are added to what was left out.
        if (!writeMetaballSurface())
            for (const auto& [type, count] : m_metaballs) m_leftOut[type] += count;
    }

    static std::wstring materialName(const Na3DViewMaterial* material) {
        return material ? material->m_name : std::wstring();
    }

    // A NURBS or subdivision surface as the triangles it is drawn with: one object for each
    // material its faces show.
    void writeSurface(Na3DViewFigureBase& f, Na3DViewFigureBase* listed) {
        // A vector and not a map keyed by pointer, so that the objects come out in the order in
        // which their materials first appear. Faces without a material form a group of their own
        // with an empty name.
        std::vector<std::pair<const Na3DViewMaterial*, FaceGatherer>> byMaterial;
        int collapsed = 0;
        naForEachSurfaceFace(
            f,
            [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
                Na3DViewMaterial* material) {
                auto at = std::find_if(byMaterial.begin(), byMaterial.end(),
                                       [material](const auto& m) { return m.first == material; });
                if (at == byMaterial.end()) {
                    byMaterial.emplace_back(material, FaceGatherer(materialName(material)));
                    // Adding an entry may move the vector's storage and invalidate the iterator,
                    // so it is set again before use.
                    at = byMaterial.end() - 1;
                }
                at->second.add(a, b, c);
            },
            &collapsed);
        // The test avoids an entry with a count of zero, which indexing the map would otherwise
        // create.
        if (collapsed > 0) m_leftOut[kNaLeftOutCollapsedFaces] += collapsed;
        for (const auto& [material, faces] : byMaterial) writeObject(listed, faces.data());
    }

    // The polygons the metaball surface holds now, as one object of the document's first
    // material; false when there are none.
    bool writeMetaballSurface() {
        auto* manager = NaMetaballSurface::of(m_document);
        if (!manager) return false;
        int count = 0;
        NaImplicitManager_Polygon** polygons = manager->getAllPolygons(count);
        if (!polygons) return false;
        // Frees the array of pointers on every way out of the function; the polygons it points to
        // are not deleted here.
        const std::unique_ptr<NaImplicitManager_Polygon*[]> held(polygons);
        FaceGatherer faces(materialName(
            m_document.m_materials.empty() ? nullptr : m_document.m_materials.front()));
        for (int p = 0; p < count; ++p) {
            const NaImplicitManager_Polygon* poly = polygons[p];
            auto at = [poly, manager](int k) { return manager->positionOf(*poly->vertices[k]); };
            // Cuts the polygon into a fan around vertex 0. Four vertices give (1, 0, 2) and (2, 0,
            // 3), both running against the polygon's own vertex order; fewer than three vertices
            // give no face.
            for (int k = 2; k < poly->count; ++k) faces.add(at(k - 1), at(0), at(k));
        }
        if (faces.data().a.empty()) return false;
        // No single figure stands behind this surface, so null is passed and objectName() falls
        // back to a numbered name.
        writeObject(nullptr, faces.data());
        return true;
    }

    void writeLight(const NaLightFigure& light) {
        ++m_lightCount;
        const std::size_t object = m_buffer.begin(0x4000);
        m_buffer.string(L"LIGHT" + std::to_wstring(m_lightCount));
        const std::size_t chunk = m_buffer.begin(0x4600);
        point(light.m_position);
        const std::size_t colour = m_buffer.begin(0x0011);
        // Applies the strength and limits the result before the cast, because converting a double
        // outside the target's range is undefined. 200 at strength 1.5 is 300 and becomes 255; 255
        // at 0.3 is 76.5 and becomes 76. The negated test also turns a NaN into 0.
        auto scaled = [&](std::uint8_t c) {
            const double v = c * light.m_strength;
            if (!(v > 0.0)) return std::uint8_t{0};
            return v >= 255.0 ? std::uint8_t{255} : static_cast<std::uint8_t>(v);
        };
        m_buffer.u8(scaled(red(light.m_colour)));
        m_buffer.u8(scaled(green(light.m_colour)));
        m_buffer.u8(scaled(blue(light.m_colour)));
        m_buffer.end(colour);
        if (light.m_kind == NaLightFigure::kSpot) {
            // The outer cone's full angle is twice the spread; the inner cone ends where the
            // attenuation towards the edge starts.
            const double falloff = 2.0 * light.m_spotAngle * 57.2957795130823;
            // The clamp keeps the inner cone from exceeding the outer one or turning negative;
            // without attenuation the two are equal.
            const double ratio =
                light.m_offCentreAttenuation ? std::clamp(light.m_offCentreStart, 0.0, 1.0) : 1.0;
            const std::size_t spot = m_buffer.begin(0x4610);
            // As with the cameras, a point to aim at is stored, not a direction.
            point(light.m_position + light.m_direction);
            m_buffer.f32(falloff * ratio);
            m_buffer.f32(falloff);
            m_buffer.end(spot);
        }
        m_buffer.end(chunk);
        m_buffer.end(object);
    }

    // The group's name of the figure the object comes from, else "PMESH" and the object's
    // number.
    std::wstring objectName(Na3DViewFigureBase* figure) const {
        // Figures of one group, and the pieces of a cut object, all receive the same group name.
        // The counter advances for them as well, so an unnamed object after one grouped object is
        // PMESH2.
        if (Na3DViewFigureGroup* g = figure ? figure->getGroup() : nullptr) return g->m_name;
        return L"PMESH" + std::to_wstring(m_meshCount);
    }

    void writeMesh(Na3DViewTPolyMesh& mesh, Na3DViewFigureBase* listed) {
        NaTPolyMesh* solid = mesh.getSolid();
        if (!solid) return;
        const int triangles = solid->getTriangleCount();
        // The limit applies to the whole mesh, before it is split by texture. A larger mesh is
        // skipped without being counted; na3dsHasTooLargeMesh() is there to report it.
        if (triangles < 1 || triangles > kMaxCount) return;
        const Na3DViewMaterial* material = mesh.getMaterial();
        const std::wstring materialName = material ? material->m_name : std::wstring();
        const Na3DViewTPolyMesh::TexList* list = mesh.getTexList(0);
        bool textured = false;
        if (list)
            for (const NaTriangleTexCoords* t : *list) textured = textured || (t && t->texture);
        if (!textured) {
            ObjectData data;
            data.material = materialName;
            data.points.reserve(static_cast<std::size_t>(solid->getPointCount()));
            // All points are copied in the solid's order, so the triangle indices fetched next fit
            // without translation. There may be more than 65535 of them even when the triangles
            // are within the limit; writeObject() deals with that.
            for (int i = 0; i < solid->getPointCount(); ++i) data.points.push_back(*solid->getPoint(i));
            solid->GetTriangleIndices(data.a, data.b, data.c);
            writeObject(listed, data);
            return;
        }
        std::vector<std::vector<int>> vertexPoints, c0, c1, c2, areaTriangles;
        std::vector<std::vector<float>> vu, vv;
        // Splits the mesh into areas of one texture, since an object carries a single material.
        // The outer vectors run parallel, one entry per area, and the corner indices count within
        // the area's own points.
        solid->GetSameTexAreaData(vertexPoints, vu, vv, c0, c1, c2, areaTriangles, list);
        for (std::size_t area = 0; area < vertexPoints.size(); ++area) {
            // Guards the front() call below, which needs at least one triangle.
            if (areaTriangles[area].empty()) continue;
            const int first = areaTriangles[area].front();
            // The area's first triangle stands for all of it. The bounds test covers a coordinate
            // list shorter than the triangle list.
            const NaTriangleTexCoords* t =
                static_cast<std::size_t>(first) < list->size() ? (*list)[first] : nullptr;
            ObjectData data;
            data.points.reserve(vertexPoints[area].size());
            for (int p : vertexPoints[area]) data.points.push_back(*solid->getPoint(p));
            data.a = c0[area];
            data.b = c1[area];
            data.c = c2[area];
            data.material = materialName;
            // An untextured area keeps the mesh's own material and gets no mapping coordinates. A
            // textured one switches to the registered material, if there is one.
            if (t && t->texture) {
                data.u = vu[area];
                data.v = vv[area];
                if (const TexMaterial* r = registered(material, t->texture)) data.material = r->name;
            }
            writeObject(listed, data);
        }
    }

    // Writes the object, cut into pieces of at most 65535 points and 65535 triangles where it
    // has more: a piece takes triangles in order while they and their corners fit.
    void writeObject(Na3DViewFigureBase* named, const ObjectData& data) {
        // Data within both limits goes out unchanged, unused points included. When it has to be
        // cut, points that no triangle uses are dropped, because pieces are built from triangle
        // corners.
        if (data.points.size() <= static_cast<std::size_t>(kMaxCount) &&
            data.a.size() <= static_cast<std::size_t>(kMaxCount)) {
            writePiece(named, data);
            return;
        }
        ObjectData piece;
        // Maps an index in the full data to its index in the current piece, and is valid for that
        // piece alone.
        std::map<int, int> local;
        // Writes the current piece and clears it together with the index map; if the map were
        // kept, the next piece would refer to points it does not contain. The material is set here
        // because the reset wipes it.
        auto flush = [&] {
            if (piece.a.empty()) return;
            piece.material = data.material;
            writePiece(named, piece);
            piece = ObjectData();
            local.clear();
        };
        const bool mapped = !data.u.empty();
        auto vertex = [&](int i) {
            auto it = local.find(i);
            if (it != local.end()) return it->second;
            const int n = static_cast<int>(piece.points.size());
            local.emplace(i, n);
            piece.points.push_back(data.points[static_cast<std::size_t>(i)]);
            if (mapped) {
                piece.u.push_back(data.u[static_cast<std::size_t>(i)]);
                piece.v.push_back(data.v[static_cast<std::size_t>(i)]);
            }
            return n;
        };
        for (std::size_t t = 0; t < data.a.size(); ++t) {
            int fresh = 0;
            // Counts the corners not yet in the piece. With 65534 points present, a triangle
            // bringing two new ones would make 65536, so the piece is closed first. A corner
            // repeated within a triangle may be counted twice, which at worst closes a piece
            // early.
            for (int k : {data.a[t], data.b[t], data.c[t]}) fresh += local.count(k) ? 0 : 1;
            if (piece.points.size() + static_cast<std::size_t>(fresh) >
                    static_cast<std::size_t>(kMaxCount) ||
                piece.a.size() == static_cast<std::size_t>(kMaxCount))
                flush();
            // Has to come after the possible flush, as vertex() numbers points within the current
            // piece. Corners shared with the previous piece are copied again into the new one.
            piece.a.push_back(vertex(data.a[t]));
            piece.b.push_back(vertex(data.b[t]));
            piece.c.push_back(vertex(data.c[t]));
        }
        // Writes the last, partly filled piece; it does nothing if there were no triangles.
        flush();
    }

    void writePiece(Na3DViewFigureBase* named, const ObjectData& data) {
        // Raised before the name is made, so the first numbered object is PMESH1.
        ++m_meshCount;
        const std::size_t object = m_buffer.begin(0x4000);
        m_buffer.string(objectName(named));
        const std::size_t tri = m_buffer.begin(0x4100);

        const std::size_t points = m_buffer.begin(0x4110);
        // The casts to 16 bits in this function lose nothing because writeObject() has already
        // limited points and triangles to 65535.
        m_buffer.u16(static_cast<std::uint16_t>(data.points.size()));
        for (const Na3DPoint& p : data.points) point(p);
        m_buffer.end(points);

        if (!data.u.empty()) {
            const std::size_t mapping = m_buffer.begin(0x4140);
            m_buffer.u16(static_cast<std::uint16_t>(data.u.size()));
            for (std::size_t i = 0; i < data.u.size(); ++i) {
                m_buffer.f32(data.u[i]);
                m_buffer.f32(data.v[i]);
            }
            m_buffer.end(mapping);
        }

        const std::size_t axes = m_buffer.begin(0x4160);
        // Three unit axes followed by an origin at zero: an identity frame, matching points that
        // are written in their final place.
        for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0})
            m_buffer.f32(v);
        m_buffer.end(axes);

        const std::size_t colour = m_buffer.begin(0x4165);
        m_buffer.u8(0x00);
        m_buffer.u8(0x20);
        m_buffer.end(colour);

        const std::size_t count = data.a.size();
        const std::size_t faces = m_buffer.begin(0x4120);
        m_buffer.u16(static_cast<std::uint16_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            m_buffer.u16(static_cast<std::uint16_t>(data.a[i]));
            m_buffer.u16(static_cast<std::uint16_t>(data.b[i]));
            m_buffer.u16(static_cast<std::uint16_t>(data.c[i]));
            m_buffer.u16(0x0007);
        }
        // The material group is nested in the face chunk and lists all faces from 0 to count - 1.
        // One group per object is why the callers split their faces by material or texture
        // beforehand.
        const std::size_t group = m_buffer.begin(0x4130);
        m_buffer.string(data.material);
        m_buffer.u16(static_cast<std::uint16_t>(count));
        for (std::size_t i = 0; i < count; ++i) m_buffer.u16(static_cast<std::uint16_t>(i));
        m_buffer.end(group);
        m_buffer.end(faces);

        m_buffer.end(tri);
        m_buffer.end(object);
    }

    ChunkBuffer m_buffer;
    const CTalvixDoc& m_document;
    const NaViewCamera& m_camera;
    QString m_folder;
    // Filled by writeMaterials() and read by writeMesh(); the list stays fixed once objects are
    // being written.
    std::vector<TexMaterial> m_registry;
    std::vector<WrittenFigure> m_written;
    // Owns the moved copies that m_written points to, so it must not be cleared before the objects
    // are written.
    std::vector<std::unique_ptr<Na3DViewFigureBase>> m_placed;
    // Added to by both gather() and writeObjects(), so it is complete only once write() has
    // returned.
    Na3dsLeftOut m_leftOut;
    // Kept apart from m_leftOut until it is known whether the metaball surface could be written.
    Na3dsLeftOut m_metaballs;
    int m_lightCount = 0;
    int m_meshCount = 0;
};

}  // namespace

// The callback returns false at the first mesh over the limit, which stops the walk and makes it
// report false; hence the negation. 65535 triangles still pass, 65536 do not. Meshes placed by
// part references are checked too, while other surfaces are not, since they are cut into pieces.
bool na3dsHasTooLargeMesh(const CTalvixDoc& document) {
    return !naForEachShownFigure(
        document, [](Na3DViewFigureBase& f, const Na3DTMatrix*, Na3DViewFigureBase&) {
            if (f.getType() != kFigTriangleMesh) return true;
            const NaTPolyMesh* s = static_cast<Na3DViewTPolyMesh&>(f).getSolid();
            return !(s && s->getTriangleCount() > kMaxCount);
        });
}

// Uses the same early stop, here at the first figure that gives faces. Lights do not count, nor do
// meshes that are empty or over the limit; for the other face kinds their presence is enough.
bool na3dsHasWritableMesh(const CTalvixDoc& document) {
    bool metaballs = false;
    const bool faces = !naForEachShownFigure(
        document,
        [&metaballs](Na3DViewFigureBase& f, const Na3DTMatrix* placement, Na3DViewFigureBase&) {
            const NaFigureType kind = f.getType();
            if (kind == kFigTriangleMesh) {
                const NaTPolyMesh* s = static_cast<Na3DViewTPolyMesh&>(f).getSolid();
                return !(s && s->getTriangleCount() >= 1 && s->getTriangleCount() <= kMaxCount);
            }
            // Remembers the document's own metaballs and goes on looking. The flag is used only if
            // the walk reaches its end, so an early stop cannot leave it incomplete.
            metaballs = metaballs || (isMetaballFigureType(kind) && !placement);
            return !is3dsFaceKind(kind);
        });
    if (faces) return true;
    const auto* manager = metaballs ? NaMetaballSurface::of(document) : nullptr;
    return manager && manager->getPolygonCount() > 0;
}

// On failure the message is set and the result is false, but the output array may hold a partial
// tree, and texture images already written stay on disk. The left-out counts are optional and are
// filled on success alone.
bool naWrite3ds(QByteArray& out, const CTalvixDoc& document, const NaViewCamera& camera,
                const QString& imageFolder, std::wstring& message, Na3dsLeftOut* leftOut) {
    try {
        Writer writer(out, document, camera, imageFolder);
        writer.write();
        if (leftOut) *leftOut = writer.leftOut();
        return true;
    } catch (const NaException<int>& e) {
        e.getMessage(message);
    } catch (const std::bad_alloc&) {
        message = L"メモリが不足しているため、ファイルを書き出せませんでした。";
    }
    return false;
}

bool naExport3dsFile(const QString& path, const CTalvixDoc& document, const NaViewCamera& camera,
                     std::wstring& message) {
    // Opened before anything is built, so a path that cannot be opened fails before any texture
    // image is written beside it.
    NaSafeFileWriter writer(path);
    if (!writer.open(QIODevice::WriteOnly)) {
        message = naWriteFailureMessage(writer);
        return false;
    }
    QByteArray bytes;
    Na3dsLeftOut leftOut;
    if (!naWrite3ds(bytes, document, camera, QFileInfo(path).absolutePath(), message, &leftOut)) {
        writer.cancelWriting();
        return false;
    }
    // A short write counts as a failure, and the order of the two tests means commit() runs only
    // after all bytes were accepted.
    if (writer.write(bytes) != bytes.size() || !writer.commit()) {
        writer.cancelWriting();
        message = naWriteFailureMessage(writer);
        return false;
    }
    // The message is also set on success, with what could not be exported, so callers must judge
    // by the return value and not by the text.
    message = naExportLeftOutMessage(L"3DS", leftOut);
    return true;
}
