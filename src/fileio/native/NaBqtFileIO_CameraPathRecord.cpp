// The camera-path record: the name, then the keys, each as its eye point and the look-at and up
// points relative to that eye.
#include <memory>

#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "fileio/native/NaNativeTags.h"
#include "figures/camera/Na3DViewCameraPath.h"

namespace {

constexpr uint16_t kName = 0x5950;
constexpr uint16_t kKeys = 0x5900;
constexpr uint16_t kKey = 0x5910;
constexpr uint16_t kEye = 0x5920;
constexpr uint16_t kTarget = 0x5930;
constexpr uint16_t kUp = 0x5940;
// A key entry: the key chunk's header and three chunks of one typed triple each.
constexpr uint64_t kKeyEntryBytes = 6 + 3 * (6 + 14);

bool hasKeys(Na3DViewFigureBase& f) {
    return static_cast<Na3DViewCameraPath&>(f).path().getKeyCount() > 0;
}

void writeCameraPath(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& figure = static_cast<Na3DViewCameraPath&>(f);
    const NaCameraPathFigure& path = figure.path();
    io.putStringChunk(kName, figure.getName());
    io.beginChunk(kKeys);
    io.putInt(static_cast<uint32_t>(path.getKeyCount()));
    for (int k = 0; k < path.getKeyCount(); ++k) {
        Na3DPoint eye, target, up;
        path.getEyePoint(eye, k);
        path.getTargetPoint(target, k);
        path.getUpPoint(up, k);
        io.beginChunk(kKey);
        io.beginChunk(kEye);
        io.putPoint(eye.x, eye.y, eye.z);
        io.endChunk();
        io.beginChunk(kTarget);
        io.putDirection(target.x, target.y, target.z);
        io.endChunk();
        io.beginChunk(kUp);
        io.putDirection(up.x, up.y, up.z);
        io.endChunk();
        io.endChunk();
    }
    io.endChunk();
}

Na3DViewFigureBase* readCameraPath(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    std::wstring name;
    std::vector<Na3DPoint> eyes, targets, ups;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        switch (tag) {
            case kName:
                io.enterChunk();
                name = io.string();
                io.leaveChunk();
                break;
            case kKeys: {
                io.enterChunk();
                const uint32_t n = io.u32();
                // Every key takes a fixed number of bytes: a count the chunk cannot hold is a
                // lie, refused before anything is allocated for it.
                io.requireItems(n, kKeyEntryBytes);
                eyes.clear();
                targets.clear();
                ups.clear();
                eyes.reserve(n);
                targets.reserve(n);
                ups.reserve(n);
                for (uint32_t k = 0; k < n; ++k) {
                    // The nesting is fixed; its tags and sizes are read over, not trusted.
                    io.u16();
                    io.u32();
                    double e[3], t[3], u[3];
                    io.u16();
                    io.u32();
                    io.point(e);
                    io.u16();
                    io.u32();
                    io.direction(t);
                    io.u16();
                    io.u32();
                    io.direction(u);
                    const Na3DPoint eye(e[0], e[1], e[2]);
                    eyes.push_back(eye);
                    targets.push_back(eye + Na3DPoint(t[0], t[1], t[2]));
                    ups.push_back(eye + Na3DPoint(u[0], u[1], u[2]));
                }
                io.leaveChunk();
                break;
            }
            default:
                io.skipChunk();
                break;
        }
    }
    io.leaveChunk();
    auto figure = std::make_unique<Na3DViewCameraPath>();
    figure->setGeometry(new NaCameraPathFigure(eyes, targets, ups));
    figure->setName(name.empty() ? std::wstring(L"カメラ経路") : name);
    st.finish(figure.get());
    return figure.release();
}

}  // namespace

void NaFigureRecords::appendCameraPathKind(std::vector<NaFigureRecordKind>& kinds) {
    kinds.push_back({kFigCameraPath, NaTag::CameraPathFigure, false, false, hasKeys,
                     writeCameraPath, readCameraPath, nullptr, nullptr, nullptr});
}
