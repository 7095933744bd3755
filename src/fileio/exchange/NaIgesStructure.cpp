// IGES entities that structure a file: transformation matrices (124), associativity instances
// (402) as groups, subfigure definitions (308) as parts and their instances (408) as part
// references.
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBlockRef.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaIgesReadContext.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTextLineReader.h"

// Reads every 124 of the directory (the first pass) and composes each with the chain of
// matrices its own field 7 names: parent × … × child, the child applied first. A chain that
// comes back to a matrix it has passed stops there.
void NaIgesReadContext::readMatrices() {
    const int entries = (m_end[2] - m_start[2]) / 2;
    std::vector<Na3DTMatrix> read;
    std::vector<int> parentPointers;
    NaIgesEntry entry;
    NaIgesFields fields;
    for (int k = 0; k < entries; ++k) {
        const int pointer = 2 * k + 1;
        readEntry(pointer, entry);
        if (entry.type() != 124) continue;
        readParameters(entry, fields);
        // Twelve values: R11 R12 R13 T1, R21 R22 R23 T2, R31 R32 R33 T3.
        require(fields, 13);
        Na3DTMatrix m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m.set(r, c, real(fields, static_cast<std::size_t>(1 + 4 * r + c)));
        m.set(3, 3, 1.0);
        m_matrixIndex[pointer] = static_cast<int>(read.size());
        read.push_back(m);
        parentPointers.push_back(entry.matrixPointer());
    }
    std::vector<int> parent(read.size(), -1);
    for (std::size_t i = 0; i < read.size(); ++i) {
        auto it = m_matrixIndex.find(parentPointers[i]);
        if (parentPointers[i] != 0 && it != m_matrixIndex.end()) parent[i] = it->second;
    }
    m_matrices.resize(read.size());
    for (std::size_t b = 0; b < read.size(); ++b) {
        Na3DTMatrix m = read[b];
        std::vector<bool> visited(read.size(), false);
        visited[b] = true;
        for (int p = parent[b]; p >= 0 && !visited[static_cast<std::size_t>(p)];
             p = parent[static_cast<std::size_t>(p)]) {
            m = read[static_cast<std::size_t>(p)] * m;
            visited[static_cast<std::size_t>(p)] = true;
        }
        m_matrices[b] = m;
    }
}

const Na3DTMatrix* NaIgesReadContext::matrixOf(int pointer) const {
    if (pointer == 0) return nullptr;
    auto it = m_matrixIndex.find(pointer);
    return it == m_matrixIndex.end() ? nullptr : &m_matrices[static_cast<std::size_t>(it->second)];
}

void NaIgesReadContext::rememberConverted(int pointer, const std::vector<Na3DViewFigureBase*>& f) {
    if (!f.empty()) m_converted[pointer] = f;
}

// The name of a group: the 402's entity label without the blanks that pad it to its 8 columns.
// A blank label (writers leave it so) gives the name a new group gets in the document,
// "group_" and the number it will have there.
std::wstring NaIgesReadContext::groupName(const NaIgesEntry& entry) const {
    std::wstring name = naLegacyToWide(entry.label);
    const std::size_t first = name.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        const std::size_t before =
            m_additions.replacing() ? 0 : m_additions.document().m_groups.size();
        return L"group_" + std::to_wstring(before + m_additions.groups().size() + 1);
    }
    name.erase(name.find_last_not_of(L' ') + 1);
    name.erase(0, first);
    return name;
}

// A group of the members' figures, named after the 402's entity label. A member the main pass
// has already converted moves into the group; one it has not reached yet is converted here and
// skipped there, so that every member is in the document once.
void NaIgesReadContext::readGroup(const NaIgesEntry& entry, const NaIgesFields& fields) {
    const std::int64_t n = integer(fields, 1);
    if (n < 1 || static_cast<std::int64_t>(fields.size()) < n + 2) return;
    Na3DViewFigureGroup* group = m_additions.addGroup(groupName(entry));
    NaIgesEntry member;
    NaIgesFields memberFields;
    for (std::int64_t k = 1; k <= n; ++k) {
        const int pointer = integer(fields, static_cast<std::size_t>(k + 1));
        auto done = m_converted.find(pointer);
        if (done != m_converted.end()) {
            bool free = true;
            for (Na3DViewFigureBase* f : done->second) free = free && !f->getGroup();
            if (free) {
                for (Na3DViewFigureBase* f : done->second) group->addFigure(f, true);
                continue;
            }
        }
        readEntity(pointer, memberFields, member);
        const int type = member.type();
        if (type == 124 || type == 308 || type == 402) continue;
        NaIgesBatch batch;
        convertCounted(member, memberFields, batch.figures);
        const std::vector<Na3DViewFigureBase*> out = batch.take();
        for (Na3DViewFigureBase* f : out) {
            group->addFigure(f, true);
            m_list.push_back(f);
        }
        if (done == m_converted.end()) {
            rememberConverted(pointer, out);
            m_groupMembers.insert(pointer);
        }
    }
}

void NaIgesReadContext::readSubfigure(const NaIgesEntry& entry, const NaIgesFields& fields) {
    const std::int64_t n = integer(fields, 3);
    if (n < 1 || static_cast<std::int64_t>(fields.size()) < n + 4) return;
    NaIgesSubfigure& record = m_subfigures[entry.pointer];
    NaIgesEntry member;
    NaIgesFields memberFields;
    for (std::int64_t k = 1; k <= n; ++k) {
        readEntity(integer(fields, static_cast<std::size_t>(k + 3)), memberFields, member);
        convertCounted(member, memberFields, record.figures);
    }
    record.name = fields.size() > 2 ? fields[2] : std::string();
    if (const Na3DTMatrix* m = matrixOf(entry.matrixPointer()))
        for (Na3DViewFigureBase* f : record.figures) f->transform(*m);
}

void NaIgesReadContext::makeInstance(const NaIgesEntry& entry, const NaIgesFields& fields,
                                     std::vector<Na3DViewFigureBase*>& out) {
    require(fields, 6);
    NaIgesInstance instance;
    instance.subfigure = integer(fields, 1);
    instance.matrixPointer = entry.matrixPointer();
    instance.x = real(fields, 2);
    instance.y = real(fields, 3);
    instance.z = real(fields, 4);
    // The scale factor defaults to 1 when the field is left empty.
    const bool scaled = fields[5].find_first_not_of(' ') != std::string::npos;
    instance.scale = scaled ? real(fields, 5) : 1.0;
    auto* figure = new Na3DViewBlockRef;
    figure->setGeometry(new NaBlockRef(nullptr));
    instance.figure = figure;
    out.push_back(figure);
    m_instances.push_back(instance);
}

void NaIgesReadContext::makePartsAndPlaceInstances() {
    for (auto& [pointer, record] : m_subfigures) {
        if (record.figures.empty()) continue;
        auto* part = new Na3DViewFigureBlock;
        part->setFigures(record.figures, false);
        record.figures.clear();
        part->m_name = naLegacyToWide(record.name);
        record.partIndex = m_additions.nextPartIndex();
        record.part = part;
        m_additions.addPart(part);
    }
    for (const NaIgesInstance& instance : m_instances) {
        auto it = m_subfigures.find(instance.subfigure);
        if (it == m_subfigures.end() || !it->second.part) continue;
        // The subfigure is scaled, its instance's matrix applied, then the translation.
        Na3DTMatrix m;
        if (const Na3DTMatrix* own = matrixOf(instance.matrixPointer))
            m = *own;
        else
            setIdentityMatrix(m);
        Na3DTMatrix t, s;
        setTranslateMatrix(t, instance.x, instance.y, instance.z);
        setScaleMatrix(s, instance.scale, instance.scale, instance.scale);
        m = t * m * s;
        Na3DPoint o, px, py, pz;
        m.transformPoint(o, Na3DPoint(0, 0, 0));
        m.transformPoint(px, Na3DPoint(1, 0, 0));
        m.transformPoint(py, Na3DPoint(0, 1, 0));
        m.transformPoint(pz, Na3DPoint(0, 0, 1));
        const Na3DPoint ex = px - o, ey = py - o;
        Na3DPoint ez = pz - o;
        double sz = ez.length();
        // A mirroring matrix keeps its mirror as a negative scale along Z.
        if (dotProduct(crossProduct(ex, ey), ez) < 0) {
            sz = -sz;
            ez = -ez;
        }
        double ax = 0, ay = 0, az = 0;
        getRotateAnglesFromAxes(ax, ay, az, ex, ez);
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(az)) ax = ay = az = 0;
        instance.figure->setBlock(it->second.part);
        instance.figure->blockRef()->setTransformParams(o.x, o.y, o.z, ax, ay, az, ex.length(),
                                                        ey.length(), sz);
    }
    m_instances.clear();
}
