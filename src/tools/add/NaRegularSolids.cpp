// The five regular polyhedra of the add dialog: fixed tables turned into a standard orientation,
// scaled to fit the box of the three sizes and centred on the position.
#include <algorithm>
#include <array>
#include <vector>

#include "foundation/NaConstants.h"
#include "tools/add/NaMeshPrimitives.h"

namespace {

// The golden ratio and its reciprocal, cut to six decimals, so the last two solids are regular
// only to about that precision.
constexpr double a = 1.618034, b = 0.618034;

// Triangles hold indices into vertices. The order of the three sets the side a face looks to: the
// cube's {4, 5, 6} runs counter-clockwise seen from outside, and swapping two indices would turn
// it inwards.
struct Table {
    std::vector<Na3DPoint> vertices;
    std::vector<std::array<int, 3>> triangles;
};

// Built once on the first call and then shared, so callers work on copies of the vertices. An
// out-of-range kind takes the nearest end, as 7 becomes 4; orientation clamps the same way, so
// table and turn stay matched.
const Table& table(int kind) {
    static const Table tables[5] = {
        {{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},
         {{3, 2, 1}, {2, 3, 0}, {1, 0, 3}, {0, 1, 2}}},
        {{{-1, -1, -1},
          {1, -1, -1},
          {1, 1, -1},
          {-1, 1, -1},
          {-1, -1, 1},
          {1, -1, 1},
          {1, 1, 1},
          {-1, 1, 1}},
         {{0, 2, 1},
          {0, 3, 2},
          {4, 5, 6},
          {4, 6, 7},
          {0, 1, 4},
          {1, 5, 4},
          {2, 3, 7},
          {2, 7, 6},
          {0, 4, 3},
          {3, 4, 7},
          {1, 2, 5},
          {2, 6, 5}}},
        {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
         {{0, 2, 4}, {2, 0, 5}, {3, 0, 4}, {0, 3, 5}, {2, 1, 4}, {1, 2, 5}, {1, 3, 4}, {3, 1, 5}}},
        {{{1, 1, 1},    {1, 1, -1},  {1, -1, 1}, {1, -1, -1}, {-1, 1, 1},  {-1, 1, -1}, {-1, -1, 1},
          {-1, -1, -1}, {b, a, 0},   {-b, a, 0}, {b, -a, 0},  {-b, -a, 0}, {a, 0, b},   {a, 0, -b},
          {-a, 0, b},   {-a, 0, -b}, {0, b, a},  {0, -b, a},  {0, b, -a},  {0, -b, -a}},
         {{1, 8, 0},  {0, 12, 13}, {1, 0, 13}, {4, 9, 5},  {5, 15, 14}, {4, 5, 14},
          {2, 10, 3}, {3, 13, 12}, {2, 3, 12}, {7, 11, 6}, {6, 14, 15}, {7, 6, 15},
          {2, 12, 0}, {0, 16, 17}, {2, 0, 17}, {1, 13, 3}, {3, 19, 18}, {1, 3, 18},
          {4, 14, 6}, {6, 17, 16}, {4, 6, 16}, {7, 15, 5}, {5, 18, 19}, {7, 5, 19},
          {4, 16, 0}, {0, 8, 9},   {4, 0, 9},  {2, 17, 6}, {6, 11, 10}, {2, 6, 10},
          {1, 18, 5}, {5, 9, 8},   {1, 5, 8},  {7, 19, 3}, {3, 10, 11}, {7, 3, 11}}},
        {{{a, 1, 0},
          {-a, 1, 0},
          {a, -1, 0},
          {-a, -1, 0},
          {1, 0, a},
          {1, 0, -a},
          {-1, 0, a},
          {-1, 0, -a},
          {0, a, 1},
          {0, -a, 1},
          {0, a, -1},
          {0, -a, -1}},
         {{0, 8, 4},  {0, 5, 10}, {2, 4, 9},  {2, 11, 5}, {1, 6, 8},  {1, 10, 7}, {3, 9, 6},
          {3, 7, 11}, {0, 10, 8}, {1, 8, 10}, {2, 9, 11}, {3, 11, 9}, {4, 2, 0},  {5, 0, 2},
          {6, 1, 3},  {7, 3, 1},  {8, 6, 4},  {9, 4, 6},  {10, 5, 7}, {11, 7, 5}}},
    };
    return tables[std::clamp(kind, 0, 4)];
}

// The standard orientation of each kind.
Na3DTMatrix orientation(int kind) {
    Na3DTMatrix o;
    switch (std::clamp(kind, 0, 4)) {
        case 0: {
            // Vertex 3 onto the +Z axis: the tetrahedron stands on a face.
            Na3DTMatrix rz, ry;
            // Takes vertex 3 from (-1, -1, 1) to (-1.414, 0, 1), into the XZ plane, so that a
            // single turn about Y can finish the job.
            setRotateXYZMatrix(rz, 0, 0, -NaPi / 4);
            // The angle is arccos(1 / sqrt(3)), the one between vertex 3 and the Z axis.
            setRotateXYZMatrix(ry, 0, 0.9553166125875336, 0);
            // The right-hand factor acts first, so the turn about Z has to stand on the right.
            o = ry * rz;
            break;
        }
        case 2:
            // Moves the four vertices around the middle from the axes to (±0.707, ±0.707), so the
            // sides of that square run along X and Y.
            setRotateXYZMatrix(o, 0, 0, NaPi / 4);
            break;
        case 3:
            // About 31.7 degrees. It brings the normal (-1, 0, a) of the face with vertices 4, 14,
            // 6, 17 and 16 onto +Z, so the solid stands on a face.
            setRotateXYZMatrix(o, 0, 0.553574351715696, 0);
            break;
        default:
            setIdentityMatrix(o);
            break;
    }
    return o;
}

}  // namespace

std::wstring naRegularSolidUndoName(int kind) {
    static const wchar_t* const names[5] = {L"正4面体の追加", L"正6面体の追加", L"正8面体の追加",
                                            L"正12面体の追加", L"正20面体の追加"};
    return names[std::clamp(kind, 0, 4)];
}

// The negated comparisons also refuse values that are not numbers. naGenerateRegularSolid does not
// repeat this test.
std::wstring naCheckRegularSolid(const NaRegularSolidFields& f) {
    // A zero size collapses the solid, a negative one turns it inside out.
    if (!(f.sx > 0) || !(f.sy > 0) || !(f.sz > 0))
        return L"大きさは、0より大きな値を指定して下さい。";
    return {};
}

void naGenerateRegularSolid(const NaRegularSolidFields& f, const Na3DTMatrix& ucs,
                            NaTriangleSink& sink) {
    const Table& t = table(f.kind);
    const Na3DTMatrix o = orientation(f.kind);
    std::vector<Na3DPoint> v(t.vertices.size());
    double maxC[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double minC[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    for (size_t i = 0; i < v.size(); ++i) {
        // The turn comes before measuring, because the extents used for the scale are those of the
        // turned solid.
        o.transformPoint(v[i], t.vertices[i]);
        const double c[3] = {v[i].x, v[i].y, v[i].z};
        for (int k = 0; k < 3; ++k) {
            maxC[k] = std::max(maxC[k], c[k]);
            minC[k] = std::min(minC[k], c[k]);
        }
    }
    const double sizes[3] = {f.sx, f.sy, f.sz};
    double k = NaHugeValue;
    // One scale for all axes keeps the solid regular, and the smallest ratio makes it fit. The
    // turned octahedron measures 1.414 by 1.414 by 2, so sizes of 20 give ratios 14.14, 14.14 and
    // 10. The result is 14.14 by 14.14 by 20, touching the box only in Z.
    for (int i = 0; i < 3; ++i) k = std::min(k, sizes[i] / (maxC[i] - minC[i]));
    const NaPlacement place =
        naPlacement(ucs, f.place.x, f.place.y, f.place.z, f.place.ax, f.place.ay, f.place.az);
    Na3DTMatrix s, back;
    setScaleMatrix(s, k, k, k);
    // Centres the bounding box, not the centre of mass. For the tetrahedron the two differ: its
    // turned heights run from -0.577 to 1.732, so it is lowered by 0.577.
    setTranslateMatrix(back, -(maxC[0] + minC[0]) / 2, -(maxC[1] + minC[1]) / 2,
                       -(maxC[2] + minC[2]) / 2);
    // Read from right to left: centre at the origin, scale there, then place. Scaling before
    // centring would leave the solid off its position.
    const Na3DTMatrix all = place.m * s * back;
    for (Na3DPoint& p : v) all.transformPoint(p, p);
    // The vertices were placed once above, so triangles that share a corner pass exactly the same
    // point to the sink.
    for (const auto& tri : t.triangles) sink.triangle(v[tri[0]], v[tri[1]], v[tri[2]]);
}
