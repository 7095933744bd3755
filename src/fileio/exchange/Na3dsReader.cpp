// The 3DS reader: the chunk walker, materials with their texture maps, lights and cameras. The
// triangle objects are read in Na3dsTriObject.cpp.
#include "fileio/exchange/Na3dsReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaViewCamera.h"
#include "figures/basic/Na3DViewLight.h"
#include "fileio/exchange/Na3dsReaderDetail.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/NaBmp.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTextLineReader.h"

// Used when the first two bytes are not the 3DS main chunk's id; a file that starts rightly but
// breaks later gets the message below.
std::wstring na3dsForeignFileMessage() {
    return L"正しい3dsファイルではありません。";
}

std::wstring na3dsBrokenFileMessage() {
    return L"ファイルが壊れているか、3DSファイルではありません。";
}

// The inverse of na3dsHalfAngleFromLens: lens times half angle is 1200, so 25 degrees gives a lens
// of 48. An angle that is zero, negative or NaN fails the comparison and gets the lens of 45
// degrees, about 26.67.
double na3dsLensFromHalfAngle(double halfAngleDegrees) {
    if (!(halfAngleDegrees > 1e-6)) return 2400.0 / 90.0;
    return 1200.0 / halfAngleDegrees;
}

// A lens of 48 gives 25 degrees. A lens that is zero, negative or not finite gives 90, and a very
// short one is held there too: 10 would give 120. The lower bound keeps a huge lens from closing
// the view to nothing.
double na3dsHalfAngleFromLens(double lens) {
    double angle = lens > 1e-6 && std::isfinite(lens) ? 1200.0 / lens : 90.0;
    return std::clamp(angle, 0.01, 90.0);
}

namespace Na3ds {

// ---- input ----------------------------------------------------------------------------------

Input::Input(QIODevice& device, std::int64_t size)
    : m_device(device), m_size(std::max<std::int64_t>(size, 0)), m_limit(m_size) {
    m_buffer.resize(1 << 16);
}

// Refills the buffer from the present position. At the end of the device, or on a read error, the
// length stays 0, which read() takes as a broken file.
void Input::fill() {
    m_bufferStart = m_pos;
    m_bufferLength = 0;
    if (!m_device.seek(m_pos)) throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
    const qint64 n = m_device.read(m_buffer.data(), static_cast<qint64>(m_buffer.size()));
    if (n > 0) m_bufferLength = n;
}

void Input::read(void* out, std::size_t n) {
    // Checked for the whole request before any byte is copied, so a field that would run past the
    // limit throws and leaves the position unchanged.
    if (m_pos + static_cast<std::int64_t>(n) > m_limit)
        throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
    auto* dst = static_cast<char*>(out);
    while (n > 0) {
        // A seek only moves m_pos, so the buffer may no longer cover it; it is refilled just then.
        // A request that crosses the buffer's end is served in several turns.
        if (m_pos < m_bufferStart || m_pos >= m_bufferStart + m_bufferLength) fill();
        const std::int64_t offset = m_pos - m_bufferStart;
        const std::int64_t available = m_bufferLength - offset;
        if (available <= 0) throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
        const std::size_t take = std::min<std::size_t>(n, static_cast<std::size_t>(available));
        std::memcpy(dst, m_buffer.data() + offset, take);
        dst += take;
        n -= take;
        m_pos += static_cast<std::int64_t>(take);
    }
}

std::uint8_t Input::u8() {
    std::uint8_t b;
    read(&b, 1);
    return b;
}

// Numbers are put together from bytes, low byte first as 3DS stores them, so the result does not
// depend on the machine's byte order.
std::uint16_t Input::u16() {
    unsigned char b[2];
    read(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t Input::u32() {
    unsigned char b[4];
    read(b, 4);
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}

float Input::f32() {
    const std::uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::wstring Input::string() {
    // Up to the 0 byte or the end of the chunk, whichever comes first; at most 1023 bytes kept.
    std::string bytes;
    while (m_pos < m_limit) {
        const std::uint8_t c = u8();
        if (c == 0) break;
        // Bytes beyond the limit are still consumed, so the position ends after the terminator and
        // the next field is read from the right place.
        if (bytes.size() < 1023) bytes.push_back(static_cast<char>(c));
    }
    return naLegacyToWide(bytes);
}

// Reads one chunk header and leaves the position at the chunk's data. The stored length counts the
// 6 header bytes: a chunk at 100 with length 20 has data from 106 and ends at 120. Fewer than 6
// bytes left in the parent mean that there are no more chunks, not an error.
bool Input::nextChunk(Chunk& chunk, std::int64_t parentEnd) {
    if (m_pos + 6 > parentEnd) return false;
    chunk.start = m_pos;
    chunk.id = u16();
    const std::uint32_t length = u32();
    chunk.end = chunk.start + static_cast<std::int64_t>(length);
    // A length below 6 would let a walk seek back to the same header or into it and never finish;
    // an end beyond the parent would take in bytes of its neighbours.
    if (length < 6 || chunk.end > parentEnd)
        throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
    return true;
}

// ---- reader -----------------------------------------------------------------------------------

Reader::Reader(QIODevice& in, std::int64_t fileSize, const QString& imageFolder,
               NaExchangeAdditions& additions, std::vector<Na3DViewFigureBase*>& list,
               NaLoadMonitor& monitor)
    : m_in(in, fileSize),
      m_imageFolder(imageFolder),
      m_additions(additions),
      m_list(list),
      m_monitor(monitor),
      m_progress(monitor, fileSize) {
    m_defaultMaterial = additions.defaultMaterial();
}

// A stop request travels as an exception with code kStopped and no text, up to naRead3ds, which
// undoes the read. walk() calls this for each chunk, so a stop takes effect between chunks.
void Reader::check() {
    if (m_monitor.stopRequested()) throw NaException<int>(std::wstring(), kStopped);
    m_progress.advanceTo(m_in.pos());
}

// Reads the sub-chunks of `parent` from the present position to its end, handing each to
// `handle`, which reads inside it; the position ends at the parent's end.
void Reader::walk(const Chunk& parent, const std::function<void(const Chunk&)>& handle) {
    Chunk c;
    while (m_in.nextChunk(c, parent.end)) {
        check();
        {
            Window window(m_in, c.end);
            handle(c);
        }
        // A handler may read all, part or none of its chunk; this seek puts the walk on the next
        // one in each case, and is what makes unknown chunks skippable.
        m_in.seek(c.end);
    }
    m_in.seek(parent.end);
}

void Reader::readFile() {
    // Looks at the id alone first, to tell a foreign file from a damaged one. The position then
    // goes back to 0 because nextChunk reads the id again as part of the header.
    if (m_in.size() < 2 || m_in.u16() != 0x4D4D)
        throw NaException<int>(na3dsForeignFileMessage(), kForeign);
    m_in.seek(0);
    Chunk main;
    if (!m_in.nextChunk(main, m_in.size()))
        throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
    Window window(m_in, main.end);
    walk(main, [this](const Chunk& c) {
        if (c.id == 0x3D3D) readEditor(c);
    });
}

void Reader::readEditor(const Chunk& editor) {
    walk(editor, [this](const Chunk& c) {
        switch (c.id) {
            case 0x4000:
                readNamedObject(c);
                break;
            case 0xAFFF:
                readMaterial(c);
                break;
            default:
                // Master scale, background and ambient colours and the rest are not kept.
                break;
        }
    });
}

// The name stands before the sub-chunks and has to be read first. A mesh or a light gets a group
// of that name, kept in m_group for the figures appended next. A camera gets none, as it becomes
// an eye position and not a figure.
void Reader::readNamedObject(const Chunk& object) {
    const std::wstring name = m_in.string();
    // Only the object's first sub-chunk says what it is.
    Chunk c;
    if (!m_in.nextChunk(c, object.end)) return;
    check();
    Window window(m_in, c.end);
    switch (c.id) {
        case 0x4100:
            m_group = m_additions.addGroup(name);
            readTriObject(c);
            break;
        case 0x4600:
            m_group = m_additions.addGroup(name);
            readLight(c);
            break;
        case 0x4700:
            readCamera(name);
            break;
        default:
            break;
    }
}

namespace {

int colourByte(float v) {
    // 1.0 gives 255; NaN and negatives give 0.
    const double x = static_cast<double>(v) * 256.0;
    if (!(x > 0.0)) return 0;
    if (x >= 255.0) return 255;
    return static_cast<int>(x);
}

// Red goes into the lowest byte: (255, 128, 0) gives 0x0080FF. The parts must already lie in 0 to
// 255, or they would spill into each other.
std::uint32_t packColour(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}

}  // namespace

Na3DPoint Reader::point() {
    const float x = m_in.f32(), y = m_in.f32(), z = m_in.f32();
    // A coordinate that is not finite fails the whole read, unlike a cone angle or a camera's bank
    // and lens, which fall back to 0.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
    return Na3DPoint(x, y, z);
}

// The position comes before the sub-chunks. A light without the 0x4610 chunk becomes a point
// light, and one without a colour is white.
void Reader::readLight(const Chunk& light) {
    const Na3DPoint position = point();
    std::uint32_t colour = 0xFFFFFF;
    bool spot = false;
    Na3DPoint target;
    float hotspot = 0.0f, falloff = 0.0f;
    walk(light, [&](const Chunk& c) {
        switch (c.id) {
            case 0x0010: {
                const float r = m_in.f32(), g = m_in.f32(), b = m_in.f32();
                colour = packColour(colourByte(r), colourByte(g), colourByte(b));
                break;
            }
            case 0x0011: {
                const int r = m_in.u8(), g = m_in.u8(), b = m_in.u8();
                colour = packColour(r, g, b);
                break;
            }
            case 0x4610:
                target = point();
                hotspot = m_in.f32();
                falloff = m_in.f32();
                if (!std::isfinite(hotspot)) hotspot = 0.0f;
                if (!std::isfinite(falloff)) falloff = 0.0f;
                spot = true;
                break;
            default:
                break;
        }
    });
    // Created only after the walk, which can throw on a broken chunk or a stop and would leave the
    // figure without an owner.
    auto* figure = new Na3DViewLight(position, colour, 1.0, spot ? NaLightFigure::kSpot
                                                                 : NaLightFigure::kPoint);
    NaLightFigure& l = figure->light();
    // Hotspot and falloff are the full angles of the inner and the outer cone: the light's
    // spread is half the outer cone, and the attenuation towards the edge starts at the inner.
    const double outer = std::clamp(static_cast<double>(falloff), 0.0, 360.0);
    // Held to the outer cone, so the start share below cannot pass 1. Hotspot 40 and falloff 60
    // give a spread of 30 degrees, stored in radians, and attenuation from 40/60, about 0.67, of
    // the way to the edge.
    const double inner = std::clamp(static_cast<double>(hotspot), 0.0, outer);
    l.setSpotAngle(outer / 2.0 * 0.0174532925199433);
    // Also keeps the division from a zero outer angle. With equal cones there is no soft edge, and
    // the attenuation fields stay as the light's constructor set them.
    if (outer - inner > NaEpsilon) {
        l.m_attenuate = true;
        l.m_offCentreAttenuation = true;
        l.m_offCentreStart = inner / outer;
    }
    l.m_direction = spot ? target - position : Na3DPoint(0, 0, -1);
    figure->updateTarget();
    appendFigure(figure);
}

// The fields follow each other without sub-chunks, in just this order. The camera is only
// collected here: the eye position made from it needs the box of all figures, known once the file
// has been read.
void Reader::readCamera(const std::wstring& name) {
    Na3dsCamera camera;
    camera.name = name;
    camera.position = point();
    camera.target = point();
    camera.bank = m_in.f32();
    camera.lens = m_in.f32();
    if (!std::isfinite(camera.bank)) camera.bank = 0.0f;
    if (!std::isfinite(camera.lens)) camera.lens = 0.0f;
    m_cameras.push_back(camera);
}

// Gives the last colour found among the sub-chunks, whether stored as bytes or as floats, and
// black when there is none.
std::uint32_t Reader::readColourChunk(const Chunk& parent) {
    std::uint32_t colour = 0;
    walk(parent, [&](const Chunk& c) {
        if (c.id == 0x0011 || c.id == 0x0012) {
            const int r = m_in.u8(), g = m_in.u8(), b = m_in.u8();
            colour = packColour(r, g, b);
        } else if (c.id == 0x0010 || c.id == 0x0013) {
            const float r = m_in.f32(), g = m_in.f32(), b = m_in.f32();
            colour = packColour(colourByte(r), colourByte(g), colourByte(b));
        }
    });
    return colour;
}

// Looks at the first sub-chunk only and gives a share, not a percentage: the integer 35 gives
// 0.35, and integers above 100 give 1. A missing or unknown sub-chunk gives 0. The final seek
// leaves the position at the parent's end whichever way was taken.
double Reader::readPercentage(const Chunk& parent) {
    double value = 0.0;
    Chunk c;
    if (m_in.nextChunk(c, parent.end)) {
        Window window(m_in, c.end);
        if (c.id == 0x0030) {
            value = std::min(1.0, m_in.u16() / 100.0);
        } else if (c.id == 0x0031) {
            const float f = m_in.f32();
            value = std::isfinite(f) ? f : 0.0;
        }
    }
    m_in.seek(parent.end);
    return value;
}

void Reader::readMaterial(const Chunk& material) {
    std::wstring name;
    std::uint32_t ambient = 0, diffuse = 0, specular = 0;
    double shininess = 0, transparency = 0, reflectivity = 0, selfIllumination = 0;
    TextureRecord record{};
    bool anyTexture = false;
    // Everything is gathered in locals first, because the material can be looked up by name and
    // built only when all its sub-chunks have been seen, in whatever order they come.
    walk(material, [&](const Chunk& c) {
        switch (c.id) {
            case 0xA000:
                name = m_in.string();
                break;
            case 0xA010:
                ambient = readColourChunk(c);
                break;
            case 0xA020:
                diffuse = readColourChunk(c);
                break;
            case 0xA030:
                specular = readColourChunk(c);
                break;
            case 0xA040:
                shininess = readPercentage(c);
                break;
            case 0xA050:
                transparency = readPercentage(c);
                break;
            case 0xA053:
                reflectivity = readPercentage(c);
                break;
            case 0xA084:
                selfIllumination = readPercentage(c);
                break;
            case 0xA200:
            case 0xA204:
            case 0xA210:
            case 0xA220:
            case 0xA230: {
                // The slot is the map's fixed place in the texture record; if a kind of map comes
                // twice, the later readable one stays.
                const int slot = c.id == 0xA200   ? 0
                                 : c.id == 0xA204 ? 1
                                 : c.id == 0xA210 ? 2
                                 : c.id == 0xA220 ? 3
                                                  : 4;
                if (NaOpenGLTexture* t = readTextureMap(c)) {
                    record[static_cast<std::size_t>(slot)] = t;
                    anyTexture = true;
                } else {
                    // A map that cannot be used does not fail the material or the file;
                    // naRead3dsFile turns this flag into a warning.
                    m_unreadableImage = true;
                }
                break;
            }
            default:
                break;
        }
    });
    // A material the document (or this file) already has keeps its own values.
    if (m_additions.findMaterial(name)) return;
    auto* m = new Na3DViewMaterial(name);
    m->m_ambientColor = ambient;
    m->m_diffuseColor = diffuse;
    m->m_specularColor = specular;
    // The file's share becomes an exponent from 0 to 128, so 0.35 gives 44.8. Transparency is
    // turned round further down: 0.25 gives an opacity of 0.75.
    m->m_shininess = static_cast<float>(shininess * 128.0);
    m->m_reflectivity = reflectivity;
    m->m_opacity = static_cast<float>(1.0 - transparency);
    if (std::fabs(selfIllumination) > NaEpsilon) {
        // The file holds only a strength for self-illumination, so the glow takes the diffuse
        // colour.
        m->m_emissionColor = diffuse;
        m->m_emissionStrength = selfIllumination;
    }
    m_additions.addMaterial(m);
    // Stored by material name for textureRecord(). A material that was already there returned
    // above, so its maps from this file are not recorded.
    if (anyTexture) m_textureRecords[name] = record;
}

// The image file of a map name: beside the 3DS file unless the name has a folder of its own;
// a name that differs from the file on disk only in case (names written on systems that ignore
// case) still finds it.
QString Reader::imagePath(const std::wstring& mapName) const {
    QString name = QString::fromStdWString(mapName);
    // Map names may hold backslashes as folder separators, which Qt does not take as such on every
    // platform.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path = QFileInfo(name).isAbsolute() ? name : QDir(m_imageFolder).filePath(name);
    if (QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(e);
    // Nothing matched: the path goes back as it was, and the attempt to read it fails in
    // readTextureMap.
    return path;
}

// Gives null when the map names no file or its image is unreadable or empty. The walk stands
// outside the try block, so a broken chunk or a stop still ends the whole read; only a failure to
// load the image is swallowed.
NaOpenGLTexture* Reader::readTextureMap(const Chunk& map) {
    std::wstring name;
    walk(map, [&](const Chunk& c) {
        if (c.id == 0xA300) name = m_in.string();
    });
    if (name.empty()) return nullptr;
    NaBmp image;
    try {
        readImageFile(image, imagePath(name).toStdWString());
    } catch (const NaException<int>&) {
        return nullptr;
    }
    if (image.width == 0 || image.height == 0) return nullptr;
    auto* texture = new NaOpenGLTexture(image);
    texture->m_name = name;
    // Handed over at once, so a later failure in the file can undo the texture along with the
    // other additions.
    m_additions.addTexture(texture);
    return texture;
}

// The group and the list hold the same pointer, so undoing a read has to deal with both;
// rollBack() is given the list for that.
void Reader::appendFigure(Na3DViewFigureBase* figure) {
    if (m_group) m_group->addFigure(figure, true);
    m_list.push_back(figure);
}

// Null when the material has no texture from this file. The pointer leads into the reader's own
// map and must not outlive the reader.
const TextureRecord* Reader::textureRecord(const std::wstring& materialName) const {
    auto it = m_textureRecords.find(materialName);
    return it == m_textureRecords.end() ? nullptr : &it->second;
}

}  // namespace Na3ds

Na3dsReadResult naRead3ds(QIODevice& in, std::int64_t fileSize, const QString& imageFolder,
                          NaExchangeAdditions& additions, std::vector<Na3DViewFigureBase*>& list,
                          NaLoadMonitor& monitor) {
    Na3dsReadResult result;
    // Marks where this read's figures begin; the list may already hold others, which a rollback
    // must leave alone.
    const std::size_t before = list.size();
    try {
        Na3ds::Reader reader(in, fileSize, imageFolder, additions, list, monitor);
        reader.readFile();
        result.cameras = reader.cameras();
        result.unreadableImage = reader.unreadableImage();
        return result;
    } catch (const NaException<int>& e) {
        int code = 0;
        e.getCode(code);
        if (code == Na3ds::kStopped)
            result.stopped = true;
        else
            e.getMessage(result.message);
    } catch (const std::bad_alloc&) {
        result.message = L"メモリが不足しているため、図形を作成できませんでした。";
    }
    // Reached only from the catch blocks, as success has returned above. A stop arrives here with
    // `stopped` set and no message.
    additions.rollBack(list, before);
    return result;
}

void naEyePositionsFrom3dsCameras(std::vector<Na3DViewEyePosition*>& out, NaViewCamera camera,
                                  const double box[6], const std::vector<Na3dsCamera>& cameras) {
    // The box comes as three maxima and then three minima, while fitToBox gets them in pairs by
    // axis: (10, 20, 30, 0, 0, 0) becomes (10, 0, 20, 0, 30, 0).
    const double fit[6] = {box[0], box[3], box[1], box[4], box[2], box[5]};
    for (const Na3dsCamera& c : cameras) {
        camera.perspective = true;
        camera.setPerspectiveAngle(na3dsHalfAngleFromLens(c.lens));
        camera.fitToBox(fit);
        camera.setEyeAndDirection(c.position, c.target - c.position);
        double ay = 0, az = 0;
        // The direction from the target to the eye, however near it (a scene in metres).
        if (getRotateAnglesXToDirection(ay, az, naScaledDirection(c.position - c.target))) {
            // Brings an angle in degrees into -180 to 180: 270 gives -90 and -200 gives 160. A
            // value that is not finite gives 0.
            auto wrap = [](double a) {
                if (!std::isfinite(a)) return 0.0;
                a = std::fmod(a, 360.0);
                if (a > 180.0) a -= 360.0;
                if (a < -180.0) a += 360.0;
                return a;
            };
            // The bank is already in degrees; the two direction angles are in radians and are
            // converted.
            const double a0 = wrap(c.bank);
            const double a1 = wrap(ay * 57.2957795130823);
            const double a2 = wrap(az * 57.2957795130823);
            camera.setAngles(&a0, &a1, &a2);
        }
        auto* eye = new Na3DViewEyePosition(c.name);
        eye->setFromCamera(camera);
        // The caller takes over the new eye positions; naRead3dsFile passes them on to its
        // additions.
        out.push_back(eye);
    }
}

NaExchangeReadResult naRead3dsFile(CTalvixDoc& document, const QString& path,
                                   std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor,
                                   bool inserting) {
    NaExchangeReadResult result(document);
    QFile file(path);
    // The loader has already told the user about a file it could not reach.
    if (!file.open(QIODevice::ReadOnly)) return result;
    const std::size_t before = list.size();
    NaExchangeAdditions additions(document);
    additions.setReplacing(!inserting);
    const Na3dsReadResult r = naRead3ds(file, file.size(), QFileInfo(path).absolutePath(),
                                        additions, list, monitor);
    // naRead3ds has already undone its work here, so only the outcome is passed on.
    if (!r.ok()) {
        result.message = r.message;
        result.stopped = r.stopped;
        return result;
    }
    // A file that gave no mesh and no light (chunks without a mesh, faces that name no point or
    // points at no finite place) is told so, and brings nothing else either.
    if (list.size() == before) {
        // This read counts as successful, so nothing has been undone yet: groups, materials and
        // textures it made would otherwise stay behind.
        additions.rollBack(list, before);
        result.message = naNothingReadableMessage();
        return result;
    }
    // The view's camera is fetched, and the additions are committed, on the user-interface thread.
    // A false return is treated as a stop and undoes the read.
    const bool committed = monitor.runOnUserThread([&] {
        if (!r.cameras.empty()) {
            // Starts inside out, maxima at the lowest and minima at the highest value, so the
            // first figure replaces each bound. Only figures from `before` on count, not those
            // already in the list.
            double box[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                             NaHugeValue,  NaHugeValue,  NaHugeValue};
            for (std::size_t i = before; i < list.size(); ++i) {
                double a[6];
                list[i]->getBoundingBox(a[0], a[1], a[2], a[3], a[4], a[5]);
                for (int k = 0; k < 3; ++k) {
                    box[k] = std::max(box[k], a[k]);
                    box[k + 3] = std::min(box[k + 3], a[k + 3]);
                }
            }
            NaViewCamera camera;
            monitor.getMainViewCamera(camera);
            std::vector<Na3DViewEyePosition*> eyes;
            naEyePositionsFrom3dsCameras(eyes, camera, box, r.cameras);
            for (Na3DViewEyePosition* e : eyes) additions.addEyePosition(e);
        }
        // Asked before commit(), so the answer does not depend on what commit() leaves in the
        // additions.
        const bool textured = !additions.textures().empty();
        if (inserting) additions.commit();
        if (textured) monitor.showTextures();
    });
    if (!committed) {
        additions.rollBack(list, before);
        result.stopped = true;
        return result;
    }
    // A warning only: the figures stay in the list and the read counts as done.
    if (r.unreadableImage) result.message = L"読み込めない画像ファイルがありました。";
    // When the file replaces the contents nothing was committed above, so the additions go to the
    // caller, who commits them.
    if (!inserting) result.items = std::move(additions);
    return result;
}
