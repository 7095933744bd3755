// The edit entries of subdivision-surface figures: each takes its undo record from the unchanged
// figure, runs one control-mesh edit, keeps the part selection in step with the faces and
// rebuilds the display mesh.
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeFigureAllCommand.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfUndoRecords.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

NaCommandBase* Na3DViewSDivSurf::deleteSelectedParts(CTalvixDoc* doc) {
    (void)doc;
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return nullptr;
    auto* record = new NaChangeFigureAllCommand(this);
    c->eraseSelectedPart(selectedFaces());
    updateSubdivision();
    // The remaining faces may have new numbers, so the old bits can no longer be matched to them.
    m_partSelection.clear();
    return record;
}

NaCommandBase* Na3DViewSDivSurf::connectParts() {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return nullptr;
    auto* record = new NaChangeFigureAllCommand(this);
    if (!c->connectParts(selectedFaces())) {
        delete record;
        return nullptr;
    }
    updateSubdivision();
    m_partSelection.clear();
    return record;
}

NaCommandBase* Na3DViewSDivSurf::separatePart(Na3DViewSDivSurf*& newFigure) {
    NaSDivSurfFigure* c = controlMesh();
    const std::vector<int> faces = selectedFaces();
    // Compares the selected faces with the number of bits: an empty list gives 0 == 0 and a fully
    // set list of six gives 6 == 6, and both return null. Two of six goes on, which leaves faces
    // on both sides.
    if (!c || faces.size() == m_partSelection.size()) return nullptr;
    auto* record = new NaChangeFigureAllCommand(this);
    std::unique_ptr<NaSDivSurfFigure> part = c->separatePart(faces);
    auto* f = new Na3DViewSDivSurf();
    f->copyDisplayAttributes(this);
    f->setMaterial(getMaterial());
    // Level and mode are copied before this call because setGeometry builds the display mesh with
    // the level it finds. The release hands the mesh over to the new figure.
    f->setGeometry(part.release());
    if (Na3DViewFigureGroup* g = getGroup()) {
        g->addFigure(f, new Na3DViewFigureGroup::OneFigData);
        f->rebindToBone();
    }
    m_partSelection.clear();
    updateSubdivision();
    newFigure = f;
    return record;
}

NaCommandBase* Na3DViewSDivSurf::pushPart(std::vector<int>& vertices,
                                          std::vector<Na3DPoint>& directions,
                                          std::vector<double>& factors, int rings) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return nullptr;
    auto* record = new NaChangeFigureAllCommand(this);
    c->pushPart(vertices, directions, factors, rings, selectedFaces());
    updateSubdivision();
    // The pushed faces stay selected and new ones get unset bits, which holds as long as the edit
    // appends its new faces at the end.
    extendPartSelection();
    return record;
}

NaCommandBase* Na3DViewSDivSurf::giveThickness(std::vector<int>& vertices,
                                               std::vector<Na3DPoint>& directions,
                                               std::vector<double>& factors, int rings) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return nullptr;
    auto* record = new NaChangeFigureAllCommand(this);
    c->giveThickness(vertices, directions, factors, rings);
    updateSubdivision();
    extendPartSelection();
    return record;
}

NaCommandBase* Na3DViewSDivSurf::divideFace(int vertexA, int vertexB) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return nullptr;
    int a = -1, b = -1, face = -1;
    if (c->findCommonFace(a, b, face, vertexA, vertexB)) {
        if (a < 0 || b < 0) return nullptr;
        if (a > b) std::swap(a, b);
        const int n = c->faceAt(face)->cornerCount;
        // Neighbouring corners already share an edge, also across the wrap: in a face of 4
        // corners, 0 and 3 are refused while 0 and 2 divide it. The swap above makes testing the
        // order a < b enough.
        if (b - a == 1 || (a == 0 && b == n - 1)) return nullptr;
        auto* record = new NaChangeFigureAllCommand(this);
        c->divideFace(a, b, face);
        // The new face is taken to have the last number and inherits the selection of the face it
        // was split from.
        if (!m_partSelection.empty()) m_partSelection.push_back(isFaceSelected(face));
        updateSubdivision();
        return record;
    }
    if (c->isOnSameBorderLoop(vertexA, vertexB)) {
        auto* record = new NaChangeFigureAllCommand(this);
        c->fillHoleAndDivide(vertexA, vertexB);
        // Filling the hole and dividing the filling counts as two new faces at the end, neither of
        // them selected.
        if (!m_partSelection.empty()) m_partSelection.resize(m_partSelection.size() + 2, false);
        updateSubdivision();
        return record;
    }
    return nullptr;
}

NaCommandBase* Na3DViewSDivSurf::fillHoles() {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return nullptr;
    auto* record = new NaChangeFigureAllCommand(this);
    std::vector<int> faces;
    // A figure selected as a whole offers all its faces; otherwise only the selected parts count,
    // which may be none.
    if (isSelected())
        for (int f = 0; f < c->tableFaceCount(); ++f) faces.push_back(f);
    else
        faces = selectedFaces();
    if (!c->fillHoles(faces)) {
        delete record;
        return nullptr;
    }
    extendPartSelection();
    updateSubdivision();
    rebindToBone();
    return record;
}

NaCommandBase* Na3DViewSDivSurf::deleteEdge(int halfEdge, bool& verticesChanged) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return nullptr;
    auto* record = new NaChangeFigureAllCommand(this);
    int removed = 0, faceA = -1, faceB = -1, added = 0;
    bool changed = false;
    if (!c->deleteEdge(halfEdge, removed, faceA, faceB, changed, added)) {
        delete record;
        return nullptr;
    }
    // The bit of faceA is dropped, that of faceB only when two faces went, and later bits move
    // down. With five faces, faceA 1, faceB 3 and one face added, old faces 0, 2 and 4 become 0, 1
    // and 2, and face 3 is new and unselected.
    if (!m_partSelection.empty()) {
        std::vector<bool> bits;
        for (size_t i = 0; i < m_partSelection.size(); ++i) {
            const int f = static_cast<int>(i);
            if (f == faceA || (removed == 2 && f == faceB)) continue;
            bits.push_back(m_partSelection[i]);
        }
        bits.resize(bits.size() + static_cast<size_t>(added), false);
        m_partSelection = std::move(bits);
    }
    updateSubdivision();
    // Written only on success; after a null return the caller's value is unchanged.
    verticesChanged = changed;
    return record;
}

NaSDivSurfCCreaseCuspCommand* Na3DViewSDivSurf::setEdgeCreases(const std::vector<int>& halfEdges,
                                                               bool crease) {
    auto* command = new NaSDivSurfCCreaseCuspCommand(this);
    // The edges are recorded before their flags are overwritten, since the earlier state is gone
    // afterwards.
    command->recordEdges(halfEdges);
    if (NaSDivSurfFigure* c = controlMesh())
        c->setEdgeCreaseFlags(std::vector<bool>(halfEdges.size(), crease), halfEdges);
    updateSubdivision();
    return command;
}

// Asks for the vertices of all faces if the figure is selected as a whole, else of the selected
// faces. Without a control mesh, out is left as it was.
void Na3DViewSDivSurf::getSelectedVertexIDs(std::vector<int>& out) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    std::vector<int> faces;
    if (isSelected())
        for (int f = 0; f < c->tableFaceCount(); ++f) faces.push_back(f);
    else
        faces = selectedFaces();
    std::vector<Na3DPoint*> points;
    c->getFaceVertexIDs(out, points, faces);
}
