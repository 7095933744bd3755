/*
 * Undo and redo for edits to subdivision surfaces, mostly by exchanging stored values with the
 * figure's present ones. A record is filled before the edit, so the first undo brings back the old
 * values and leaves the new ones in the record for redo. Flags, sub-materials and texture data are
 * addressed by index into the control mesh, so the records check indices against the present table
 * sizes before writing.
 */
#include "figures/subdiv/NaSDivSurfUndoRecords.h"

#include <algorithm>

#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

// The children run first, so the rebuild sees their combined result. It happens even when the base
// reports failure, and that result is passed on.
bool Na3DVSSCommandComposite::doUndo() {
    const bool r = NaCommandComposite::doUndo();
    m_figure->updateSubdivision();
    return r;
}

bool Na3DVSSCommandComposite::doRedo() {
    const bool r = NaCommandComposite::doRedo();
    m_figure->updateSubdivision();
    return r;
}

// The list is kept even when this returns false, so m_creases can end up shorter than m_edges;
// doUndo allows for that.
bool NaSDivSurfCCreaseCuspCommand::recordEdges(const std::vector<int>& halfEdges) {
    m_edges = halfEdges;
    NaSDivSurfFigure* c = m_figure->controlMesh();
    return c && c->getEdgeCreaseFlags(m_creases, halfEdges);
}

void NaSDivSurfCCreaseCuspCommand::recordVertices(const std::vector<int>& vertices) {
    m_vertices = vertices;
    m_cusps.clear();
    NaSDivSurfFigure* c = m_figure->controlMesh();
    // An invalid vertex, or a missing mesh, stores false instead of being left out, which keeps
    // m_cusps parallel to m_vertices.
    for (int v : vertices)
        m_cusps.push_back(c && v >= 0 && v < c->tableVertexCount() && c->isCusp(v));
}

bool NaSDivSurfCCreaseCuspCommand::doUndo() {
    NaSDivSurfFigure* c = m_figure->controlMesh();
    // With five edges listed and three flags read, the first three edges are exchanged and the
    // other two stay untouched.
    if (c) {
        // Only the edges whose flags were read are swapped.
        const std::vector<int> edges(
            m_edges.begin(),
            m_edges.begin() + static_cast<long>(std::min(m_edges.size(), m_creases.size())));
        // The present flags must be read before the stored ones overwrite them, as they become the
        // values for the next redo or undo.
        std::vector<bool> present;
        c->getEdgeCreaseFlags(present, edges);
        c->setEdgeCreaseFlags(m_creases, edges);
        m_creases = present;
        for (size_t k = 0; k < m_vertices.size(); ++k) {
            const int v = m_vertices[k];
            if (v < 0 || v >= c->tableVertexCount()) continue;
            const bool b = c->isCusp(v);
            c->setCusp(m_cusps[k], v);
            m_cusps[k] = b;
        }
    }
    m_figure->updateSubdivision();
    return true;
}

// Takes a snapshot of the present properties, so it has to be constructed before they are changed.
Na3DVSDivSurfCPropCommand::Na3DVSDivSurfCPropCommand(Na3DViewSDivSurf* figure)
    : m_selected(figure->isSelected()),
      m_smooth(figure->smoothDrawing()),
      m_partSelection(figure->partSelection()),
      m_material(figure->getMaterial()),
      m_shown(figure->m_shown),
      m_figure(figure),
      m_displayMode(figure->displayMode()),
      m_level(figure->level()) {}

bool Na3DVSDivSurfCPropCommand::doUndo() {
    Na3DViewSDivSurf* f = m_figure;
    const bool selected = f->isSelected();
    f->setSelected(m_selected);
    m_selected = selected;
    std::vector<bool> parts = f->partSelection();
    f->setPartSelection(m_partSelection);
    m_partSelection = std::move(parts);
    const bool smooth = f->smoothDrawing();
    f->setSmoothDrawing(m_smooth);
    m_smooth = smooth;
    // The pointer setMaterial hands back is kept as the value for the next exchange.
    m_material = f->setMaterial(m_material);
    std::swap(f->m_shown, m_shown);
    const int mode = f->displayMode();
    f->setDisplayMode(m_displayMode);
    m_displayMode = mode;
    const int level = f->level();
    f->setLevel(m_level);
    m_level = level;
    return true;
}

// Replaces an earlier list. Invalid faces are left out of both vectors, so m_faces[k] and
// m_values[k] belong together.
void NaSDivSurfChangeSubMaterialsCommand::setFaces(const std::vector<int>& faces) {
    m_faces.clear();
    m_values.clear();
    NaSDivSurfFigure* c = m_figure->controlMesh();
    if (!c) return;
    for (int f : faces) {
        if (f < 0 || f >= c->tableFaceCount()) continue;
        m_faces.push_back(f);
        m_values.push_back(c->getFaceSubMaterial(f));
    }
}

void NaSDivSurfChangeSubMaterialsCommand::setAllFaces() {
    NaSDivSurfFigure* c = m_figure->controlMesh();
    std::vector<int> all;
    // Without a control mesh the list stays empty, and setFaces then leaves the record empty too.
    for (int f = 0; c && f < c->tableFaceCount(); ++f) all.push_back(f);
    setFaces(all);
}

bool NaSDivSurfChangeSubMaterialsCommand::doUndo() {
    NaSDivSurfFigure* c = m_figure->controlMesh();
    if (c)
        for (size_t k = 0; k < m_faces.size(); ++k) {
            // A face beyond the present table is passed over and its stored value kept, so the
            // entry still works once the face exists again.
            if (m_faces[k] >= c->tableFaceCount()) continue;
            const int64_t present = c->getFaceSubMaterial(m_faces[k]);
            c->setFaceSubMaterial(m_values[k], m_faces[k]);
            m_values[k] = present;
        }
    m_figure->updateSubdivision();
    return true;
}

NaSDivSurfChangeTextureCommand::NaSDivSurfChangeTextureCommand(Na3DViewSDivSurf* figure)
    : m_figure(figure) {
    saveAll();
}

// Rebuilds the snapshot from nothing. The texture arrays are cloned, so later edits to the mesh
// cannot alter the saved data, and each is brought to seven entries.
void NaSDivSurfChangeTextureCommand::saveAll() {
    m_saved.clear();
    m_faces.clear();
    m_cornerCounts.clear();
    NaSDivSurfFigure* c = m_figure->controlMesh();
    for (int f = 0; c && f < c->tableFaceCount(); ++f) {
        m_faces.push_back(f);
        m_cornerCounts.push_back(c->faceAt(f)->cornerCount);
        NaSubdivTexArray a = naCloneTexArray(c->getFaceTexData(f));
        a.resize(7);
        m_saved.push_back(std::move(a));
    }
}

bool NaSDivSurfChangeTextureCommand::doUndo() {
    // The old snapshot is moved out first because saveAll clears the members and refills them with
    // the present state, which the next call will restore. The moved arrays can then be handed to
    // the mesh without another copy.
    std::vector<NaSubdivTexArray> saved = std::move(m_saved);
    std::vector<int> faces = std::move(m_faces);
    saveAll();
    NaSDivSurfFigure* c = m_figure->controlMesh();
    for (size_t k = 0; c && k < faces.size(); ++k)
        if (faces[k] < c->tableFaceCount()) c->setFaceTexData(std::move(saved[k]), faces[k]);
    m_figure->updateSubdivision();
    return true;
}
