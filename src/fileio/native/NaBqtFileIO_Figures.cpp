// The figure section, the record framing and the fields all figure records share.
#include <memory>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "fileio/native/NaNativeReadTarget.h"

namespace {

std::vector<NaFigureRecordKind>& table() {
    // The table is built on first use, so an add() that runs during static initialisation still
    // finds the built-in kinds in place. The append functions fill the vector handed to them; one
    // that called add() here would re-enter this initialiser, which is undefined behaviour.
    static std::vector<NaFigureRecordKind> kinds = [] {
        std::vector<NaFigureRecordKind> v;
        NaFigureRecords::appendBasicKinds(v);
        NaFigureRecords::appendMeshKind(v);
        NaFigureRecords::appendNurbsKinds(v);
        NaFigureRecords::appendMetaballKinds(v);
        NaFigureRecords::appendSubdivKind(v);
        NaFigureRecords::appendPartRefKind(v);
        NaFigureRecords::appendCameraPathKind(v);
        return v;
    }();
    return kinds;
}

}  // namespace

namespace NaFigureRecords {

// Registers a kind, keyed by figure type: a second entry for the same type overwrites the first in
// place. The lookups return pointers into the same vector, so the push_back can invalidate
// pointers obtained earlier.
void add(const NaFigureRecordKind& kind) {
    for (NaFigureRecordKind& k : table()) {
        if (k.type == kind.type) {
            k = kind;
            return;
        }
    }
    table().push_back(kind);
}

const NaFigureRecordKind* byType(int type) {
    for (const NaFigureRecordKind& k : table())
        if (k.type == type) return &k;
    return nullptr;
}

const NaFigureRecordKind* byTag(uint16_t tag) {
    for (const NaFigureRecordKind& k : table())
        if (k.tag == tag) return &k;
    return nullptr;
}

Na3DViewFigureBlock* referencedPart(Na3DViewFigureBase* figure) {
    const NaFigureRecordKind* k = byType(figure->getType());
    return k && k->part ? k->part(*figure) : nullptr;
}

void collectReferences(Na3DViewFigureBase* figure,
                       std::unordered_set<const Na3DViewMaterial*>& materials,
                       std::unordered_set<const NaOpenGLTexture*>& textures) {
    const NaFigureRecordKind* k = byType(figure->getType());
    if (k && k->collect) k->collect(*figure, materials, textures);
}

}  // namespace NaFigureRecords

// ---- common fields ------------------------------------------------------------------------

bool NaFigureReadState::readCommon(uint16_t tag) {
    // True means the chunk was entered and left here. False leaves it unopened, so the caller
    // still has to read or skip it.
    switch (tag) {
        case NaTag::MaterialNumber:
            io.enterChunk();
            materialNumber = io.u32();
            io.leaveChunk();
            return true;
        case NaTag::GroupNumber:
            io.enterChunk();
            // The group is resolved at once, so the groups must have been read before the figures.
            group = io.groupByNumber(io.u32());
            io.leaveChunk();
            return true;
        case NaTag::Shown:
            io.enterChunk();
            shown = io.boolean();
            io.leaveChunk();
            return true;
        default:
            return false;
    }
}

Na3DViewMaterial* NaFigureReadState::material() const {
    // readCommon keeps just the number; the lookup waits until here, so the last MaterialNumber
    // chunk of a record counts.
    return io.materialByNumber(materialNumber);
}

void NaFigureReadState::finish(Na3DViewFigureBase* figure) const {
    if (group) group->addFigure(figure, nullptr);
    figure->m_shown = shown;
    // A hidden figure must not stay selected.
    if (!shown) figure->m_selected = false;
}

// ---- the section ----------------------------------------------------------------------------

void NaBqtFileIO::writeFigureSection(const std::vector<Na3DViewFigureBase*>& figures) {
    beginChunk(NaTag::Figures);
    for (Na3DViewFigureBase* f : figures) writeFigure(f);
    endChunk();
}

void NaBqtFileIO::writeFigure(Na3DViewFigureBase* figure) {
    const int type = figure->getType();
    if (type == kFigJoint) return;  // the groups section carries the joints
    const NaFigureRecordKind* kind = NaFigureRecords::byType(type);
    // A kind without a record here (it has not landed in this build) cannot be in a document.
    if (!kind) return;
    // numberFigures applies this same test. If the two differed, the figure numbers in the skin
    // and path records would point at the wrong figures.
    if (kind->writesRecord && !kind->writesRecord(*figure)) return;
    beginChunk(kind->tag);
    if (kind->writesMaterial) putMaterialNumber(materialNumber(figure->getMaterial()));
    if (Na3DViewFigureGroup* g = figure->getGroup()) putGroupNumber(groupNumber(g));
    // The light carries its shown flag inside its kind chunk.
    if (!figure->isShown() && type != kFigLight) putShown(false);
    kind->writeFields(*this, *figure);
    endChunk();
}

void NaBqtFileIO::readFigures(std::vector<Na3DViewFigureBase*>& list,
                              std::vector<uint32_t>* partRefs) {
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        const NaFigureRecordKind* kind = NaFigureRecords::byTag(tag);
        // A list in partRefs marks a read inside a part, where kinds without readInParts are
        // passed over.
        if (!kind || (partRefs && !kind->readInParts)) {
            skipChunk();
            continue;
        }
        // A fresh state for each record keeps the group, material or shown flag of one figure from
        // reaching the next.
        NaFigureReadState state(*this);
        // The kind's reader has to consume the whole chunk even when it returns null, since no
        // skipChunk follows.
        Na3DViewFigureBase* figure = kind->read(state);
        if (!figure) continue;
        list.push_back(figure);
        // Inside a part: which figure refers to which part number, bound once every part of
        // the section exists.
        if (partRefs && kind->setPart) {
            // The position counts within the list. A part whose second figure refers to part 3
            // adds the pair 1, 3, which readParts resolves later.
            partRefs->push_back(static_cast<uint32_t>(list.size() - 1));
            partRefs->push_back(state.partNumber);
        }
    }
    leaveChunk();
}
