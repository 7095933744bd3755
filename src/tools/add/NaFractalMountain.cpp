/*
 * Builds a random noise landscape and outputs it as triangles or as a height field figure.
 * naFractalMountainGrid makes the heights once, and both outputs read them through grid.at, so
 * they show the same window. Both divide by nx and ny, so naCheckFractalMountain has to accept the
 * fields first. The fields must also stay the same between making the grid and using it, as the
 * outputs loop over the field's division counts.
 */
#include "tools/add/NaFractalMountain.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "materials/NaNoise.h"
#include "tools/add/NaAddFigureCommit.h"

std::wstring naCheckFractalMountain(const NaFractalMountainFields& f) {
    if (f.nx < 1 || f.ny < 1) return L"分割数は、０より大きな値を入力して下さい。";
    if (f.nx > kNaFractalMaxDivisions || f.ny > kNaFractalMaxDivisions)
        return L"分割数には、1024以下の値を指定して下さい。";
    // A zero extent would leave the grid spacing at 1 (the height field refuses 0): refuse it.
    if (!(f.sizeX > 0) || !(f.sizeY > 0)) return L"大きさは、0より大きな値を指定して下さい。";
    return {};
}

NaFractalGrid naFractalMountainGrid(const NaFractalMountainFields& f, NaRandom15& random) {
    NaFractalGrid grid;
    // For 20 x 20 divisions g is 5 and n is 33. For 1 x 1, g is 0: no octave runs, and the heights
    // stay 0 unless the floor is higher.
    int g = 0;
    while ((1 << g) < std::max(f.nx, f.ny)) ++g;
    const int n = (1 << g) + 1;
    grid.octaves = g;
    grid.size = n;
    grid.nx = f.nx;
    grid.ny = f.ny;
    grid.heights.assign(static_cast<size_t>(n) * n, 0.0f);
    const float rz = static_cast<float>(random.next() / 32767.0);
    const float rx = static_cast<float>(random.next() / 32767.0);
    const float ry = static_cast<float>(random.next() / 32767.0);
    // The first octave spans one noise unit across the grid. Each further one has half the
    // amplitude, so the amplitudes add up to less than 1.5 times heightScale.
    float frequency = 1.0f / static_cast<float>(1 << g);
    float amplitude = f.heightScale * 0.75f;
    for (int octave = 0; octave < g; ++octave) {
        for (int j = 0; j < n; ++j) {
            float* row = grid.heights.data() + static_cast<size_t>(j) * n;
            const float y = j * frequency + ry;
            for (int k = 0; k < n; ++k)
                row[k] += signedNoise3D(k * frequency + rx, y, rz) * amplitude;
        }
        amplitude *= 0.5f;
        frequency *= 2.17f;
    }
    // With heightScale 20 and bottom 8 the floor is -2. The negated test below also replaces a NaN
    // height.
    const float floor = f.bottom - f.heightScale * 0.5f;
    for (float& h : grid.heights)
        if (!(h > floor)) h = floor;
    // A draw of 32767 gives the whole slack and 0 gives none, so the window never leaves the grid:
    // with 32 cells and nx 20, ox is 0 to 12 and the last column read is at most 32.
    grid.ox = static_cast<int>(random.next() * ((1 << g) - f.nx) / 32767.0);
    grid.oy = static_cast<int>(random.next() * ((1 << g) - f.ny) / 32767.0);
    return grid;
}

void naGenerateFractalMesh(const NaFractalMountainFields& f, const NaFractalGrid& grid,
                           const NaPlacement& p, NaTriangleSink& sink) {
    const double x0 = -f.sizeX / 2.0, y0 = -f.sizeY / 2.0;
    const double dx = double(f.sizeX) / f.nx, dy = double(f.sizeY) / f.ny;
    // Corners are computed from their indices rather than by adding up steps, so neighbouring
    // cells get identical shared vertices.
    auto q = [&](int i, int j) { return p.point(x0 + i * dx, y0 + j * dy, grid.at(i, j)); };
    for (int i = 0; i < f.nx; ++i)
        for (int j = 0; j < f.ny; ++j) {
            sink.triangle(q(i, j), q(i + 1, j), q(i, j + 1));
            sink.triangle(q(i, j + 1), q(i + 1, j), q(i + 1, j + 1));
        }
}

Na3DViewHField* naAddFractalHeightField(CTalvixDoc& document, Na3DViewMaterial* material,
                                        const NaFractalMountainFields& f, const NaFractalGrid& grid,
                                        const std::wstring& undoName, std::wstring& message) {
    const NaPlacement p = naPlacement(document.GetCurrentUCSMatrix(), f.place.x, f.place.y,
                                      f.place.z, f.place.ax, f.place.ay, f.place.az);
    std::unique_ptr<Na3DViewHField> figure;
    try {
        // Heights sit on the cell corners, so 20 divisions need 21 columns.
        const uint32_t columns = static_cast<uint32_t>(f.nx) + 1,
                       rows = static_cast<uint32_t>(f.ny) + 1;
        float** heights = naNewHeights(columns, rows);
        for (uint32_t j = 0; j < rows; ++j)
            for (uint32_t i = 0; i < columns; ++i) heights[j][i] = grid.at(int(i), int(j));
        auto field = std::make_unique<NaHField>();
        field->setSize(f.sizeX / f.nx, f.sizeY / f.ny);
        field->setHeights(heights, columns, rows);
        double ax = f.place.ax * kNaDegToRad, ay = f.place.ay * kNaDegToRad,
               az = f.place.az * kNaDegToRad;
        // p already contains the user coordinate system, but the field takes its angles
        // separately, so these need their own conversion.
        document.AnglesUCSToWorld(ax, ay, az);
        field->setRotation(ax, ay, az);
        field->setPosition(p.point(-f.sizeX / 2.0, -f.sizeY / 2.0, 0));
        figure = std::make_unique<Na3DViewHField>();
        figure->setSmoothShading(true);
        figure->setMaterial(material);
        figure->setGeometry(field.release());
    } catch (const std::bad_alloc&) {
        message = naOutOfMemoryMessage();
        return nullptr;
    }
    // Reached only when every allocation above succeeded, so a memory failure leaves the document
    // untouched.
    figure->setSelected(true);
    Na3DViewHField* added = figure.release();
    naAppendAddedFigure(document, added, undoName);
    return added;
}
