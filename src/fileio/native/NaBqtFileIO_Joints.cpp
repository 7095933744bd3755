// The joint children of a group chunk: kind, frame, values, path, limits, IK lock, bone data
// with the members' skin records, animation curves and move paths.
#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBoneInfPoint.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

// The coordinates are narrowed to 32-bit floats, so a joint's frame can come back slightly
// rounded.
void putTriplet(NaBqtFileIO& io, uint16_t tag, const Na3DPoint& p) {
    io.beginChunk(tag);
    io.putFloat(p.x);
    io.putFloat(p.y);
    io.putFloat(p.z);
    io.endChunk();
}

void putTwo(NaBqtFileIO& io, uint16_t tag, double a, double b) {
    io.beginChunk(tag);
    io.putFloat(a);
    io.putFloat(b);
    io.endChunk();
}

Na3DPoint readTriplet(NaBqtFileIO& io) {
    io.enterChunk();
    // Declarators in one declaration are evaluated left to right, so x, y and z follow the file.
    // Passing the three f32() calls directly as constructor arguments would leave their order
    // unspecified.
    const double x = io.f32(), y = io.f32(), z = io.f32();
    io.leaveChunk();
    return Na3DPoint(x, y, z);
}

void readTwo(NaBqtFileIO& io, double& a, double& b) {
    io.enterChunk();
    a = io.f32();
    b = io.f32();
    io.leaveChunk();
}

// A curve chunk's children (degree, points, knots, closed); null without knots.
Na3DNurbsCurve* readCurveChunk(NaBqtFileIO& io, bool open) {
    // Enters and leaves the curve chunk itself, so callers must not open it first. The curve
    // returned belongs to the caller.
    io.enterChunk();
    NaCurveRecord c;
    uint16_t tag;
    // readCurveChild returns true when it has consumed the child. With open set, tag 0x5458 is
    // skipped before readCurveChild sees it.
    while (io.nextChild(tag))
        if ((open && tag == 0x5458) || !NaFigureRecords::readCurveChild(io, tag, c)) io.skipChunk();
    io.leaveChunk();
    if (c.knots.empty()) return nullptr;
    // With open set the curve is built as not closed, whatever the record says.
    return new Na3DNurbsCurve(c.knots, c.points, c.degree, open ? false : c.closed, false, 0.1);
}

}  // namespace

// ---- figure numbers -----------------------------------------------------------------------------

void NaBqtFileIO::numberFigures(const std::vector<Na3DViewFigureBase*>& figures) {
    // Numbers the figures for the bone and move path records. It has to run before the groups are
    // written, with the figures in the order in which they will be written, because a reader finds
    // them by position.
    m_figureNumbers.clear();
    uint32_t next = 0;
    for (Na3DViewFigureBase* f : figures) {
        // Joint figures have no record of their own; readGroups creates them again and starts
        // counting after them.
        if (f->getType() == kFigJoint) continue;
        const NaFigureRecordKind* kind = NaFigureRecords::byType(f->getType());
        // Only figures that write a record are numbered, so a reader counts them alike.
        if (!kind || (kind->writesRecord && !kind->writesRecord(*f))) continue;
        m_figureNumbers[f] = next++;
    }
}

uint32_t NaBqtFileIO::figureNumber(const Na3DViewFigureBase* figure) const {
    const auto it = m_figureNumbers.find(figure);
    // The map counts from 0 and the file from 1, which leaves 0 to mean a figure without a number.
    // For a list of a joint figure, figure A and figure B, A gets 1, B gets 2 and the joint gets
    // 0.
    return it == m_figureNumbers.end() ? 0 : it->second + 1;
}

// ---- writing --------------------------------------------------------------------------------

void NaBqtFileIO::writeJoint(Na3DViewFigureGroup& g) {
    // readJointChild applies each chunk as it meets it, so the order here is also the order in
    // which the setters run on loading: kind, frame, values, then path and limits.
    putIntChunk(NaTag::JointKind, static_cast<uint32_t>(g.getKind()));
    putTriplet(*this, NaTag::JointCentre, g.m_centre);
    putTriplet(*this, NaTag::JointXAxis, g.m_xAxisVector);
    putTriplet(*this, NaTag::JointZAxis, g.m_zAxisVector);
    putTwo(*this, NaTag::JointValues, g.m_value1, g.m_value2);
    if (g.getKind() == 5) {
        // A kind 5 joint may have no path yet; the follow flag is written all the same.
        if (const Na3DNurbsCurve* path = g.getPath()) {
            beginChunk(NaTag::JointPath);
            NaFigureRecords::putCurve3D(*this, *path);
            endChunk();
        }
        putBoolChunk(NaTag::JointFollowPath, g.m_followPath);
    }
    // No separate flag is stored for the limits. The reader turns them on when it meets a range
    // chunk, so none may be written while they are off.
    if (g.m_useLimits) {
        putTwo(*this, NaTag::JointRange1, g.m_min1, g.m_max1);
        if (g.getKind() == 4) putTwo(*this, NaTag::JointRange2, g.m_min2, g.m_max2);
    }
    if (g.m_ikLocked) putBoolChunk(NaTag::JointIKLock, true);
    // The presence of the BoneData chunk is what marks a bone joint on reading, so it is written
    // even when no member has skin data.
    if (g.m_boneJoint) writeBoneData(g);
    writeAnimationCurves(g);
    if (g.hasMovePaths()) writeMovePaths(g);
}

void NaBqtFileIO::writeBoneData(Na3DViewFigureGroup& g) {
    beginChunk(NaTag::BoneData);
    putTwo(*this, NaTag::BoneWeights, g.m_originWeight, g.m_tipWeight);
    std::vector<Na3DViewFigureBase*> members;
    g.getFigures(members);
    std::vector<std::pair<Na3DViewFigureBase*, const Na3DViewFigureGroup::OneFigData*>> kept;
    for (Na3DViewFigureBase* f : members) {
        const Na3DViewFigureGroup::OneFigData* d = g.figureData(f);
        // A figure without a record in the file has number 0 and could not be found again, so its
        // skin data is left out.
        if (d && figureNumber(f) != 0) kept.emplace_back(f, d);
    }
    if (!kept.empty()) {
        beginChunk(NaTag::BoneMembers);
        for (const auto& [figure, d] : kept) {
            beginChunk(NaTag::BoneMember);
            // The figure number stands bare at the start of the chunk. The reader takes it before
            // it asks for the first child, so it must stay ahead of the chunks that follow.
            putInt(figureNumber(figure));
            beginChunk(NaTag::BoneBindMatrices);
            // The count comes before the entries, so the numbered groups are counted in a first
            // pass. Both passes must skip the same groups, or the reader would take the wrong
            // number of matrices.
            uint32_t count = 0;
            for (const auto& e : d->m_bindMatrices) count += groupNumber(e.first) != 0;
            putInt(count);
            for (const auto& e : d->m_bindMatrices) {
                const uint32_t n = groupNumber(e.first);
                if (n == 0) continue;
                putInt(n);
                for (double v : e.second.m) putFloat(v);
            }
            endChunk();
            if (d->m_bonePoints) {
                for (const NaBoneInfPoint* p : *d->m_bonePoints) {
                    beginChunk(NaTag::BonePoint);
                    // A point is written whole or as empty: one joint without a group number drops
                    // all of its influences, since the remaining weights would no longer describe
                    // the point.
                    bool written = p && p->count() > 0;
                    for (uint32_t k = 0; written && k < p->count(); ++k)
                        written = groupNumber(p->joint(k)) != 0;
                    if (written && p->count() == 1) {
                        // A single influence is stored without position or weight; the reader
                        // fills in weight 1.
                        putInt(1);
                        putInt(groupNumber(p->joint(0)));
                    } else if (written) {
                        // The layout for several influences is the count, the position, then a
                        // group number and weight for each joint. readBoneData reads them in
                        // exactly this order.
                        putInt(p->count());
                        putPoint(p->x, p->y, p->z);
                        for (uint32_t k = 0; k < p->count(); ++k) {
                            putInt(groupNumber(p->joint(k)));
                            putFloat(p->weight(k));
                        }
                    } else {
                        // A control point without influence keeps its place in the list.
                        putInt(0);
                        // The reader expects a position for every count other than 1, so one is
                        // written for a count of 0 too.
                        putPoint(0, 0, 0);
                    }
                    endChunk();
                }
            }
            endChunk();
        }
        endChunk();
    }
    endChunk();
}

void NaBqtFileIO::writeAnimationCurves(Na3DViewFigureGroup& g) {
    const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
    float top1, bottom1, top2, bottom2;
    g.getAnimationData(c1, top1, bottom1, c2, top2, bottom2);
    // A second curve counts just for kind 4, the same kind that writes a second range.
    const bool second = c2 && g.getKind() == 4;
    // With no curve to store, not even an empty AnimationCurves chunk is written.
    if (!c1 && !second) return;
    auto putCurve = [this](uint16_t tag, const Na2DNurbsCurve& c, float bottom, float top) {
        beginChunk(tag);
        putIntChunk(NaTag::CurveDegree, static_cast<uint32_t>(c.getDegree()));
        beginChunk(NaTag::AnimationCurvePoints);
        putInt(static_cast<uint32_t>(c.getControlPointCount()));
        for (const Na2DHPoint& h : c.getHControlPoints()) {
            beginChunk(NaTag::AnimationCurvePoint);
            // Just the first two components are stored. The third is not, and the reader sets it
            // to 1.
            putFloat(h[0]);
            putFloat(h[1]);
            endChunk();
        }
        endChunk();
        beginChunk(NaTag::CurveKnots);
        NaFigureRecords::putKnots(*this, c.getKnots());
        endChunk();
        // The range goes out as bottom, then top, while getAnimationData and setAnimationData take
        // top first. Mixing the two orders would turn the range upside down.
        putTwo(*this, NaTag::AnimationCurveRange, bottom, top);
        endChunk();
    };
    beginChunk(NaTag::AnimationCurves);
    if (c1) putCurve(NaTag::AnimationCurve1, *c1, bottom1, top1);
    if (second) putCurve(NaTag::AnimationCurve2, *c2, bottom2, top2);
    endChunk();
}

void NaBqtFileIO::writeMovePaths(Na3DViewFigureGroup& g) {
    beginChunk(NaTag::MovePaths);
    std::vector<Na3DViewFigureBase*> members;
    g.getFigures(members);
    for (Na3DViewFigureBase* f : members) {
        const Na3DViewFigureGroup::OneFigData* d = g.figureData(f);
        const uint32_t n = figureNumber(f);
        if (!d || !d->m_movePaths || n == 0) continue;
        beginChunk(NaTag::MovePathMember);
        putInt(n);
        for (size_t i = 0; i < d->m_movePaths->size(); ++i) {
            const Na3DNurbsCurve* c = (*d->m_movePaths)[i];
            // Empty slots are skipped, so each path carries its own 1-based position. Paths in
            // slots 0 and 3 are written with the numbers 1 and 4.
            if (!c) continue;
            beginChunk(NaTag::MovePathPoint);
            putInt(static_cast<uint32_t>(i + 1));
            beginChunk(NaTag::MovePathCurve);
            NaFigureRecords::putCurve3D(*this, *c, false);
            endChunk();
            endChunk();
        }
        endChunk();
    }
    endChunk();
}

// ---- reading --------------------------------------------------------------------------------

bool NaBqtFileIO::readJointChild(uint16_t tag, Na3DViewFigureGroup& g, size_t fileGroup) {
    // Each case that returns true has consumed its chunk. The default returns false with the chunk
    // still unopened, and readGroups skips it.
    switch (tag) {
        case NaTag::JointKind: {
            enterChunk();
            const uint32_t kind = u32();
            leaveChunk();
            // A kind above 5 fails the whole read, unlike an unknown fusion mode, which falls back
            // to 0.
            if (kind > 5) throwBroken();
            g.setKind(static_cast<int>(kind));
            return true;
        }
        case NaTag::JointCentre:
            g.setCentre(readTriplet(*this));
            return true;
        case NaTag::JointXAxis:
            g.setXAxis(readTriplet(*this));  // a refused axis keeps the previous one
            return true;
        case NaTag::JointZAxis:
            g.setZAxis(readTriplet(*this));
            return true;
        case NaTag::JointValues: {
            double a, b;
            readTwo(*this, a, b);
            g.setValues(a, b);
            return true;
        }
        case NaTag::JointPath: {
            std::unique_ptr<Na3DNurbsCurve> path(readCurveChunk(*this, false));
            // A path chunk without knots yields no curve, and the joint keeps the path it had.
            if (path) g.setPath(*path);
            return true;
        }
        case NaTag::JointFollowPath:
            enterChunk();
            g.setFollowPath(boolean());
            leaveChunk();
            return true;
        case NaTag::JointRange1: {
            double a, b;
            readTwo(*this, a, b);
            // Meeting a range chunk is what switches the limits on, to match writeJoint, which
            // writes one just for joints that use them.
            g.setUseLimits(true);
            g.setRange1(a, b);
            return true;
        }
        case NaTag::JointRange2: {
            double a, b;
            readTwo(*this, a, b);
            g.setUseLimits(true);
            g.setRange2(a, b);
            return true;
        }
        case NaTag::JointIKLock:
            enterChunk();
            g.setIKLock(boolean());
            leaveChunk();
            return true;
        case NaTag::BoneData:
            // The group's index is passed along because the group is not in the target yet, and
            // the entries made here are resolved by index much later.
            readBoneData(g, fileGroup);
            return true;
        case NaTag::AnimationCurves:
            readAnimationCurves(g);
            return true;
        case NaTag::MovePaths:
            readMovePaths(fileGroup);
            return true;
        default:
            return false;
    }
}

void NaBqtFileIO::readBoneData(Na3DViewFigureGroup& g, size_t fileGroup) {
    // The chunk itself carries the meaning, so an empty one still makes the group a bone joint.
    g.setBoneJoint(true);
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag == NaTag::BoneWeights) {
            double origin, tip;
            readTwo(*this, origin, tip);
            g.setBoneWeights(static_cast<float>(origin), static_cast<float>(tip));
            continue;
        }
        if (tag != NaTag::BoneMembers) {
            skipChunk();
            continue;
        }
        enterChunk();
        uint16_t member;
        while (nextChild(member)) {
            if (member != NaTag::BoneMember) {
                skipChunk();
                continue;
            }
            enterChunk();
            // The entry keeps figure and group numbers as the file has them. The figures and later
            // groups do not exist yet, so checkSkinGroupNumbers checks the group numbers and
            // attachSkinning turns them all into pointers.
            SkinEntry entry;
            entry.groupsBase = m_sectionGroupsBase;
            entry.group = fileGroup;
            entry.figure = u32();
            uint16_t part;
            while (nextChild(part)) {
                if (part == NaTag::BoneBindMatrices) {
                    enterChunk();
                    const uint32_t c = u32();
                    // One matrix entry is 52 bytes: a 4-byte group number and 12 floats of 4
                    // bytes. Checking the count first stops a damaged one before the loop starts
                    // to fill memory.
                    requireItems(c, 52);
                    for (uint32_t i = 0; i < c; ++i) {
                        std::pair<uint32_t, std::array<double, 12>> m;
                        m.first = u32();
                        for (double& v : m.second) v = f32();
                        entry.matrices.push_back(m);
                    }
                    leaveChunk();
                } else if (part == NaTag::BonePoint) {
                    enterChunk();
                    SkinPoint p;
                    const uint32_t k = u32();
                    // A count of 1 has no position and no weight in the file. Any other count is
                    // followed by a position, even 0, as writeBoneData writes it.
                    if (k == 1) {
                        p.groups.push_back(u32());
                        p.weights.push_back(1.0f);
                    } else {
                        // The position (14 bytes) and k pairs of 8 bytes must be there.
                        requireItems(k, 8);
                        point(p.position);
                        for (uint32_t i = 0; i < k; ++i) {
                            p.groups.push_back(u32());
                            p.weights.push_back(f32());
                        }
                    }
                    leaveChunk();
                    // A point with a count of 0 is kept with empty lists, so the points after it
                    // stay matched to their control points.
                    entry.points.push_back(std::move(p));
                } else {
                    skipChunk();
                }
            }
            leaveChunk();
            // A member chunk without figure, points or matrices attaches nothing.
            if (entry.figure >= 1 && !entry.points.empty() && !entry.matrices.empty())
                m_skinEntries.push_back(std::move(entry));
        }
        leaveChunk();
    }
    leaveChunk();
}

void NaBqtFileIO::readAnimationCurves(Na3DViewFigureGroup& g) {
    // The curves are raw pointers until setAnimationData receives them, so the catch block below
    // has to free them if a read throws.
    Na2DNurbsCurve* curves[2] = {nullptr, nullptr};
    float bottom[2] = {0, 0}, top[2] = {1, 1};
    // These outlive the single curve: one without a range chunk takes the range of the curve
    // before it. If curve 1 gives -2 to 5 and curve 2 gives nothing, curve 2 also gets -2 to 5.
    // The first falls back to 0 to 1.
    float lastBottom = 0, lastTop = 1;
    enterChunk();
    try {
        uint16_t tag;
        while (nextChild(tag)) {
            if (tag != NaTag::AnimationCurve1 && tag != NaTag::AnimationCurve2) {
                skipChunk();
                continue;
            }
            const int which = tag == NaTag::AnimationCurve1 ? 0 : 1;
            // The degree used when a curve has no CurveDegree chunk.
            int degree = 3;
            std::vector<double> knots;
            std::vector<Na2DHPoint> points;
            enterChunk();
            uint16_t child;
            while (nextChild(child)) {
                switch (child) {
                    case NaTag::CurveDegree: {
                        enterChunk();
                        const uint32_t d = u32();
                        leaveChunk();
                        // The bound is checked on the unsigned value, so the cast to int below
                        // cannot overflow.
                        if (d > 1024) throwBroken();
                        degree = static_cast<int>(d);
                        break;
                    }
                    case NaTag::AnimationCurvePoints: {
                        enterChunk();
                        u32();  // the count is not used: the entries are
                        uint16_t entry;
                        while (nextChild(entry)) {
                            if (entry != NaTag::AnimationCurvePoint) {
                                skipChunk();
                                continue;
                            }
                            enterChunk();
                            const double x = f32(), y = f32();
                            leaveChunk();
                            // The file holds x and y alone; the weight is set to 1.
                            points.emplace_back(x, y, 1.0);
                        }
                        leaveChunk();
                        break;
                    }
                    case NaTag::CurveKnots:
                        enterChunk();
                        NaFigureRecords::readKnots(*this, knots);
                        leaveChunk();
                        break;
                    case NaTag::AnimationCurveRange: {
                        double b, t;
                        readTwo(*this, b, t);
                        lastBottom = static_cast<float>(b);
                        lastTop = static_cast<float>(t);
                        break;
                    }
                    default:
                        skipChunk();
                        break;
                }
            }
            leaveChunk();
            // A curve without a valid layout is stored empty (the curve's own check).
            delete curves[which];
            // If the same curve tag appears twice, the later chunk replaces the earlier one, which
            // has just been deleted.
            curves[which] = new Na2DNurbsCurve(knots, points, degree, false);
            bottom[which] = lastBottom;
            top[which] = lastTop;
        }
        leaveChunk();
    } catch (...) {
        delete curves[0];
        delete curves[1];
        throw;
    }
    // Either curve may be null here, when its chunk was missing. Both pointers are handed over and
    // not freed here afterwards.
    g.setAnimationData(curves[0], top[0], bottom[0], curves[1], top[1], bottom[1]);
}

void NaBqtFileIO::readMovePaths(size_t fileGroup) {
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag != NaTag::MovePathMember) {
            skipChunk();
            continue;
        }
        enterChunk();
        PathEntry entry;
        entry.group = fileGroup;
        // As in the bone members, the figure number stands bare before the child chunks.
        entry.figure = u32();
        uint16_t pointTag;
        while (nextChild(pointTag)) {
            if (pointTag != NaTag::MovePathPoint) {
                skipChunk();
                continue;
            }
            enterChunk();
            // This 1-based index is not checked here, because the figure and its vertex count are
            // not known yet. attachSkinning drops the ones out of range.
            const uint32_t index = u32();
            uint16_t curveTag;
            while (nextChild(curveTag)) {
                if (curveTag != NaTag::MovePathCurve) {
                    skipChunk();
                    continue;
                }
                // readCurveChunk opens the chunk itself, which is why there is no enterChunk here.
                // The curve is read as open.
                std::unique_ptr<Na3DNurbsCurve> c(readCurveChunk(*this, true));
                if (c && !c->isEmpty()) entry.paths.emplace_back(std::move(c), index);
            }
            leaveChunk();
        }
        leaveChunk();
        // An entry without any usable path is kept too. attachSkinning then gives the figure a
        // list with empty slots.
        m_pathEntries.push_back(std::move(entry));
    }
    leaveChunk();
}

void NaBqtFileIO::checkSkinGroupNumbers(size_t firstGroup, size_t count) {
    // Group numbers count from 1 within their section, so with 3 groups the numbers 1 to 3 pass,
    // while 0 and 4 fail the read.
    auto valid = [count](uint32_t n) { return n >= 1 && n <= count; };
    for (const SkinEntry& e : m_skinEntries) {
        // Entries left from another groups section were numbered against that section's count, so
        // they are not measured against this one.
        if (e.groupsBase != firstGroup) continue;
        for (const auto& m : e.matrices)
            if (!valid(m.first)) throwBroken();
        for (const SkinPoint& p : e.points)
            for (uint32_t g : p.groups)
                if (!valid(g)) throwBroken();
    }
}

void NaBqtFileIO::attachSkinning() {
    // Joins the entries gathered while reading groups with the figures read afterwards. It must
    // run once both are in the target, and the groups must not have moved, since the entries hold
    // their indices.
    NaNativeReadTarget& t = *m_target;
    auto figureOf = [&](uint32_t n) -> Na3DViewFigureBase* {
        // A number naming no figure of this file attaches nothing.
        if (n == 0 || m_figureBase + n - 1 >= t.figures.size()) return nullptr;
        // With two joint figures first, m_figureBase is 2, so figure number 3 means t.figures[4].
        Na3DViewFigureBase* f = t.figures[m_figureBase + n - 1];
        return f->getType() == kFigJoint ? nullptr : f;
    };
    for (const SkinEntry& e : m_skinEntries) {
        Na3DViewFigureBase* f = figureOf(e.figure);
        Na3DViewFigureGroup* owner = t.groups[e.group];
        // The figure must have been put into this same joint by its own group number; otherwise
        // the record does not apply and is dropped.
        if (!f || f->getGroup() != owner) continue;
        Na3DViewFigureGroup::OneFigData record;
        // The existing record is fetched and just its bone part cleared, so whatever else it holds
        // for this figure is kept when it is stored back.
        owner->getFigureData(f, record);
        record.clearBoneData();
        for (const auto& m : e.matrices) {
            Na3DViewFigureGroup::BindMatrix b;
            std::copy(m.second.begin(), m.second.end(), b.m);
            // Group numbers are turned into pointers relative to the section's base. They were
            // range-checked by checkSkinGroupNumbers, so no test is repeated here.
            record.m_bindMatrices.emplace_back(t.groups[e.groupsBase + m.first - 1], b);
        }
        record.m_bonePoints = new std::vector<NaBoneInfPoint*>();
        for (const SkinPoint& p : e.points) {
            if (p.groups.empty()) {
                // A null entry keeps the place of a control point without influence. Leaving it
                // out would shift the influences of all points after it.
                record.m_bonePoints->push_back(nullptr);
                continue;
            }
            auto* b = new NaBoneInfPoint(Na3DPoint(p.position[0], p.position[1], p.position[2]));
            // The point is sized before its influences are set by index. groups and weights have
            // equal length because readBoneData fills them in pairs.
            b->resize(static_cast<uint32_t>(p.groups.size()));
            for (size_t k = 0; k < p.groups.size(); ++k)
                b->setInfluence(t.groups[e.groupsBase + p.groups[k] - 1], p.weights[k],
                                static_cast<uint32_t>(k));
            record.m_bonePoints->push_back(b);
        }
        owner->setFigureData(record, f);
    }
    for (PathEntry& e : m_pathEntries) {
        Na3DViewFigureBase* f = figureOf(e.figure);
        Na3DViewFigureGroup* owner = t.groups[e.group];
        if (!f || f->getGroup() != owner) continue;
        const int count = f->getVertexCount();
        Na3DViewFigureGroup::OneFigData record;
        owner->getFigureData(f, record);
        // This loop runs after the bone loop and clears just the move paths, so the bone data
        // stored above stays with the figure.
        record.clearMovePaths();
        // There is one slot per vertex, null where the vertex has no path. The count therefore
        // needs the finished figure.
        record.m_movePaths = new std::vector<Na3DNurbsCurve*>(static_cast<size_t>(count), nullptr);
        for (auto& [curve, index] : e.paths) {
            // Index 0 or one past the last vertex is ignored, and the entry's unique_ptr frees
            // that curve.
            if (index < 1 || index > static_cast<uint32_t>(count)) continue;
            Na3DNurbsCurve*& slot = (*record.m_movePaths)[index - 1];
            // If two paths name the same vertex, the later one wins and the earlier is freed.
            // Deleting the initial null does nothing.
            delete slot;
            // Ownership moves from the entry to the slot, so that clearing the entries below does
            // not free the curve.
            slot = curve.release();
        }
        owner->setFigureData(record, f);
    }
    // The entries are used up. Clearing them keeps a second call from attaching the same data
    // again.
    m_skinEntries.clear();
    m_pathEntries.clear();
}
