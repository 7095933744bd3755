#include "tools/copy/NaCopyRun.h"

#include <set>
#include <unordered_set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaBoneInfPoint.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaMEGroupCommand.h"
#include "document/NaPartNesting.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/Na3DNurbsCurve.h"

NaCopyRun::NaCopyRun(CTalvixDoc* document, const std::wstring& name)
    : m_document(document), m_composite(new NaCommandComposite(name)) {
    if (NaDocumentViewHooks* hooks = m_document->getViewHooks()) hooks->beginUpdate();
    m_document->DeferImplicitSurfaceUpdate();
}

NaCopyRun::~NaCopyRun() {
    if (!m_done) abandon();
}

void NaCopyRun::abandon() {
    m_done = true;
    for (Na3DViewFigureBase* c : m_clones) {
        if (Na3DViewFigureGroup* g = c->getGroup()) g->removeFigure(c);
        delete c;
    }
    m_clones.clear();
    m_links.clear();
    // The joint groups the passes appended leave the document with their joint figures.
    m_composite->undo();
    delete m_composite;
    m_composite = nullptr;
    m_document->FlushImplicitSurfaceUpdate();
    if (NaDocumentViewHooks* hooks = m_document->getViewHooks()) hooks->endUpdate();
}

Na3DViewFigureGroup* NaCopyRun::copyOf(Na3DViewFigureGroup* group) const {
    const auto it = m_links.find(group);
    return it == m_links.end() ? nullptr : it->second;
}

void NaCopyRun::pass(const std::vector<Na3DViewFigureBase*>& sources, const Na3DTMatrix& w,
                     bool mirrored, bool deselect) {
    if (m_done) return;
    m_links.clear();

    // Every copied joint gets a group of its own, named after its source group. The names are
    // made unique against the groups as they stand before the pass, looked up in one set of
    // their names instead of a pass over the groups for each copied joint.
    std::unordered_set<std::wstring> groupNames;
    bool namesListed = false;
    for (Na3DViewFigureBase* f : sources) {
        Na3DViewFigureGroup* g = f->getGroup();
        if (f->getType() != kFigJoint || !g || copyOf(g)) continue;
        m_jointsCopied = true;
        if (!namesListed) {
            groupNames = m_document->GroupNames();
            namesListed = true;
        }
        std::wstring name = g->m_name;
        CTalvixDoc::MakeUniqueName(name, groupNames);
        // The clone of the joint figure writes the joint's kind and data into it.
        auto* copy = new Na3DViewFigureGroup();
        copy->m_name = name;
        m_links[g] = copy;
    }
    // The copies hang under the copy of their parent, or under the parent itself.
    for (Na3DViewFigureGroup* g : m_document->m_groups) {
        Na3DViewFigureGroup* c = copyOf(g);
        if (!c) continue;
        Na3DViewFigureGroup* p = g->m_parent;
        if (!p) {
            c->m_parent = nullptr;
            continue;
        }
        Na3DViewFigureGroup* parent = copyOf(p) ? copyOf(p) : p;
        c->m_parent = parent;
        parent->addChild(c);
    }

    for (Na3DViewFigureBase* f : sources) {
        Na3DViewFigureGroup* g = f->getGroup();
        Na3DViewFigureBase* c = f->clone();
        if (!c) continue;
        if (f->getType() == kFigJoint && g && copyOf(g)) {
            // The clone only carries the joint data into the group copy; the group's record
            // makes the copy's own joint figure.
            Na3DViewFigureGroup* gc = copyOf(g);
            if (mirrored) c->turnOver();
            c->transform(w);
            c->setGroup(gc);
            delete c;
            m_document->m_groups.push_back(gc);
            auto* make = new NaMEGroupCommand(m_document, true);
            make->setGroup(gc, static_cast<int>(m_document->m_groups.size()) - 1);
            m_composite->add(make);
            continue;
        }
        Na3DViewFigureGroup* rebindIn = g ? joinGroup(f, c, g, copyOf(g), w, mirrored) : nullptr;
        if (mirrored) c->turnOver();
        c->transform(w);
        // Fresh bone data is taken where the copy stands: bound at its source's place, the copy
        // would snap back there at the skeleton's next move.
        if (rebindIn) rebindIn->rebindMember(c);
        if (deselect) c->setSelected(false);
        m_clones.push_back(c);
    }
    m_links.clear();
}

Na3DViewFigureGroup* NaCopyRun::joinGroup(Na3DViewFigureBase* source, Na3DViewFigureBase* clone,
                          Na3DViewFigureGroup* group, Na3DViewFigureGroup* copy,
                          const Na3DTMatrix& w, bool mirrored) {
    Na3DViewFigureGroup::OneFigData record;
    const bool hasRecord = group->getFigureData(source, record);

    // The move paths go with the copy, each curve copied.
    std::vector<Na3DNurbsCurve*>* paths = nullptr;
    if (hasRecord && record.m_movePaths) {
        paths = new std::vector<Na3DNurbsCurve*>();
        for (const Na3DNurbsCurve* curve : *record.m_movePaths)
            paths->push_back(curve ? new Na3DNurbsCurve(*curve) : nullptr);
    }

    // The skin follows the copied skeleton when every joint that influences it was copied, up to
    // the figure's own group (joints above that group need no copy).
    bool retarget = false;
    if (hasRecord && record.m_bonePoints && copy) {
        std::set<Na3DViewFigureGroup*> joints;
        for (const NaBoneInfPoint* point : *record.m_bonePoints)
            if (point)
                for (uint32_t k = 0; k < point->count(); ++k) joints.insert(point->joint(k));
        retarget = true;
        for (Na3DViewFigureGroup* j : joints)
            for (Na3DViewFigureGroup* up = j; up && up != group; up = up->m_parent)
                if (!copyOf(up)) retarget = false;
    }
    Na3DViewFigureGroup* target = copy ? copy : group;
    if (retarget) {
        auto* points = new std::vector<NaBoneInfPoint*>();
        points->reserve(record.m_bonePoints->size());
        for (const NaBoneInfPoint* point : *record.m_bonePoints) {
            NaBoneInfPoint* moved = point ? new NaBoneInfPoint(*point) : nullptr;
            if (moved)
                for (uint32_t k = 0; k < moved->count(); ++k)
                    moved->setInfluence(copyOf(moved->joint(k)), moved->weight(k), k);
            points->push_back(moved);
        }
        // The bind matrices are taken through the copy's transform while the clone still has
        // its source's geometry.
        std::vector<std::pair<Na3DViewFigureGroup*, Na3DViewFigureGroup::BindMatrix>> binds;
        for (const auto& [joint, bind] : record.m_bindMatrices) {
            const double* b = bind.m;
            const Na3DTMatrix m(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10],
                                b[11], 0, 0, 0, 1);
            const Na3DTMatrix moved = w * m;
            Na3DViewFigureGroup::BindMatrix out;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) out.m[r * 4 + c] = moved.get(r, c);
            Na3DViewFigureGroup* jointCopy = copyOf(joint);
            binds.emplace_back(jointCopy ? jointCopy : joint, out);
        }
        target->addFigureWithData(clone, points, binds);
    } else {
        target->addFigure(clone, false);
    }

    if (paths) {
        // A mirrored copy moves along mirrored paths.
        if (mirrored)
            for (Na3DNurbsCurve* curve : *paths) {
                if (!curve) continue;
                for (int i = 0; i < curve->getControlPointCount(); ++i) {
                    Na3DHPoint h;
                    curve->getHControlPoint(h, static_cast<unsigned>(i));
                    h.set(-h[1], 1);
                    curve->setHControlPoint(h, static_cast<unsigned>(i));
                }
            }
        Na3DViewFigureGroup::OneFigData withPaths;
        target->getFigureData(clone, withPaths);
        withPaths.clearMovePaths();
        withPaths.m_movePaths = paths;
        target->setFigureData(withPaths, clone);
    }
    return retarget || !target->isBone() ? nullptr : target;
}

bool NaCopyRun::commit() {
    if (m_done) return false;
    // Copies of part references stand for all their parts expand to: a run that would take the
    // document past a bound on parts is taken back, and the user told why.
    m_refusal = naEditNestingRefusal(*m_document, m_clones);
    if (!m_refusal.empty()) {
        abandon();
        if (NaDocumentViewHooks* hooks = m_document->getViewHooks())
            hooks->ask(m_refusal, NaQuestion::kOkOnly);
        return false;
    }
    m_done = true;
    const bool made = !m_clones.empty() || m_composite->childCount() > 0;
    if (made) {
        auto* add = new NaAddCommand(m_document);
        for (Na3DViewFigureBase* c : m_clones) {
            c->setSelected(true);
            m_document->m_figures.push_back(c);
            add->addFigure(static_cast<int>(m_document->m_figures.size()) - 1);
        }
        m_clones.clear();
        m_composite->add(add);
        m_document->AddCommand(m_composite);
    } else {
        delete m_composite;
    }
    m_composite = nullptr;
    m_document->FlushImplicitSurfaceUpdate();
    if (made) {
        m_document->m_modified = true;
        m_document->m_sceneChanged = true;
        if (m_jointsCopied) m_document->m_groupsChanged = true;
    }
    if (NaDocumentViewHooks* hooks = m_document->getViewHooks()) hooks->endUpdate();
    return made;
}
