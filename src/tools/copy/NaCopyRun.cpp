#include "tools/copy/NaCopyRun.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaMEGroupCommand.h"
#include "figures/basic/NaBasicFigureCommon.h"
#include "foundation/Na3DTMatrix.h"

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

void NaCopyRun::pass(const std::vector<Na3DViewFigureBase*>& sources, const Na3DTMatrix& w,
                     bool mirrored, bool deselect) {
    if (m_done) return;
    m_links.clear();
    auto copyOf = [this](Na3DViewFigureGroup* g) -> Na3DViewFigureGroup* {
        const auto it = m_links.find(g);
        return it == m_links.end() ? nullptr : it->second;
    };

    // Every copied joint gets a group of its own, named after its source group.
    for (Na3DViewFigureBase* f : sources) {
        Na3DViewFigureGroup* g = f->getGroup();
        if (f->getType() != kFigJoint || !g || copyOf(g)) continue;
        m_jointsCopied = true;
        std::wstring name = g->m_name;
        m_document->MakeUniqueName(name);
        m_links[g] = new Na3DViewFigureGroup(name, 0);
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
        if (g) {
            Na3DViewFigureGroup* target = copyOf(g) ? copyOf(g) : g;
            naAddToGroupWithBoneData(target, c);
        }
        if (mirrored) c->turnOver();
        c->transform(w);
        if (deselect) c->setSelected(false);
        m_clones.push_back(c);
    }
    m_links.clear();
}

bool NaCopyRun::commit() {
    if (m_done) return false;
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
