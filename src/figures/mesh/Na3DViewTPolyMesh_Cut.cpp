// The mesh cut of figure slot 32 (the figure falls apart into one new figure per piece) and the
// edge cut's entry with a view.
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaCutSolidBySheet.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

// Cuts a mesh figure along a drawn line given as rays. The entry with a view only passes its
// request on to cutAlongSheet, which checks that the index names this figure, rejects rays that
// miss the mesh, lets cutSolidBySheet build the pieces and puts one new figure per piece into the
// document. The erase and the additions come back as one composite. The cutEdges entry only
// fetches the window matrix and leaves the work to the overload that takes it.
NaCommandBase* Na3DViewTPolyMesh::cut(std::vector<int>& newIndices, int index,
                                      const std::vector<Na3DSegment>& cutPath,
                                      unsigned char frontSideOnly, unsigned char option2,
                                      Na3DView* view, CTalvixDoc* doc) {
    (void)option2;  // the join of subdivision surfaces
    (void)view;
    return cutAlongSheet(newIndices, index, cutPath, frontSideOnly != 0, doc);
}

NaCommandComposite* Na3DViewTPolyMesh::cutAlongSheet(std::vector<int>& newIndices, int index,
                                                     const std::vector<Na3DSegment>& rays,
                                                     bool frontSideOnly, CTalvixDoc* doc) {
    NaTPolyMesh* s = getSolid();
    // The erase further down works by index, so the slot must hold this very figure; a mismatch
    // returns null before anything changes.
    if (!s || !doc || index < 0 || static_cast<size_t>(index) >= doc->m_figures.size() ||
        doc->m_figures[static_cast<size_t>(index)] != this)
        return nullptr;

    // ---- The rays' box must meet the mesh's (touching counts).
    double rMax[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    // Both corners start inverted so that the first ray point sets them. Without rays the box
    // stays inverted and the comparison below returns null.
    double rMin[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    for (const Na3DSegment& r : rays)
        for (const Na3DPoint* p : {&r.getPoint0(), &r.getPoint1()}) {
            const double v[3] = {p->x, p->y, p->z};
            for (int a = 0; a < 3; ++a) {
                rMax[a] = std::max(rMax[a], v[a]);
                rMin[a] = std::min(rMin[a], v[a]);
            }
        }
    s->recalcBoundingBox();
    double sMax[3], sMin[3];
    s->getBoundingBox(sMax[0], sMax[1], sMax[2], sMin[0], sMin[1], sMin[2]);
    // One separated axis is enough: a mesh spanning x 0 to 10 is missed by rays spanning 10.5 to
    // 15, since 10.5 > 10.
    for (int a = 0; a < 3; ++a)
        if (rMin[a] > sMax[a] || rMax[a] < sMin[a]) return nullptr;

    std::vector<NaTPolyMesh*> pieces;
    cutSolidBySheet(pieces, *s, rays, frontSideOnly);
    if (pieces.empty()) return nullptr;

    // ---- The figure goes; one new figure per piece takes its place.
    Na3DViewMaterial* material = getMaterial();
    // Selection and group are read before EraseFigures, so the pieces take over the state the
    // figure had until then.
    const bool selected = isSelected();
    Na3DViewFigureGroup* group = getGroup();
    auto* composite = new NaCommandComposite();
    composite->add(doc->EraseFigures({index}));
    if (group && group->hasMember(this)) group->removeFigure(this);
    auto* add = new NaAddCommand(doc);
    for (NaTPolyMesh* piece : pieces) {
        auto* f = new Na3DViewTPolyMesh;
        f->copyDisplayAttributes(this);
        f->setMaterial(material);
        f->setGeometry(piece);
        f->setSelected(selected);
        if (group) {
            group->addFigure(f, nullptr);
            if (group->isBone()) group->rebuildBoneData(f);
        }
        doc->m_figures.push_back(f);
        // The push comes first, so the index is the last slot: with 5 figures in the list, two
        // pieces get 5 and 6.
        const int at = static_cast<int>(doc->m_figures.size()) - 1;
        add->addFigure(at);
        newIndices.push_back(at);
    }
    composite->add(add);
    doc->m_sceneChanged = true;
    return composite;
}

Na3DVTPMCommandComposite* Na3DViewTPolyMesh::cutEdges(const std::vector<Na3DSegment>& rays,
                                                      bool frontSideOnly, NaOpenGLFrame* frame,
                                                      CTalvixDoc* document) {
    (void)document;
    if (!frame) return nullptr;
    Na3DTMatrix m;
    frame->getWorldToWindowMatrix(m);
    return cutEdges(rays, frontSideOnly, m);
}
