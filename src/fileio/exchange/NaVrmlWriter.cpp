/*
 * Writes a document's shown triangle meshes as VRML 1.0 text, with the images of their textures in
 * the same folder. naExportVrmlFile has naVrmlText build the whole text in memory, then writes the
 * images, and commits the text file last. VrmlBuilder appends to a single buffer, so the order of
 * its calls is the order in the file: header line, then the meshes in list order, until take()
 * hands the result over. On the way it collects the textures it meets with the file names given to
 * them, which tie the text to the images written later.
 */
#include "fileio/exchange/NaVrmlWriter.h"

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <map>
#include <new>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTriangleTexCoords.h"
#include "foundation/NaWriteFailureMessage.h"
#include "mesh/NaTPolyMesh.h"
#include "platform/NaSafeFileWriter.h"

namespace {

// Radians in one degree: VRML takes angles in radians, the figures' smoothing angle is in degrees.
constexpr double kVrmlDegree = 0.0174532925199433;

// "%f" in the C locale.
void real(QByteArray& out, double v) {
    // The largest double needs a sign, 309 digits, the point and 6 decimals, 317 characters in
    // all, so the conversion cannot run out of room and its error code is not looked at.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out.append(buf, static_cast<qsizetype>(r.ptr - buf));
}

void integer(QByteArray& out, int v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<qsizetype>(r.ptr - buf));
}

void line(QByteArray& out, const char* text) {
    out.append(text);
    out.append("\r\n");
}

// Red is the lowest byte of `c`, then green, then blue; the top byte is ignored. 0x000080FF gives
// "1.000000 0.501961 0.000000".
void colour(QByteArray& out, const char* field, uint32_t c) {
    out.append(field);
    out.append(" [");
    real(out, (c & 0xFF) / 255.0);
    out.append(' ');
    real(out, ((c >> 8) & 0xFF) / 255.0);
    out.append(' ');
    real(out, ((c >> 16) & 0xFF) / 255.0);
    out.append("]\r\n");
}

// A file name as an SFString: quoted only when it would not read as one word.
QByteArray fileNameString(const QString& name) {
    // Testing single bytes is enough, since no byte of a multi-byte UTF-8 character equals an
    // ASCII one. An empty name is not plain either and comes out as a pair of quotes.
    const QByteArray bytes = name.toUtf8();
    bool plain = !bytes.isEmpty();
    for (char c : bytes)
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#' || c == ',') plain = false;
    if (plain) return bytes;
    QByteArray quoted = "\"";
    for (char c : bytes) {
        if (c == '"' || c == '\\') quoted.append('\\');
        quoted.append(c);
    }
    quoted.append('"');
    return quoted;
}

class VrmlBuilder {
public:
    explicit VrmlBuilder(const QString& baseName) : m_baseName(baseName) {}

    void mesh(Na3DViewTPolyMesh* f) {
        NaTPolyMesh* s = f->getSolid();
        // A mesh without triangles adds nothing to the text, and it is not counted among the
        // figures left out.
        if (!s || s->getTriangleCount() == 0) return;
        const Na3DViewTPolyMesh::TexList* channel = f->getTexList(0);
        bool textured = false;
        if (channel)
            for (const NaTriangleTexCoords* r : *channel) textured = textured || r != nullptr;
        if (!textured) {
            // Without a texture record the mesh goes out as one node. The list maps every point to
            // itself, so the solid's own triangle indices fit the written points unchanged.
            std::vector<int> points(static_cast<size_t>(s->getPointCount()));
            for (size_t i = 0; i < points.size(); ++i) points[i] = static_cast<int>(i);
            std::vector<int> c0, c1, c2;
            s->GetTriangleIndices(c0, c1, c2);
            open(f);
            coordinates(*s, points);
            faces(c0, c1, c2);
            line(m_out, "}");
            return;
        }
        std::vector<std::vector<int>> vertexPoints, c0, c1, c2, triangles;
        std::vector<std::vector<float>> us, vs;
        s->GetSameTexAreaData(vertexPoints, us, vs, c0, c1, c2, triangles, channel);
        for (size_t a = 0; a < vertexPoints.size(); ++a) {
            if (triangles[a].empty()) continue;
            open(f);
            // The area's first triangle stands for all of it when the texture is looked up. The
            // channel may be shorter than the triangle list; a triangle beyond its end has no
            // record, and its area is written without a texture.
            const int first = triangles[a].front();
            const NaTriangleTexCoords* record =
                static_cast<size_t>(first) < channel->size() ? (*channel)[first] : nullptr;
            if (record && record->texture) {
                line(m_out, "Texture2");
                line(m_out, "{");
                m_out.append(" filename ");
                m_out.append(fileNameString(textureFile(record->texture)));
                m_out.append("\r\n");
                line(m_out, " wrapS REPEAT");
                line(m_out, " wrapT REPEAT");
                line(m_out, "}");
                // No separate texture indices are written, so the coordIndex of the faces serves
                // both lists: the pair at position v must belong to the point at position v of
                // vertexPoints[a].
                line(m_out, "TextureCoordinate2");
                line(m_out, "{");
                line(m_out, "point");
                line(m_out, "[");
                for (size_t v = 0; v < us[a].size(); ++v) {
                    m_out.append(' ');
                    real(m_out, us[a][v]);
                    m_out.append(' ');
                    real(m_out, vs[a][v]);
                    m_out.append(v + 1 < us[a].size() ? ",\r\n" : "\r\n");
                }
                line(m_out, "]");
                line(m_out, "}");
            }
            coordinates(*s, vertexPoints[a]);
            faces(c0[a], c1[a], c2[a]);
            line(m_out, "}");
        }
    }

    // Moves the buffer and the texture list out, so it is the last call on a builder.
    NaVrmlText take() {
        NaVrmlText t;
        t.text = std::move(m_out);
        t.textures = std::move(m_textures);
        return t;
    }

    void start() { line(m_out, "#VRML V1.0 ascii"); }

private:
    // Textures are told apart by pointer, not by content: areas and figures that share a texture
    // object name the same image, which is then written once.
    QString textureFile(NaOpenGLTexture* texture) {
        for (const auto& [t, name] : m_textures)
            if (t == texture) return name;
        const QString name = QStringLiteral("%1_%2.png").arg(m_baseName).arg(m_textures.size() + 1);
        m_textures.emplace_back(texture, name);
        return name;
    }

    // Starts a Separator and leaves it open: the caller adds coordinates and faces and then writes
    // the closing "}". The Separator keeps the material and texture of one mesh from reaching the
    // next.
    void open(Na3DViewTPolyMesh* f) {
        line(m_out, "Separator");
        line(m_out, "{");
        line(m_out, "ShapeHints");
        line(m_out, "{");
        line(m_out, "faceType CONVEX");
        m_out.append("creaseAngle ");
        // A smoothing angle of 31 is written as 30 degrees, 0.523599.
        real(m_out, (f->m_smoothingAngle - 1) * kVrmlDegree);
        m_out.append("\r\n");
        line(m_out, "}");
        line(m_out, "Material");
        line(m_out, "{");
        const Na3DViewMaterial* m = f->getMaterial();
        // Declared in the function's scope, not inside the test, because `m` may point to it until
        // the last field is written.
        const Na3DViewMaterial fallback(L"");
        if (!m) m = &fallback;
        colour(m_out, " ambientColor", m->m_ambientColor);
        colour(m_out, " diffuseColor", m->m_diffuseColor);
        colour(m_out, " specularColor", m->m_specularColor);
        colour(m_out, " emissiveColor", m->m_emissionColor);
        // VRML's shininess runs from 0 to 1; the material's from 0 to 128.
        m_out.append(" shininess ");
        real(m_out, m->m_shininess / 128.0);
        m_out.append("\r\n transparency ");
        real(m_out, 1.0 - m->m_opacity);
        m_out.append("\r\n");
        line(m_out, "}");
    }

    void coordinates(const NaTPolyMesh& s, const std::vector<int>& points) {
        line(m_out, "Coordinate3");
        line(m_out, "{");
        line(m_out, "point");
        line(m_out, "[");
        for (size_t i = 0; i < points.size(); ++i) {
            const Na3DPoint& p = *s.getPoint(points[i]);
            // Narrowed to float before printing, so digits beyond single precision are rounded
            // away: 1234567.891 is written as 1234567.875000.
            real(m_out, static_cast<float>(p.x));
            m_out.append(' ');
            real(m_out, static_cast<float>(p.y));
            m_out.append(' ');
            real(m_out, static_cast<float>(p.z));
            m_out.append(i + 1 < points.size() ? ",\r\n" : "\r\n");
        }
        line(m_out, "]");
        line(m_out, "}");
    }

    void faces(const std::vector<int>& c0, const std::vector<int>& c1, const std::vector<int>& c2) {
        line(m_out, "IndexedFaceSet");
        line(m_out, "{");
        line(m_out, "coordIndex");
        line(m_out, "[");
        // The three lists run in parallel, one entry a triangle. The -1 closes each face, so
        // triangle 0, 1, 2 becomes "0, 1, 2, -1"; only the last line drops the comma after it.
        for (size_t i = 0; i < c0.size(); ++i) {
            integer(m_out, c0[i]);
            m_out.append(", ");
            integer(m_out, c1[i]);
            m_out.append(", ");
            integer(m_out, c2[i]);
            m_out.append(i + 1 < c0.size() ? ", -1,\r\n" : ", -1\r\n");
        }
        line(m_out, "]");
        line(m_out, "}");
    }

    QString m_baseName;
    QByteArray m_out;
    std::vector<std::pair<NaOpenGLTexture*, QString>> m_textures;
};

}  // namespace

NaVrmlText naVrmlText(CTalvixDoc& document, const QString& baseName) {
    VrmlBuilder builder(baseName);
    builder.start();
    NaExportLeftOut leftOut;
    for (Na3DViewFigureBase* f : document.m_figures) {
        // Hidden figures are passed over without being counted; only shown ones of other types
        // reach leftOut.
        if (!f->isShown()) continue;
        if (f->getType() == kFigTriangleMesh)
            builder.mesh(static_cast<Na3DViewTPolyMesh*>(f));
        else
            ++leftOut[static_cast<int>(f->getType())];
    }
    NaVrmlText text = builder.take();
    text.leftOut = std::move(leftOut);
    return text;
}

bool naExportVrmlFile(const QString& path, CTalvixDoc& document, std::wstring& message) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only the last extension is cut: "gear.v2.wrl" gives the base "gear.v2", which begins the
    // image names.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    NaVrmlText vrml;
    try {
        // Built before the target is opened, so running out of memory here leaves an existing file
        // untouched. The result holds plain texture pointers, so the textures must stay alive
        // until the images are written.
        vrml = naVrmlText(document, base);
    } catch (const std::bad_alloc&) {
        message = L"ファイルの書き込み中にエラーが発生しました。";
        return false;
    }
    NaSafeFileWriter file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        message = naWriteFailureMessage(file);
        return false;
    }
    // The images first: a file that names images that could not be written is not made.
    const QDir folder = info.absoluteDir();
    for (const auto& [texture, fileName] : vrml.textures) {
        if (!texture->image()) continue;
        try {
            writeImageFile(*texture->image(), folder.filePath(fileName).toStdWString(), false);
        } catch (const NaException<int>& e) {
            file.cancelWriting();
            e.getMessage(message);
            return false;
        }
    }
    // commit() is reached only after the full length was accepted; a short write cancels instead,
    // and the previous file stays.
    if (file.write(vrml.text) != vrml.text.size() || !file.commit()) {
        file.cancelWriting();
        message = naWriteFailureMessage(file);
        return false;
    }
    // Set on success too, with the note on figures left out, so callers must judge the outcome by
    // the return value and not by the message.
    message = naExportLeftOutMessage(L"VRML", vrml.leftOut);
    return true;
}
