#include "view/NaFaceBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace face_blocks {

double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The largest value of n · w over the unit normals n of the cone: |w| cos of the angle between
// w and the axis less the half angle (the cone being narrower than a right angle).
double coneMax(const NaFaceBlocks::Block& b, const double w[3]) {
    double c[3];
    cross(b.axis, w, c);
    return dot(b.axis, w) * b.cosHalf + std::sqrt(dot(c, c)) * b.sinHalf;
}

}  // namespace face_blocks

namespace {
// Cells along each side of the grid over the object's box that splits faces of like normals.
constexpr int kSpaceGrid = 4;
}  // namespace

bool NaFaceBlocks::Facing::setFromMatrices(const double mv[16], const double pr[16]) {
    valid = false;
    // Rows x, y and w of projection times model view: the GL's window area of a face has the
    // sign of the determinant of its corners' (x, y, w) while all w are positive (and so after
    // clipping), which for corners a + (0, 0, 0, 1) is det(L) n · (a - eye) with L the first
    // three columns and eye = -L⁻¹ t, t the last column.
    double L[3][3], t[3];
    const int rows[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        const int r = rows[i];
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += pr[k * 4 + r] * mv[c * 4 + k];
            if (c < 3)
                L[i][c] = s;
            else
                t[i] = s;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(L[i][c])) return false;
    if (L[2][0] == 0 && L[2][1] == 0 && L[2][2] == 0) {
        // Parallel: w is the same everywhere, and the window area has the sign of
        // (row x × row y) · n.
        face_blocks::cross(L[0], L[1], direction);
        parallel = true;
        valid = face_blocks::dot(direction, direction) > 0;
        return valid;
    }
    double c01[3], c12[3], c20[3];
    face_blocks::cross(L[1], L[2], c12);
    face_blocks::cross(L[2], L[0], c20);
    face_blocks::cross(L[0], L[1], c01);
    const double det = face_blocks::dot(L[0], c12);
    const double scale = std::sqrt(face_blocks::dot(L[0], L[0]) * face_blocks::dot(L[1], L[1]) *
                                   face_blocks::dot(L[2], L[2]));
    if (!(std::fabs(det) > 1e-12 * scale)) return false;
    // L⁻¹ has the columns c12, c20, c01 over det.
    for (int k = 0; k < 3; ++k) eye[k] = -(c12[k] * t[0] + c20[k] * t[1] + c01[k] * t[2]) / det;
    if (!std::isfinite(eye[0]) || !std::isfinite(eye[1]) || !std::isfinite(eye[2])) return false;
    sign = det > 0 ? 1 : -1;
    parallel = false;
    valid = true;
    return true;
}

bool NaFaceBlocks::facesAway(const Block& b, const Facing& f) {
    if (!b.cullable || !f.valid) return false;
    if (f.parallel) {
        const double d = std::sqrt(face_blocks::dot(f.direction, f.direction));
        return face_blocks::coneMax(b, f.direction) < -kMargin * d;
    }
    // For a corner p within the sphere, n · (p - eye) is at most n · w + radius, w the centre
    // seen from the eye; |p - eye| is at most |w| + radius.
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = f.sign * (b.centre[k] - f.eye[k]);
    const double dist = std::sqrt(face_blocks::dot(w, w));
    if (!(dist > b.radius)) return false;
    return face_blocks::coneMax(b, w) + b.radius < -kMargin * (dist + b.radius);
}

bool NaFaceBlocks::Sides::setFromMatrices(const double mv[16], const double pr[16]) {
    // Rows of projection times model view: a point is within the sides while
    // -w <= x <= w and -w <= y <= w.
    double row[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += pr[k * 4 + r] * mv[c * 4 + k];
            row[r][c] = s;
        }
    valid = false;
    for (int i = 0; i < 4; ++i) {
        const int r = i / 2;
        const double sign = (i % 2) ? -1 : 1;
        for (int c = 0; c < 4; ++c) {
            plane[i][c] = row[3][c] + sign * row[r][c];
            if (!std::isfinite(plane[i][c])) return false;
        }
    }
    valid = true;
    return true;
}

bool NaFaceBlocks::outside(const Block& b, const Sides& s) {
    if (!s.valid) return false;
    for (const auto& p : s.plane) {
        const double len = std::sqrt(face_blocks::dot(p, p));
        if (!(len > 0)) continue;
        const double at = face_blocks::dot(p, b.centre) + p[3];
        // The GL transforms in single precision: a margin of a few of its roundings of the
        // terms, and of the sphere's radius.
        const double margin =
            1e-5 * (std::fabs(p[3]) + len * std::sqrt(face_blocks::dot(b.centre, b.centre))) +
            1e-5 * len * b.radius;
        if (at < -len * b.radius - margin) return true;
    }
    return false;
}

size_t NaFaceBlocks::frontBlocks(const Facing& f, const Sides& s, std::vector<uint32_t>& front,
                                 size_t& outsideCount) const {
    size_t drawn = 0;
    for (uint32_t k = 0; k < m_blocks.size(); ++k) {
        const Block& b = m_blocks[k];
        if (facesAway(b, f)) continue;
        if (outside(b, s)) {
            outsideCount += b.count;
            continue;
        }
        drawn += b.count;
        front.push_back(k);
    }
    return drawn;
}

void NaFaceBlocks::appendRun(const Block& b, std::vector<uint32_t>& firsts,
                             std::vector<uint32_t>& counts) {
    if (!firsts.empty() && firsts.back() + counts.back() == b.first)
        counts.back() += b.count;
    else {
        firsts.push_back(b.first);
        counts.push_back(b.count);
    }
}

std::vector<uint32_t> NaFaceBlocks::sortedIndices(const std::vector<uint32_t>& indices) const {
    const size_t n = m_triangleOrder.size();
    std::vector<uint32_t> sorted(n * 3);
    for (size_t t = 0; t < n; ++t)
        for (size_t j = 0; j < 3; ++j)
            sorted[t * 3 + j] = indices[size_t{m_triangleOrder[t]} * 3 + j];
    return sorted;
}

void NaFaceBlocks::build(const std::vector<float>& vertices, const std::vector<uint32_t>& indices,
                         uint32_t blockTriangles) {
    const size_t n = indices.size() / 3;
    blockTriangles = std::max<uint32_t>(blockTriangles, 1);
    // Cells of the cube map: about one block's worth of faces each on a sphere's worth of
    // normals, so that each block's normals stay within a cell.
    const int K = std::clamp(
        static_cast<int>(std::lround(std::sqrt(static_cast<double>(n) / (6.0 * blockTriangles)))),
        1, 32);
    const uint32_t noNormal = static_cast<uint32_t>(6 * K * K);

    auto corner = [&](size_t t, int j, double* p) {
        const size_t v = indices[t * 3 + static_cast<size_t>(j)];
        for (int k = 0; k < 3; ++k) p[k] = vertices[v * 3 + static_cast<size_t>(k)];
    };
    // The unit normal of triangle t, false for a face without a usable one: no area, or so thin
    // that the GL's snapping of its corners may turn it over.
    auto normalOf = [&](size_t t, double* nrm) {
        double a[3], b[3], c[3], u[3], v[3], w[3];
        corner(t, 0, a);
        corner(t, 1, b);
        corner(t, 2, c);
        for (int k = 0; k < 3; ++k) {
            u[k] = b[k] - a[k];
            v[k] = c[k] - a[k];
            w[k] = c[k] - b[k];
        }
        face_blocks::cross(u, v, nrm);
        const double len = std::sqrt(face_blocks::dot(nrm, nrm));
        const double longest =
            std::max({face_blocks::dot(u, u), face_blocks::dot(v, v), face_blocks::dot(w, w)});
        if (!(len > 0.02 * longest) || !std::isfinite(len)) return false;
        for (int k = 0; k < 3; ++k) nrm[k] /= len;
        return true;
    };

    // Sorted by cell (in an order where consecutive cells of a face are neighbours), counted
    // out so that within a cell the faces keep the object's order, whose
    // neighbours share vertices (a cell's faces of a strip-ordered grid come as short strips,
    // which the GL's vertex reuse serves better than the long ones of the whole object).
    // Each face's unit normal is worked out once here and read again for its block's cone.
    // Faces of one normal cell may lie far apart (the outer and inner sides of a ring share
    // every normal): each normal cell is split further by the cell of a coarse grid over the
    // object's box its face's first corner falls in, so that a block stays a compact patch
    // whose sphere a view can test against what lies in front of it.
    double boxLo[3], boxHi[3];
    for (int k = 0; k < 3; ++k) {
        boxLo[k] = std::numeric_limits<double>::infinity();
        boxHi[k] = -boxLo[k];
    }
    for (uint32_t v : indices)
        for (int k = 0; k < 3; ++k) {
            const double c = vertices[size_t{v} * 3 + static_cast<size_t>(k)];
            boxLo[k] = std::min(boxLo[k], c);
            boxHi[k] = std::max(boxHi[k], c);
        }
    auto spaceCell = [&](size_t t) {
        double p[3];
        corner(t, 0, p);
        uint32_t cell = 0;
        for (int k = 0; k < 3; ++k) {
            // Compared before the conversion, so that a coordinate that is not a number, or a box
            // without extent, lands in a cell at the side instead of an undefined one.
            const double at = (p[k] - boxLo[k]) / (boxHi[k] - boxLo[k]) * kSpaceGrid;
            const int i = at >= 1 ? (at < kSpaceGrid ? static_cast<int>(at) : kSpaceGrid - 1) : 0;
            cell = cell * kSpaceGrid + static_cast<uint32_t>(i);
        }
        return cell;
    };
    constexpr uint32_t kSpaceCells = kSpaceGrid * kSpaceGrid * kSpaceGrid;

    std::vector<double> normals(n * 3);
    std::vector<uint32_t> cellOf(n);
    for (size_t t = 0; t < n; ++t) {
        double* nrm = &normals[t * 3];
        uint64_t cell = noNormal;
        if (normalOf(t, nrm)) {
            int axis = 0;
            for (int k = 1; k < 3; ++k)
                if (std::fabs(nrm[k]) > std::fabs(nrm[axis])) axis = k;
            const double m = std::fabs(nrm[axis]);
            const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            const int i = std::clamp(static_cast<int>((nrm[a1] / m + 1) * 0.5 * K), 0, K - 1);
            const int j = std::clamp(static_cast<int>((nrm[a2] / m + 1) * 0.5 * K), 0, K - 1);
            const int face = axis * 2 + (nrm[axis] < 0 ? 1 : 0);
            const int jj = (i % 2) ? K - 1 - j : j;
            cell = static_cast<uint64_t>(face * K * K + i * K + jj);
        }
        cellOf[t] = static_cast<uint32_t>(cell * kSpaceCells + spaceCell(t));
    }
    // cellStart[c] .. cellStart[c + 1]: the sorted positions of cell c's faces.
    const uint32_t cellCount = (noNormal + 1) * kSpaceCells;
    std::vector<size_t> cellStart(size_t{cellCount} + 1, 0);
    for (size_t t = 0; t < n; ++t) ++cellStart[size_t{cellOf[t]} + 1];
    for (size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
    m_triangleOrder.resize(n);
    {
        std::vector<size_t> next(cellStart.begin(), cellStart.end() - 1);
        for (size_t t = 0; t < n; ++t) m_triangleOrder[next[cellOf[t]]++] = static_cast<uint32_t>(t);
    }

    // Each cell's run cut into blocks of nearly equal size.
    m_blocks.clear();
    for (uint32_t cell = 0; cell < cellCount; ++cell) {
        const size_t begin = cellStart[cell], end = cellStart[size_t{cell} + 1];
        const size_t parts = (end - begin + blockTriangles - 1) / blockTriangles;
        for (size_t p = 0; p < parts; ++p) {
            Block b;
            b.first = static_cast<uint32_t>(begin + (end - begin) * p / parts);
            b.count = static_cast<uint32_t>(begin + (end - begin) * (p + 1) / parts) - b.first;
            b.cullable = cell / kSpaceCells != noNormal;
            double sum[3] = {0, 0, 0}, blo[3], bhi[3];
            for (int k = 0; k < 3; ++k) {
                blo[k] = std::numeric_limits<double>::infinity();
                bhi[k] = -blo[k];
            }
            for (uint32_t s = b.first; s < b.first + b.count; ++s) {
                // A cullable block holds only faces with a usable normal.
                if (b.cullable)
                    for (int k = 0; k < 3; ++k) sum[k] += normals[size_t{m_triangleOrder[s]} * 3 + k];
                for (int j = 0; j < 3; ++j) {
                    double p3[3];
                    corner(m_triangleOrder[s], j, p3);
                    for (int k = 0; k < 3; ++k) {
                        blo[k] = std::min(blo[k], p3[k]);
                        bhi[k] = std::max(bhi[k], p3[k]);
                    }
                }
            }
            for (int k = 0; k < 3; ++k) {
                b.centre[k] = 0.5 * (blo[k] + bhi[k]);
                b.lo[k] = blo[k];
                b.hi[k] = bhi[k];
            }
            double r2 = 0;
            for (uint32_t s = b.first; s < b.first + b.count; ++s)
                for (int j = 0; j < 3; ++j) {
                    double p3[3], d[3];
                    corner(m_triangleOrder[s], j, p3);
                    for (int k = 0; k < 3; ++k) d[k] = p3[k] - b.centre[k];
                    r2 = std::max(r2, face_blocks::dot(d, d));
                }
            // A little more than the farthest corner, for the rounding of the distances.
            b.radius = std::sqrt(r2) * (1 + 1e-9) + 1e-12;
            const double len = std::sqrt(face_blocks::dot(sum, sum));
            if (b.cullable && len > 0) {
                for (int k = 0; k < 3; ++k) b.axis[k] = sum[k] / len;
                double cosHalf = 1;
                for (uint32_t s = b.first; s < b.first + b.count; ++s)
                    cosHalf = std::min(
                        cosHalf, face_blocks::dot(b.axis, &normals[size_t{m_triangleOrder[s]} * 3]));
                // Rounded down a little, so that the cone surely holds every normal.
                b.cosHalf = cosHalf - 1e-9;
                b.sinHalf = std::sqrt(std::max(0.0, 1 - b.cosHalf * b.cosHalf));
                b.cullable = b.cosHalf > 0.1;
            } else {
                b.cullable = false;
            }
            m_blocks.push_back(b);
        }
    }
}

void NaFaceBlocks::orderForVertexReuse(const std::vector<uint32_t>& indices,
                                       uint32_t recentVertices) {
    // Each block is walked fan by fan around a vertex, taking all of its triangles not yet
    // placed, and the next vertex to fan around is the one of the last fan still among the
    // recent ones after its own triangles and with most of them, or the most recent vertex
    // with triangles left, or the next in the block's own order (the walk of Sander, Nehab and
    // Barczak's "tipsify").
    const uint32_t k = std::max<uint32_t>(recentVertices, 3);
    uint32_t vertexCount = 0;
    for (uint32_t v : indices) vertexCount = std::max(vertexCount, v + 1);
    std::vector<uint32_t> localOf(vertexCount, UINT32_MAX);
    std::vector<uint32_t> globalOf, live, adjacencyStart, adjacency, stamp, deadEnds, fanned;
    std::vector<char> placed;
    std::vector<uint32_t> order;
    for (const Block& b : m_blocks) {
        if (b.count < 2) continue;
        const uint32_t* tri = &m_triangleOrder[b.first];
        // The block's vertices, numbered in the order their triangles first name them.
        globalOf.clear();
        for (uint32_t t = 0; t < b.count; ++t)
            for (size_t j = 0; j < 3; ++j) {
                const uint32_t v = indices[size_t{tri[t]} * 3 + j];
                if (localOf[v] == UINT32_MAX) {
                    localOf[v] = static_cast<uint32_t>(globalOf.size());
                    globalOf.push_back(v);
                }
            }
        const size_t nv = globalOf.size();
        auto local = [&](uint32_t t, size_t j) { return localOf[indices[size_t{tri[t]} * 3 + j]]; };
        // Each vertex's triangles, in the block's order; a triangle naming a vertex twice is
        // listed there once per corner and placed with the first.
        live.assign(nv, 0);
        for (uint32_t t = 0; t < b.count; ++t)
            for (size_t j = 0; j < 3; ++j) ++live[local(t, j)];
        adjacencyStart.assign(nv + 1, 0);
        for (size_t v = 0; v < nv; ++v) adjacencyStart[v + 1] = adjacencyStart[v] + live[v];
        adjacency.resize(adjacencyStart[nv]);
        {
            std::vector<uint32_t> next(adjacencyStart.begin(), adjacencyStart.end() - 1);
            for (uint32_t t = 0; t < b.count; ++t)
                for (size_t j = 0; j < 3; ++j) adjacency[next[local(t, j)]++] = t;
        }
        stamp.assign(nv, 0);
        placed.assign(b.count, 0);
        deadEnds.clear();
        order.clear();
        uint32_t time = k + 1;
        size_t cursor = 0;
        uint32_t fan = 0;
        while (true) {
            fanned.clear();
            for (uint32_t a = adjacencyStart[fan]; a < adjacencyStart[size_t{fan} + 1]; ++a) {
                const uint32_t t = adjacency[a];
                if (placed[t]) continue;
                placed[t] = 1;
                order.push_back(tri[t]);
                for (size_t j = 0; j < 3; ++j) {
                    const uint32_t v = local(t, j);
                    deadEnds.push_back(v);
                    fanned.push_back(v);
                    --live[v];
                    if (time - stamp[v] > k) stamp[v] = time++;
                }
            }
            // The next fan.
            uint32_t best = UINT32_MAX;
            int64_t bestPriority = -1;
            for (uint32_t v : fanned) {
                if (live[v] == 0) continue;
                int64_t priority = 0;
                if (int64_t{time} - stamp[v] + 2 * int64_t{live[v]} <= int64_t{k})
                    priority = int64_t{time} - stamp[v];
                if (priority > bestPriority) {
                    bestPriority = priority;
                    best = v;
                }
            }
            while (best == UINT32_MAX && !deadEnds.empty()) {
                const uint32_t v = deadEnds.back();
                deadEnds.pop_back();
                if (live[v] > 0) best = v;
            }
            while (best == UINT32_MAX && cursor < nv) {
                if (live[cursor] > 0) best = static_cast<uint32_t>(cursor);
                ++cursor;
            }
            if (best == UINT32_MAX) break;
            fan = best;
        }
        std::copy(order.begin(), order.end(), m_triangleOrder.begin() + b.first);
        for (uint32_t v : globalOf) localOf[v] = UINT32_MAX;
    }
}
