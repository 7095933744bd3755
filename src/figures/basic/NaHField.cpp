/*
 * Stores a grid of heights, one float array per row, and places it in the world by position,
 * rotation angles and cell size. The setters and transform change those values and then call
 * updatePlacement, which derives two cached matrices; new code that changes them has to do the
 * same. The object owns its grid and frees it by m_rows, which must match the allocation until
 * freeGrid has run. The cached height range gives the bounding boxes their extent along the
 * field's z axis.
 */
#include "figures/basic/NaHField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "figures/NaModelTolerance.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"

float** naNewHeights(uint32_t columns, uint32_t rows) {
    if (columns == 0 || rows == 0) return nullptr;
    auto** grid = new float*[rows];
    // The trailing () sets the heights to 0. Each row is its own array, the layout naDeleteHeights
    // expects of a grid passed to setHeights.
    for (uint32_t r = 0; r < rows; ++r) grid[r] = new float[columns]();
    return grid;
}

void naDeleteHeights(float** grid, uint32_t rows) {
    if (!grid) return;
    for (uint32_t r = 0; r < rows; ++r) delete[] grid[r];
    delete[] grid;
}

NaHField::NaHField()
    : m_maxHeight(static_cast<float>(-NaHugeValue)), m_minHeight(static_cast<float>(NaHugeValue)) {
    updatePlacement();
}

NaHField::NaHField(const NaHField& other) : NaHField() {
    *this = other;
}

NaHField& NaHField::operator=(const NaHField& o) {
    if (this == &o) return *this;
    m_position = o.m_position;
    m_angleX = o.m_angleX;
    m_angleY = o.m_angleY;
    m_angleZ = o.m_angleZ;
    m_cellWidth = o.m_cellWidth;
    m_cellDepth = o.m_cellDepth;
    // Must come before m_rows is overwritten: freeGrid deletes as many rows as the old count says.
    freeGrid();
    m_columns = o.m_columns;
    m_rows = o.m_rows;
    m_heights = o.copyHeights();
    if (!m_heights) m_columns = m_rows = 0;
    m_maxHeight = o.m_maxHeight;
    m_minHeight = o.m_minHeight;
    updatePlacement();
    return *this;
}

NaHField::~NaHField() {
    freeGrid();
}

void NaHField::freeGrid() {
    naDeleteHeights(m_heights, m_rows);
    m_heights = nullptr;
}

// An empty grid leaves the maximum below the minimum; a NaN height is passed over because both
// comparisons fail.
void NaHField::updateHeightRange() {
    m_maxHeight = static_cast<float>(-NaHugeValue);
    m_minHeight = static_cast<float>(NaHugeValue);
    for (uint32_t r = 0; r < m_rows; ++r)
        for (uint32_t c = 0; c < m_columns; ++c) {
            const float h = m_heights[r][c];
            if (h > m_maxHeight) m_maxHeight = h;
            if (h < m_minHeight) m_minHeight = h;
        }
}

// Takes ownership of `grid`; a null grid empties the field. Passing the grid already held returns
// at once, since freeing it would destroy the very heights being set.
void NaHField::setHeights(float** grid, uint32_t columns, uint32_t rows) {
    if (grid == m_heights) return;
    freeGrid();
    m_heights = grid;
    m_columns = grid ? columns : 0;
    m_rows = grid ? rows : 0;
    updateHeightRange();
    updatePlacement();
}

float** NaHField::copyHeights() const {
    if (m_columns == 0 || m_rows == 0 || !m_heights) return nullptr;
    float** grid = naNewHeights(m_columns, m_rows);
    for (uint32_t r = 0; r < m_rows; ++r)
        std::memcpy(grid[r], m_heights[r], sizeof(float) * m_columns);
    return grid;
}

void NaHField::negateHeights() {
    for (uint32_t r = 0; r < m_rows; ++r)
        for (uint32_t c = 0; c < m_columns; ++c) m_heights[r][c] = -m_heights[r][c];
    // Saved because the maximum is overwritten first. A range of 2 to 5 becomes -5 to -2.
    const float oldMax = m_maxHeight;
    m_maxHeight = -m_minHeight;
    m_minHeight = -oldMax;
}

// The form !(x > 0) refuses NaN as well. A refused size leaves the old one in place, so
// updatePlacement does not divide by zero.
bool NaHField::setSize(float cellWidth, float cellDepth) {
    // A grid of one column would give an infinite width per cell: refused like any non-positive.
    if (!(cellWidth > 0) || !(cellDepth > 0) || !std::isfinite(cellWidth) ||
        !std::isfinite(cellDepth))
        return false;
    m_cellWidth = cellWidth;
    m_cellDepth = cellDepth;
    updatePlacement();
    return true;
}

void NaHField::setPosition(const Na3DPoint& p) {
    m_position = p;
    updatePlacement();
}

void NaHField::setRotation(double ax, double ay, double az) {
    m_angleX = ax;
    m_angleY = ay;
    m_angleZ = az;
    updatePlacement();
}

void NaHField::updatePlacement() {
    Na3DTMatrix r, s, t;
    setRotateXYZMatrix(r, m_angleX, m_angleY, m_angleZ);
    setScaleMatrix(s, m_cellWidth, m_cellDepth, 1);
    setTranslateMatrix(t, m_position.x, m_position.y, m_position.z);
    // Applied from right to left: scaled, rotated, then moved. With cells 2 wide, column 3 lies at
    // x = 6 before the rotation; heights keep their scale.
    const Na3DTMatrix p = t * r * s;
    for (int i = 0; i < 12; ++i) m_placement[i] = p.values()[i];
    Na3DTMatrix inv;
    setScaleMatrix(inv, 1.0 / m_cellWidth, 1.0 / m_cellDepth, 1);
    // Normals need the inverse scale to stay at right angles to the stretched surface: a rise of 1
    // per cell has the grid normal (-1, 0, 1), which cells 2 wide turn into (-0.5, 0, 1), a slope
    // of one half.
    const Na3DTMatrix n = r * inv;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m_normalMatrix[row * 3 + col] = n.get(row, col);
}

// Sums the normals (-slope in x, -slope in y, 1) of the up to four cells meeting at the vertex, in
// grid units and not normalised. On a ramp rising 1 per column an inner vertex gets (-4, 0, 4). A
// grid of one row or column has no cells and gives (0, 0, 0).
void NaHField::getVertexNormal(float& nx, float& ny, float& nz, uint32_t c, uint32_t r) const {
    const float h = m_heights[r][c];
    const bool right = c + 1 < m_columns, left = c > 0, below = r + 1 < m_rows, above = r > 0;
    const float hr = right ? m_heights[r][c + 1] - h : 0;
    const float hl = left ? m_heights[r][c - 1] - h : 0;
    const float hd = below ? m_heights[r + 1][c] - h : 0;
    const float hu = above ? m_heights[r - 1][c] - h : 0;
    nx = ny = nz = 0;
    if (right && below) nx += -hr, ny += -hd, nz += 1;
    if (left && below) nx += hl, ny += -hd, nz += 1;
    if (left && above) nx += hl, ny += hu, nz += 1;
    if (right && above) nx += -hr, ny += hu, nz += 1;
}

void NaHField::getTangents(Na3DPoint& tangentU, Na3DPoint& tangentV, double u, double v) const {
    tangentU = Na3DPoint(0, 0, 1);
    tangentV = Na3DPoint(0, 0, 1);
    if (m_columns < 2 || m_rows < 2) return;
    // fmod keeps only the fraction, so u = 1 reads the first column again; negative values become
    // 0.
    double uu = std::fmod(u, 1.0), vv = std::fmod(v, 1.0);
    if (uu <= 0) uu = 0;
    if (vv <= 0) vv = 0;
    const double su = (m_columns - 1) * uu, sv = (m_rows - 1) * vv;
    // With 5 columns, u = 0.625 gives su = 2.5: cell 2, halfway across. The cap keeps i + 1 inside
    // the grid.
    const uint32_t i = std::min<uint32_t>(static_cast<uint32_t>(su), m_columns - 2);
    const uint32_t j = std::min<uint32_t>(static_cast<uint32_t>(sv), m_rows - 2);
    const float fu = static_cast<float>(su - i), fv = static_cast<float>(sv - j);
    const float h00 = m_heights[j][i], h10 = m_heights[j][i + 1], h01 = m_heights[j + 1][i],
                h11 = m_heights[j + 1][i + 1];
    // The slopes along the cell's edges at rows j and j + 1 are blended by fv: 2 and 6 with fv =
    // 0.5 give 4.
    const float slopeU = (h10 - h00) + fv * ((h11 - h01) - (h10 - h00));
    const float slopeV = (h01 - h00) + fu * ((h11 - h10) - (h01 - h00));
    const double* n = m_normalMatrix;
    auto unit = [&](float x, float y, float z) {
        const float rx = static_cast<float>(n[0] * x + n[1] * y + n[2] * z);
        const float ry = static_cast<float>(n[3] * x + n[4] * y + n[5] * z);
        const float rz = static_cast<float>(n[6] * x + n[7] * y + n[8] * z);
        const float sq = rx * rx + ry * ry + rz * rz;
        if (sq < 1e-6f) return Na3DPoint(0, 0, 1);
        const float len = std::sqrt(sq);
        return Na3DPoint(rx / len, ry / len, rz / len);
    };
    tangentU = unit(1, 0, slopeU);
    tangentV = unit(0, 1, slopeV);
}

// Recovers the rotation from where m sends the field's own x and z axes; if no angles can be
// found, the old ones stay. Cell size and heights are not touched, so a scale in m does not resize
// the field.
bool NaHField::transform(const Na3DTMatrix& m) {
    m.transformPoint(m_position, m_position);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, m_angleX, m_angleY, m_angleZ);
    Na3DHVector x, z, mx, mz;
    r.getXAxis(x, 1.0);
    r.getZAxis(z, 1.0);
    m.transformVector(mx, x);
    m.transformVector(mz, z);
    double ax = m_angleX, ay = m_angleY, az = m_angleZ;
    // The axes' directions, whatever the matrix's scale.
    if (getRotateAnglesFromAxes(ax, ay, az, naDirection(Na3DPoint(mx.x, mx.y, mx.z), 0.0),
                                naDirection(Na3DPoint(mz.x, mz.y, mz.z), 0.0))) {
        m_angleX = ax;
        m_angleY = ay;
        m_angleZ = az;
    }
    updatePlacement();
    return true;
}

void NaHField::boxOf(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                     double& minZ, const Na3DTMatrix* m) const {
    maxX = maxY = maxZ = -NaHugeValue;
    minX = minY = minZ = NaHugeValue;
    // Columns are numbered from 0, so 5 of them span x from 0 to 4. The eight corners enclose all
    // the heights, though the box can be larger than the surface needs; m is applied after the
    // placement.
    const double xs[2] = {0, m_columns > 0 ? m_columns - 1.0 : 0.0};
    const double ys[2] = {0, m_rows > 0 ? m_rows - 1.0 : 0.0};
    const double zs[2] = {m_minHeight, m_maxHeight};
    for (double x : xs)
        for (double y : ys)
            for (double z : zs) {
                Na3DPoint p = toWorld(x, y, z);
                if (m) m->transformPoint(p, p);
                maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y), maxZ = std::max(maxZ, p.z);
                minX = std::min(minX, p.x), minY = std::min(minY, p.y), minZ = std::min(minZ, p.z);
            }
}

void NaHField::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                              double& minZ, const Na3DTMatrix& m) const {
    boxOf(maxX, maxY, maxZ, minX, minY, minZ, &m);
}

void NaHField::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                              double& minZ) const {
    boxOf(maxX, maxY, maxZ, minX, minY, minZ, nullptr);
}
