#pragma once

#include <cstdint>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"

// The geometry of a height field: a grid of rows x columns float heights. Grid point (column i,
// row j, height h) has the local coordinates (i, j, h); the placement T(position) *
// Rz*Ry*Rx(angles) * S(cellWidth, cellDepth, 1) maps them into the world, and the normal matrix
// R * S(1/cellWidth, 1/cellDepth, 1) maps index-space normals to world directions.
//
// Ownership: the grid is an array of row pointers, each row an array of `columns` floats, owned
// by the height field (setHeights adopts the caller's arrays; copyHeights hands out a copy the
// caller owns; naNewHeights allocates one). Placement and normal matrix are derived data,
// rebuilt by every setter that changes position, angles, cell size or grid.
class NaHField : public Na3DFigure {
public:
    NaHField();
    NaHField(const NaHField& other);
    NaHField& operator=(const NaHField& other);
    ~NaHField() override;

    void getGridSize(uint32_t& columns, uint32_t& rows) const {
        columns = m_columns;
        rows = m_rows;
    }
    float* getRow(uint32_t row) const { return m_heights[row]; }
    void getHeightRange(float& maxHeight, float& minHeight) const {
        maxHeight = m_maxHeight;
        minHeight = m_minHeight;
    }
    void updateHeightRange();
    // Adopts `grid` (rows x columns, rows allocated separately; may be null for an empty grid).
    void setHeights(float** grid, uint32_t columns, uint32_t rows);
    // A new deep copy of the grid (the caller owns it); null for an empty grid.
    float** copyHeights() const;
    void negateHeights();
    void getSize(float& cellWidth, float& cellDepth) const {
        cellWidth = m_cellWidth;
        cellDepth = m_cellDepth;
    }
    // False (nothing changed) unless both are greater than 0 (NaN and infinity refused too).
    bool setSize(float cellWidth, float cellDepth);
    Na3DPoint& getPosition() { return m_position; }
    const Na3DPoint& getPosition() const { return m_position; }
    void setPosition(const Na3DPoint& p);
    void getRotation(double& ax, double& ay, double& az) const {
        ax = m_angleX;
        ay = m_angleY;
        az = m_angleZ;
    }
    void setRotation(double ax, double ay, double az);
    // The unnormalised normal of grid point (column, row) in index space; its z is the number of
    // quadrants around the point (1 to 4).
    void getVertexNormal(float& nx, float& ny, float& nz, uint32_t column, uint32_t row) const;
    // Unit tangents at surface parameters (u, v) in 0..1 (wrapped); for bump maps.
    void getTangents(Na3DPoint& tangentU, Na3DPoint& tangentV, double u, double v) const;
    void updatePlacement();

    // The world point of local (x, y, h).
    Na3DPoint toWorld(double x, double y, double h) const {
        const double* m = m_placement;
        return Na3DPoint(m[0] * x + m[1] * y + m[2] * h + m[3],
                         m[4] * x + m[5] * y + m[6] * h + m[7],
                         m[8] * x + m[9] * y + m[10] * h + m[11]);
    }
    const double* placement() const { return m_placement; }        // 3 x 4, row by row
    const double* normalMatrix() const { return m_normalMatrix; }  // 3 x 3, row by row

    // Moves and turns the field: the position goes through the matrix, the angles follow the
    // images of the local X and Z directions (kept when they collapse). Cell size and heights
    // stay. Returns true.
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

private:
    void freeGrid();
    void boxOf(double& maxX, double& maxY, double& maxZ, double& minX, double& minY, double& minZ,
               const Na3DTMatrix* m) const;

    float** m_heights = nullptr;
    float m_maxHeight;
    float m_minHeight;
    uint32_t m_columns = 0;
    uint32_t m_rows = 0;
    float m_cellWidth = 1.0f;
    float m_cellDepth = 1.0f;
    double m_angleX = 0, m_angleY = 0, m_angleZ = 0;
    Na3DPoint m_position;
    double m_placement[12];
    double m_normalMatrix[9];
};

// A new rows x columns grid of zeros (the layout setHeights adopts).
float** naNewHeights(uint32_t columns, uint32_t rows);
void naDeleteHeights(float** grid, uint32_t rows);
