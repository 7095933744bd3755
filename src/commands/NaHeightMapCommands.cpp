// Smoothing height grids, and height fields turned into triangle meshes.
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaElementCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DVHFieldCPropCommand.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"

namespace NaElementCommands {

// The result starts as a copy of h, so cells the loop skips keep their height. Neighbours are read
// from h and never from out, so the order in which cells are visited does not affect the result. h
// must hold at least rows x columns values.
std::vector<float> smoothedGrid(const std::vector<float>& h, int columns, int rows) {
    std::vector<float> out = h;
    auto at = [&h, columns](int r, int c) { return h[static_cast<size_t>(r * columns + c)]; };
    // The weights sum to 1 (0.125 + 0.75 + 0.125), so a flat grid stays flat.
    const double side = 0.125, centre = 0.75;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const bool firstRow = r == 0, lastRow = r == rows - 1;
            const bool firstColumn = c == 0, lastColumn = c == columns - 1;
            const bool rowEdge = firstRow || lastRow, columnEdge = firstColumn || lastColumn;
            double v;
            // Only here do all nine cells exist. In a 5 x 5 grid of zeros with 8 in the middle,
            // the middle becomes 0.75 * 0.75 * 8 = 4.5, its four side neighbours 0.75 and the four
            // diagonal ones 0.125, which again add up to 8.
            if (!rowEdge && !columnEdge) {
                v = 0.0;
                const double w[3] = {side, centre, side};
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        v += w[dr + 1] * w[dc + 1] * at(r + dr, c + dc);
            } else if (rowEdge && !columnEdge) {
                // Along the first and last row (and along a grid of one row).
                v = centre * at(r, c) + side * at(r, c - 1) + side * at(r, c + 1);
            } else if (columnEdge && !rowEdge) {
                v = centre * at(r, c) + side * at(r - 1, c) + side * at(r + 1, c);
            } else {
                continue;  // the corners (and the ends of a one-row or one-column grid) stay
            }
            out[static_cast<size_t>(r * columns + c)] = static_cast<float>(v);
        }
    return out;
}

// The loop walks all figures and picks the selected height fields itself; the index list from
// select is not read again. The changes to all fields go into one step.
void smoothHeightMaps(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kSmoothHeightMaps);
    std::vector<int> selection;
    NaCommandSelection request;
    request.types = {kFigHeightField};
    if (!frame.select(request, selection)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"滑らかにする（高さマップ）");
    for (int i = 0; i < frame.figureCount(); ++i) {
        auto* f = dynamic_cast<Na3DViewHField*>(frame.figure(i));
        if (!f || !f->isSelected()) continue;
        NaHField& field = f->field();
        uint32_t columns = 0, rows = 0;
        field.getGridSize(columns, rows);
        // This must be built before setHeights below: afterwards the figure would only have the
        // smoothed heights to offer.
        step->add(new Na3DVHFieldCPropCommand(f, true));
        float** grid = field.copyHeights();
        if (!grid) continue;
        // smoothedGrid wants one contiguous row-major array, while the grid is an array of row
        // pointers, so the rows are joined here and split again after smoothing.
        std::vector<float> heights;
        for (uint32_t r = 0; r < rows; ++r)
            heights.insert(heights.end(), grid[r], grid[r] + columns);
        const std::vector<float> smooth =
            smoothedGrid(heights, static_cast<int>(columns), static_cast<int>(rows));
        for (uint32_t r = 0; r < rows; ++r)
            std::copy(smooth.begin() + r * columns, smooth.begin() + (r + 1) * columns, grid[r]);
        field.setHeights(grid, columns, rows);
    }
    frame.record(step);
    frame.endUpdate();
}

// Runs in two passes over the selection: the first only counts triangles for the question, the
// second builds one mesh per field and collects the fields to erase.
void meshesFromHeightMaps(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kMeshesFromHeightMaps);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigHeightField};
    if (!frame.select(request, indices)) return;
    // Counted in 64 bits, two triangles per cell: 4 columns and 3 rows give 2 * 3 * 2 = 12, while
    // a 50000 x 50000 grid gives nearly 5 billion, more than an int holds.
    long long total = 0;
    for (int i : indices) {
        auto* f = static_cast<Na3DViewHField*>(frame.figure(i));
        uint32_t columns = 0, rows = 0;
        f->field().getGridSize(columns, rows);
        if (columns > 1 && rows > 1)
            total +=
                2LL * (static_cast<long long>(columns) - 1) * (static_cast<long long>(rows) - 1);
    }
    // Asked before beginUpdate, so a refusal leaves the document as it was.
    if (!NaCommandFrame::askOkCancel(std::to_wstring(total) +
                                     L"個の三角形ができますが、実行してもよろしいですか？"))
        return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"高さマップから三角形メッシュ作成");
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    std::vector<int> replaced;
    for (int i : indices) {
        auto* f = static_cast<Na3DViewHField*>(frame.figure(i));
        const NaHField& field = f->field();
        uint32_t columns = 0, rows = 0;
        field.getGridSize(columns, rows);
        // A grid of one row or column makes no triangle: that field stays as it is.
        if (columns < 2 || rows < 2) continue;
        std::vector<Na3DPoint> points;
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                // toWorld takes the column first, then the row. The points are stored row by row,
                // an order that index and uv below both depend on.
                const Na3DPoint p = field.toWorld(c, r, field.getRow(r)[c]);
                points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y),
                                    static_cast<float>(p.z));
            }
        std::vector<int> i0, i1, i2;
        auto index = [columns](uint32_t r, uint32_t c) {
            return static_cast<int>(r * columns + c);
        };
        // Each cell gives two triangles that share a diagonal and wind the same way. With 4
        // columns the first cell gives (0, 1, 4) and (4, 1, 5).
        for (uint32_t r = 1; r < rows; ++r)
            for (uint32_t c = 1; c < columns; ++c) {
                i0.insert(i0.end(), {index(r - 1, c - 1), index(r, c - 1)});
                i1.insert(i1.end(), {index(r - 1, c), index(r - 1, c)});
                i2.insert(i2.end(), {index(r, c - 1), index(r, c)});
            }
        auto* solid = new NaTPolyMesh;
        // One flag per triangle offered; the texture loop below uses it to leave out those the
        // mesh did not take.
        std::vector<bool> accepted;
        solid->setIndexedTriangles(accepted, points, i0, i1, i2);
        auto* mesh = new Na3DViewTPolyMesh;
        mesh->setGeometry(solid);
        mesh->setMaterial(f->getMaterial());
        mesh->setSelected(true);
        mesh->setSmoothDrawing(true);
        mesh->updateNormals();
        for (int ch = 0; ch < Na3DViewHField::kChannels; ++ch) {
            const NaHFieldTexMapping* t = f->getTexture(ch);
            if (!t || !t->texture) continue;
            auto* list = new Na3DViewTPolyMesh::TexList;
            // Undoes index: with 5 columns, point 7 is row 1, column 2. With scaleU 2 and offsetU
            // 0.25 its u is 2 * 2 / 4 + 0.25 = 1.25. The divisors cannot be zero, since grids with
            // fewer than two rows or columns were skipped above.
            auto uv = [&](int point, float& u, float& v) {
                const uint32_t r = static_cast<uint32_t>(point) / columns;
                const uint32_t c = static_cast<uint32_t>(point) % columns;
                u = t->scaleU * static_cast<float>(c) / static_cast<float>(columns - 1) +
                    t->offsetU;
                v = t->scaleV * static_cast<float>(r) / static_cast<float>(rows - 1) + t->offsetV;
            };
            for (size_t k = 0; k < i0.size(); ++k) {
                // A record for a refused triangle would shift all later records against the
                // triangles of the mesh.
                if (k < accepted.size() && !accepted[k]) continue;
                auto* rec = new NaTriangleTexCoords;
                rec->texture = t->texture;
                const int corners[3] = {i0[k], i1[k], i2[k]};
                for (int j = 0; j < 3; ++j) uv(corners[j], rec->u[j], rec->v[j]);
                list->push_back(rec);
            }
            mesh->setTexCoords(list, ch);
        }
        frame.append(add, mesh, nullptr);
        replaced.push_back(i);
    }
    // Erased together after the loop, and only those fields that got a mesh.
    step->add(frame.erase(replaced));
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaElementCommands
