#pragma once

#include <vector>

#include "document/NaCommandBase.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"

class Na3DViewTPolyMesh;

// Triangles erased from or added to a mesh's solid in place, recorded exactly: undo puts every
// point, side and triangle back at its old index with its old links (and removes exactly the
// triangles an add appended). The erase can split a vertex whose kept triangles form several
// fans around it into one point per fan; those points are appended to the point list.
//
// After an erase the solid is unlocked with the sides it opened in its open-side index, so that
// a following add joins them; after an add it is locked. The figure's per-triangle lists are the
// caller's business. Undo and redo do nothing (false) before erasePart or addPart ran.
class NaTPMAddErasePartCommand : public NaCommandBase {
public:
    NaTPMAddErasePartCommand(bool added, Na3DViewTPolyMesh* mesh) : m_added(added), m_mesh(mesh) {}

    // Erases the triangles whose bit is set; false (solid unchanged) when the bits do not have
    // one bit per triangle.
    bool erasePart(const std::vector<bool>& bits, bool splitVertices);
    // Adds the triangles (value 0; refused ones are skipped, and `accepted`, when given, gets
    // one flag per triangle) and locks the solid; records the indices of those added. Returns
    // true.
    bool addPart(const std::vector<Na3DTriangle>& triangles, std::vector<bool>* accepted = nullptr);
    // The indices the add gave its accepted triangles, or those the erase removed.
    const std::vector<int>& triangleIndices() const { return m_triangles; }

    std::vector<int> m_erasedPoints;
    std::vector<int> m_erasedPointTriangles;
    std::vector<int> m_triangles;
    std::vector<int> m_triangleSides[3];
    std::vector<int> m_triangleCorners[3];
    std::vector<int> m_erasedSides;
    std::vector<int> m_sideStarts, m_sideEnds;
    std::vector<Na3DPoint> m_erasedPointPositions;
    std::vector<int> m_splitSources;
    std::vector<int> m_splitTriangles;
    std::vector<int> m_splitCorners;
    int m_keptPointCount = 0;
    bool m_added;
    bool m_recorded = false;
    bool m_splitVertices = false;
    Na3DViewTPolyMesh* m_mesh;

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    bool erase(const std::vector<bool>& bits);
    bool reinsert();
    bool eraseRecordedTriangles();
    void clearEraseRecords();
};
