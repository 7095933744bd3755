/*
 * Moves, measures, exports and imports vertex positions by walking the vertex list from its first
 * element. That list order is the link between the position export and import, so a round trip
 * needs an unchanged list.
 */
#include "subdiv/kernel/Na3DHalfEdgeStruct.h"

#include "foundation/NaBoxValues.h"
#include "foundation/Na3DTMatrix.h"

void Na3DHalfEdgeStruct::copyVertexData(const Vertex* src, Vertex* dst) {
    pos(dst) = pos(src);
}

bool Na3DHalfEdgeStruct::transform(const Na3DTMatrix& m) {
    for (Vertex* v = firstVertex(); v; v = v->next) {
        Na3DPoint q;
        // The result goes into a separate point, so the old coordinates stay intact while the
        // matrix is applied.
        m.transformPoint(q, pos(v));
        pos(v) = q;
    }
    return true;
}

void Na3DHalfEdgeStruct::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ, const Na3DTMatrix& m) const {
    NaPointBounds box;
    for (const Vertex* v = firstVertex(); v; v = v->next) {
        Na3DPoint q;
        m.transformPoint(q, pos(v));
        box.add(q);
    }
    naReportBox(box, maxX, maxY, maxZ, minX, minY, minZ);
}

void Na3DHalfEdgeStruct::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ) const {
    naReportBox(m_box, maxX, maxY, maxZ, minX, minY, minZ);
}

void Na3DHalfEdgeStruct::updateBoundingBox() {
    naEmptyBox(m_box);
    for (const Vertex* v = firstVertex(); v; v = v->next) {
        const Na3DPoint& p = pos(v);
        const double c[3] = {p.x, p.y, p.z};
        // Entries 0 to 2 hold the maxima and 3 to 5 the minima. Both tests run for every value
        // because the first vertex has to replace both empty bounds; a single vertex at x = 2
        // gives maximum 2 and minimum 2.
        for (int a = 0; a < 3; ++a) {
            if (c[a] > m_box[a]) m_box[a] = c[a];
            if (c[a] < m_box[a + 3]) m_box[a + 3] = c[a];
        }
    }
}

void Na3DHalfEdgeStruct::getVertexPositions(std::vector<Na3DPoint>& out) const {
    out.reserve(out.size() + static_cast<size_t>(vertexCount()));
    for (const Vertex* v = firstVertex(); v; v = v->next) out.push_back(pos(v));
}

bool Na3DHalfEdgeStruct::setVertexPositions(const std::vector<Na3DPoint>& positions) {
    // The count is compared before the first write, so a refused list leaves every position as it
    // was.
    if (positions.size() != static_cast<size_t>(vertexCount())) return false;
    size_t i = 0;
    for (Vertex* v = firstVertex(); v; v = v->next) pos(v) = positions[i++];
    return true;
}
