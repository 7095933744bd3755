// The groups section, and the parts, user coordinate systems and eye positions sections.
#include <memory>

#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/Na3DTMatrix.h"

// ---- groups --------------------------------------------------------------------------------

void NaBqtFileIO::writeGroup(Na3DViewFigureGroup& group) {
    beginChunk(NaTag::Group);
    putStringChunk(NaTag::GroupName, group.m_name);
    putBoolChunk(NaTag::GroupSelectionLock, group.isSelectionLocked());
    putIntChunk(NaTag::GroupMetaballFusion, static_cast<uint32_t>(group.metaballFusion()));
    if (group.m_parent) {
        // A parent without a number is left out, and the group then loads at the top level.
        if (const uint32_t parent = groupNumber(group.m_parent))
            putIntChunk(NaTag::GroupParent, parent);
    }
    // Kind 0 is a plain group. For the others the joint chunks go directly among the group's own
    // children, which is why readGroups offers unknown tags to readJointChild.
    if (group.getKind() != 0) writeJoint(group);
    endChunk();
}

void NaBqtFileIO::readGroups() {
    NaNativeReadTarget& t = *m_target;
    // The target may already hold groups. Numbers in the file count from 1 within this section, so
    // number n means t.groups[first + n - 1].
    const size_t first = t.groups.size();
    // readBoneData copies this base into each skin entry, so it has to be set before any group
    // chunk is read.
    m_sectionGroupsBase = first;
    std::vector<uint32_t> parents;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag != NaTag::Group) {
            skipChunk();
            continue;
        }
        // The unique_ptr frees the group if reading one of its children throws; ownership passes
        // to the target after the chunk is complete.
        auto group = std::make_unique<Na3DViewFigureGroup>(L"", 0);
        // This is the index the group will get when it is pushed below. Nothing else is added to
        // t.groups in between, so skin and path entries can store it already.
        const size_t fileGroup = t.groups.size();
        uint32_t parent = 0;
        enterChunk();
        uint16_t child;
        while (nextChild(child)) {
            switch (child) {
                case NaTag::GroupName:
                    enterChunk();
                    group->m_name = string();
                    leaveChunk();
                    break;
                case NaTag::GroupSelectionLock:
                    enterChunk();
                    group->setSelectionLock(boolean());
                    leaveChunk();
                    break;
                case NaTag::GroupParent:
                    enterChunk();
                    parent = u32();
                    leaveChunk();
                    break;
                case NaTag::GroupMetaballFusion: {
                    enterChunk();
                    const uint32_t mode = u32();
                    leaveChunk();
                    // A fusion mode above 2 falls back to 0 instead of failing the read.
                    group->setMetaballFusion(mode <= 2 ? static_cast<int>(mode) : 0);
                    break;
                }
                default:
                    // readJointChild returns false without opening the chunk when the tag is not
                    // one of its own, so it must be skipped here.
                    if (!readJointChild(child, *group, fileGroup)) skipChunk();
                    break;
            }
        }
        leaveChunk();
        t.groups.push_back(group.release());
        // One entry is pushed per group, 0 when no parent was given, so parents[i] belongs to
        // t.groups[first + i].
        parents.push_back(parent);
    }
    leaveChunk();
    // Links are made once every group of the section exists, so a parent may follow its child.
    // A number that names no group of the section, or a link that would close a cycle, leaves
    // the group at the top level.
    const size_t count = t.groups.size() - first;
    // With first = 4 and a second group that names parent 1, i is 1 and p is 1, so t.groups[5] is
    // linked under t.groups[4].
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = parents[i];
        if (p == 0 || p > count) continue;
        Na3DViewFigureGroup* child = t.groups[first + i];
        Na3DViewFigureGroup* parent = t.groups[first + p - 1];
        bool cycle = false;
        // The walk starts at the proposed parent itself, so a group naming itself is caught too.
        // It ends because the links made so far hold no cycle. If groups 1 and 2 name each other,
        // 1 is linked under 2 first; then the walk for 2 goes from 1 up to 2 and the second link
        // is dropped.
        for (Na3DViewFigureGroup* a = parent; a; a = a->m_parent)
            if (a == child) cycle = true;
        if (cycle) continue;
        // Both directions of the link are set together: the child's pointer, which the cycle walk
        // follows, and the parent's list of children.
        child->m_parent = parent;
        parent->addChild(child);
    }
    // This needs the final group count, and it must pass before attachSkinning, which indexes
    // t.groups with these numbers without checking them again.
    checkSkinGroupNumbers(first, count);
    // Every joint is shown by a figure; they come before the file's figures, whose numbers in
    // the skin records count from after them.
    for (size_t i = first; i < t.groups.size(); ++i) {
        Na3DViewFigureGroup* g = t.groups[i];
        // The matrices are brought up to date for plain groups as well, and before the joint's
        // figure is created.
        g->updateJointMatrices();
        if (g->getKind() == 0) continue;
        if (Na3DViewFigureBase* figure = g->createJointFigure()) t.figures.push_back(figure);
    }
    // attachSkinning adds file figure numbers to this base, so it is taken after the joint figures
    // are appended and before any figure of the file is.
    m_figureBase = t.figures.size();
}

// ---- parts ------------------------------------------------------------------------------

void NaBqtFileIO::writeParts(const std::vector<Na3DViewFigureBlock*>& parts) {
    beginChunk(NaTag::Parts);
    for (Na3DViewFigureBlock* part : parts) {
        beginChunk(NaTag::Part);
        putStringChunk(NaTag::PartName, part->m_name);
        // A part without figures gets no PartFigures chunk, and the reader then leaves its list
        // empty.
        if (!part->m_figures.empty()) {
            beginChunk(NaTag::PartFigures);
            for (Na3DViewFigureBase* f : part->m_figures) writeFigure(f);
            endChunk();
        }
        endChunk();
    }
    endChunk();
}

void NaBqtFileIO::readParts() {
    NaNativeReadTarget& t = *m_target;
    // Part numbers count from 1 within this section, so parts already in the target are stepped
    // over.
    const size_t first = t.parts.size();
    // Per part read: pairs of (figure position, part number) of its part references.
    std::vector<std::vector<uint32_t>> references;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag != NaTag::Part) {
            skipChunk();
            continue;
        }
        auto part = std::make_unique<Na3DViewFigureBlock>();
        std::vector<uint32_t> refs;
        enterChunk();
        uint16_t child;
        while (nextChild(child)) {
            if (child == NaTag::PartName) {
                enterChunk();
                part->m_name = string();
                leaveChunk();
            } else if (child == NaTag::PartFigures) {
                // Read straight into the part, which owns them should the read fail.
                readFigures(part->m_figures, &refs);
            } else {
                skipChunk();
            }
        }
        leaveChunk();
        part->updateBoundingBox();
        t.parts.push_back(part.release());
        // References are stored in step with the parts, so references[i] belongs to t.parts[first
        // + i].
        references.push_back(std::move(refs));
    }
    leaveChunk();
    // A part may refer to a part defined after it in the file.
    const size_t count = t.parts.size() - first;
    // If the first part's list holds the pair 0, 2, its figure 0 is bound to t.parts[first + 1],
    // the second part of the section.
    for (size_t i = 0; i < count; ++i) {
        Na3DViewFigureBlock* part = t.parts[first + i];
        const std::vector<uint32_t>& refs = references[i];
        for (size_t k = 0; k + 1 < refs.size(); k += 2) {
            const uint32_t position = refs[k], number = refs[k + 1];
            // A part number of 0 or beyond the section leaves the reference unbound and does not
            // fail the read.
            if (position >= part->m_figures.size() || number == 0 || number > count) continue;
            Na3DViewFigureBase* f = part->m_figures[position];
            if (const NaFigureRecordKind* kind = NaFigureRecords::byType(f->getType());
                kind && kind->setPart)
                kind->setPart(*f, t.parts[first + number - 1]);
        }
    }
}

// ---- user coordinate systems ------------------------------------------------------------

void NaBqtFileIO::writeUserCoordSystems(const std::vector<Na3DViewUserCoordSystemData*>& systems) {
    beginChunk(NaTag::UserCoordSystems);
    // Entry 0 is not written, so the first record in the file is systems[1]. Starting at 1 also
    // makes an empty list write an empty section.
    for (size_t i = 1; i < systems.size(); ++i) {
        beginChunk(NaTag::UserCoordSystem);
        putStringChunk(NaTag::UserCoordSystemName, systems[i]->name);
        beginChunk(NaTag::UserCoordSystemMatrix);
        // Just the top three rows are stored, row by row, as 12 doubles; the reader supplies the
        // last row.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) putDouble(systems[i]->ucsToWorld.get(r, c));
        endChunk();
        endChunk();
    }
    endChunk();
}

void NaBqtFileIO::readUserCoordSystems() {
    NaNativeReadTarget& t = *m_target;
    // Name and matrix live outside the loop because their values carry over from record to record.
    // The zero fill gives the first record a defined matrix if it brings none.
    std::wstring name;
    Na3DTMatrix matrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) matrix.set(r, c, 0.0);
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag != NaTag::UserCoordSystem) {
            skipChunk();
            continue;
        }
        // A record without a name or matrix takes those of the record before it.
        enterChunk();
        uint16_t child;
        while (nextChild(child)) {
            if (child == NaTag::UserCoordSystemName) {
                enterChunk();
                name = string();
                leaveChunk();
            } else if (child == NaTag::UserCoordSystemMatrix) {
                enterChunk();
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c) matrix.set(r, c, f64());
                leaveChunk();
                // The last row is not in the file. It has to be set here because the matrix starts
                // out as all zeros.
                matrix.set(3, 0, 0.0);
                matrix.set(3, 1, 0.0);
                matrix.set(3, 2, 0.0);
                matrix.set(3, 3, 1.0);
            } else {
                skipChunk();
            }
        }
        leaveChunk();
        t.userCoordSystems.push_back(new Na3DViewUserCoordSystemData(name, matrix, nullptr));
    }
    leaveChunk();
}

// ---- eye positions ----------------------------------------------------------------------

void NaBqtFileIO::writeEyePositions(const std::vector<Na3DViewEyePosition*>& eyes) {
    beginChunk(NaTag::EyePositions);
    for (Na3DViewEyePosition* e : eyes) {
        beginChunk(NaTag::EyePosition);
        putStringChunk(NaTag::EyeName, e->name);
        beginChunk(NaTag::EyePerspective);
        putBool(e->perspective);
        // The angles, scale, shifts and boxes are held as doubles but stored as 32-bit floats, so
        // a save and reload can round them.
        putFloat(e->perspectiveAngle);
        endChunk();
        beginChunk(NaTag::EyeAngles);
        for (double a : e->angles) putFloat(a);
        endChunk();
        putFloatChunk(NaTag::EyeScale, e->scale);
        beginChunk(NaTag::EyeShift);
        putFloat(e->shiftX);
        putFloat(e->shiftY);
        endChunk();
        beginChunk(NaTag::EyeViewBox);
        for (double v : e->viewBox) putFloat(v);
        endChunk();
        // The flag, the coordinate system and the framings are written just when they differ from
        // false, 0 and empty; a missing chunk leaves the new eye's own value.
        if (e->useWhenOpened) putBoolChunk(NaTag::EyeUseWhenOpened, true);
        if (e->coordSystemIndex != 0)
            putIntChunk(NaTag::EyeCoordSystem, static_cast<uint32_t>(e->coordSystemIndex));
        if (!e->viewFramings.empty()) {
            beginChunk(NaTag::EyeViewFramings);
            // No count is written. The reader works it out from the chunk length, so the fields of
            // a framing cannot change without changing the size used there.
            for (const Na3DViewEyePosition::ViewFraming& f : e->viewFramings) {
                for (double v : f.box) putFloat(v);
                putFloat(f.scale);
                putFloat(f.shiftX);
                putFloat(f.shiftY);
            }
            endChunk();
        }
        endChunk();
    }
    endChunk();
}

void NaBqtFileIO::readEyePositions() {
    NaNativeReadTarget& t = *m_target;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag != NaTag::EyePosition) {
            skipChunk();
            continue;
        }
        auto eye = std::make_unique<Na3DViewEyePosition>(L"");
        enterChunk();
        uint16_t child;
        while (nextChild(child)) {
            // The test relies on the eye tags forming one unbroken range from EyeName to
            // EyeViewFramings. A new eye tag outside that range would be skipped before it reached
            // the switch.
            if (child < NaTag::EyeName || child > NaTag::EyeViewFramings) {
                skipChunk();
                continue;
            }
            enterChunk();
            // All cases share the enterChunk above and the leaveChunk below, so a case has to end
            // with break; a continue would leave the chunk open.
            switch (child) {
                case NaTag::EyeName: eye->name = string(); break;
                case NaTag::EyePerspective:
                    eye->perspective = boolean();
                    eye->perspectiveAngle = f32();
                    break;
                case NaTag::EyeAngles:
                    for (double& a : eye->angles) a = f32();
                    break;
                case NaTag::EyeScale: eye->scale = f32(); break;
                case NaTag::EyeShift:
                    eye->shiftX = f32();
                    eye->shiftY = f32();
                    break;
                case NaTag::EyeViewBox:
                    for (double& v : eye->viewBox) v = f32();
                    break;
                case NaTag::EyeUseWhenOpened: eye->useWhenOpened = boolean(); break;
                case NaTag::EyeCoordSystem: {
                    // Kept as the file numbers it until the file's systems are known.
                    const uint32_t index = u32();
                    // A value too large for an int becomes -1. An index of -1 is written as
                    // 0xFFFFFFFF and so comes back as -1, while 5 stays 5.
                    eye->coordSystemIndex = index > 0x7FFFFFFF ? -1 : static_cast<int>(index);
                    break;
                }
                case NaTag::EyeViewFramings: {
                    // A framing takes 36 bytes: nine 4-byte floats, the box followed by the scale
                    // and two shifts. With 80 bytes left there are 2 framings, and the last 8
                    // bytes are not read.
                    const uint64_t count = left() / 36;
                    requireItems(count, 36);
                    for (uint64_t i = 0; i < count; ++i) {
                        Na3DViewEyePosition::ViewFraming f;
                        for (double& v : f.box) v = f32();
                        f.scale = f32();
                        f.shiftX = f32();
                        f.shiftY = f32();
                        eye->viewFramings.push_back(f);
                    }
                    break;
                }
                default: break;
            }
            leaveChunk();
        }
        leaveChunk();
        t.eyePositions.push_back(eye.release());
    }
    leaveChunk();
}
