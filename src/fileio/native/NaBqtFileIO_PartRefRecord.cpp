// The part-reference record: which part (by its number in the parts section), whether only its
// box is drawn, and the placement (position, rotation angles in radians, scale factors).
#include <memory>

#include "document/NaBlockRef.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "figures/parts/Na3DViewBlockRef.h"

namespace {

void writeBlockRef(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& figure = static_cast<Na3DViewBlockRef&>(f);
    io.putIntChunk(0x6600, io.partNumber(figure.getBlock()));
    io.putIntChunk(0x6608, figure.getDisplayMode() == Na3DViewBlockRef::kDrawBoxOnly ? 1 : 0);
    double p[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    if (const NaBlockRef* ref = figure.blockRef()) ref->getTransformParams(p);
    for (int k = 0; k < 3; ++k) {
        io.beginChunk(static_cast<uint16_t>(0x6610 + k));
        for (int a = 0; a < 3; ++a) io.putFloat(p[3 * k + a]);
        io.endChunk();
    }
}

Na3DViewFigureBase* readBlockRef(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    uint32_t boxOnly = 0;
    double p[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        switch (tag) {
            case 0x6600:
                io.enterChunk();
                st.partNumber = io.u32();
                io.leaveChunk();
                break;
            case 0x6608:
                io.enterChunk();
                boxOnly = io.u32();
                io.leaveChunk();
                break;
            case 0x6610:
            case 0x6611:
            case 0x6612: {
                const int k = tag - 0x6610;
                io.enterChunk();
                for (int a = 0; a < 3; ++a) p[3 * k + a] = io.f32();
                io.leaveChunk();
                break;
            }
            default:
                io.skipChunk();
                break;
        }
    }
    io.leaveChunk();
    // A number that names no part of this file gives a reference without a part, not an error.
    auto figure = std::make_unique<Na3DViewBlockRef>();
    figure->setGeometry(new NaBlockRef(io.partByNumber(st.partNumber)));
    figure->setDisplayMode(boxOnly ? Na3DViewBlockRef::kDrawBoxOnly
                                   : Na3DViewBlockRef::kDrawFigures);
    figure->blockRef()->setTransformParams(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    st.finish(figure.get());
    return figure.release();
}

Na3DViewFigureBlock* partOf(Na3DViewFigureBase& f) {
    return static_cast<Na3DViewBlockRef&>(f).getBlock();
}

// Inside a part, the referenced part may come later in the file: it is bound once all exist.
void bindPart(Na3DViewFigureBase& f, Na3DViewFigureBlock* part) {
    auto& figure = static_cast<Na3DViewBlockRef&>(f);
    figure.setBlock(part);
    figure.updateBoundingBox();
}

}  // namespace

void NaFigureRecords::appendPartRefKind(std::vector<NaFigureRecordKind>& kinds) {
    kinds.push_back({kFigPartReference, NaTag::BlockRefFigure, false, true, nullptr, writeBlockRef,
                     readBlockRef, nullptr, partOf, bindPart});
}
