#include "foundation/Na3DGridInt.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "platform/NaPrivateHeap.h"

namespace {

NaPrivateHeap& gridHeap() {
    return NaPrivateHeap::gridHeap();
}

// Slab test tolerances of the walk, in single precision.
const float kParallel = 5e-5f;

}  // namespace

Na3DGridInt::Na3DGridInt(float maxX, float maxY, float maxZ, float minX, float minY, float minZ,
                         int nx, int ny, int nz) {
    const float mx[3] = {maxX, maxY, maxZ};
    const float mn[3] = {minX, minY, minZ};
    const int n[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
        float hi = std::max(mx[a], mn[a]), lo = std::min(mx[a], mn[a]);
        if (hi == lo) {
            // A flat scene: give the axis a little depth so that the cell size is not zero.
            hi += float(NaEpsilon);
            lo -= float(NaEpsilon);
        }
        m_n[a] = std::max(1, n[a]);
        m_last[a] = m_n[a] - 1;
        m_min[a] = lo;
        m_extent[a] = hi - lo;
        m_max[a] = m_min[a] + m_extent[a];
        m_invExtent[a] = 1.0f / m_extent[a];
        m_cellSize[a] = m_extent[a] / float(m_n[a]);
        m_invCellSize[a] = 1.0f / m_cellSize[a];
    }
    m_layer = m_n[0] * m_n[1];
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    m_cells = static_cast<Item**>(gridHeap().allocate(cells * sizeof(Item*)));
    std::fill(m_cells, m_cells + cells, nullptr);
}

Na3DGridInt::~Na3DGridInt() {
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    for (size_t i = 0; i < cells; ++i)
        for (Item* it = m_cells[i]; it;) {
            Item* next = it->next;
            gridHeap().destroy(it);
            it = next;
        }
    gridHeap().deallocate(m_cells, cells * sizeof(Item*));
    for (Record* r : m_records) gridHeap().destroy(r);
}

// Cells lo..hi-1 covered on one axis by a normalised box.
void Na3DGridInt::cellRange(const float* nbox, int a, int& lo, int& hi) const {
    const double umin = nbox[a + 3], umax = nbox[a];
    if (std::isnan(umin) || std::isnan(umax)) {
        lo = hi = 0;
        return;
    }
    const double l = std::floor(umin * m_n[a]);
    const double h = std::floor(umax * m_n[a]) + 1.0;
    lo = l < 1.0 ? 0 : (l > m_n[a] ? m_n[a] : int(l));
    hi = h > m_n[a] ? m_n[a] : (h < 0.0 ? 0 : int(h));
}

void Na3DGridInt::addItem(int linear, const Record* r) {
    Item* it = gridHeap().create<Item>(Item{r, m_cells[linear]});
    m_cells[linear] = it;
}

bool Na3DGridInt::insertBox(float maxX, float maxY, float maxZ, float minX, float minY, float minZ,
                            int id) {
    const float box[6] = {maxX, maxY, maxZ, minX, minY, minZ};
    Record* r = gridHeap().create<Record>();
    for (int a = 0; a < 3; ++a) {
        r->box[a] = (box[a] - m_min[a]) * m_invExtent[a];
        r->box[a + 3] = (box[a + 3] - m_min[a]) * m_invExtent[a];
    }
    r->id = id;
    m_records.push_back(r);
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) cellRange(r->box, a, lo[a], hi[a]);
    for (int z = lo[2]; z < hi[2]; ++z)
        for (int y = lo[1]; y < hi[1]; ++y)
            for (int x = lo[0]; x < hi[0]; ++x) addItem(x + y * m_n[0] + z * m_layer, r);
    return true;
}

bool Na3DGridInt::insertTriangle(const double* v, const double* plane, int id) {
    const double nrm[3] = {plane[0], plane[1], plane[2]};
    const double d = plane[3];
    if (std::fabs(nrm[0]) + std::fabs(nrm[1]) + std::fabs(nrm[2]) <= 5e-8) return false;

    Record* r = gridHeap().create<Record>();
    for (int a = 0; a < 3; ++a) {
        const double hi = std::max({v[a], v[a + 3], v[a + 6]});
        const double lo = std::min({v[a], v[a + 3], v[a + 6]});
        r->box[a] = float((hi - m_min[a]) * m_invExtent[a] + NaEpsilon);
        r->box[a + 3] = float((lo - m_min[a]) * m_invExtent[a] - NaEpsilon);
    }
    r->id = id;
    m_records.push_back(r);
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) cellRange(r->box, a, lo[a], hi[a]);

    // The plane crosses a cell when n . corner + d, shifted by NaEpsilon, changes sign between
    // the cell's corners of smallest and largest n . corner (a zero component counts negative).
    for (int z = lo[2]; z < hi[2]; ++z)
        for (int y = lo[1]; y < hi[1]; ++y)
            for (int x = lo[0]; x < hi[0]; ++x) {
                const int idx[3] = {x, y, z};
                double low = d, high = d;
                for (int a = 0; a < 3; ++a) {
                    const double c0 = m_min[a] + double(idx[a]) * m_cellSize[a];
                    const double c1 = c0 + m_cellSize[a];
                    if (nrm[a] > 0) {
                        low += nrm[a] * c0;
                        high += nrm[a] * c1;
                    } else {
                        low += nrm[a] * c1;
                        high += nrm[a] * c0;
                    }
                }
                if ((low > NaEpsilon) != (high > NaEpsilon))
                    addItem(x + y * m_n[0] + z * m_layer, r);
            }
    return true;
}

bool Na3DGridInt::startRay(RayContext*& context, const Na3DPoint& origin,
                           const Na3DPoint& vector) const {
    RayContext* c = gridHeap().create<RayContext>();
    if (!startRay(*c, origin, vector)) {
        gridHeap().destroy(c);
        return false;
    }
    context = c;
    return true;
}

bool Na3DGridInt::startRay(RayContext& context, const Na3DPoint& origin,
                           const Na3DPoint& vector) const {
    const double O[3] = {origin.x, origin.y, origin.z};
    const double D[3] = {vector.x, vector.y, vector.z};
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(O[a]) || !std::isfinite(D[a])) return false;
    float enter[3], exit[3];
    int sign[3];
    for (int a = 0; a < 3; ++a) {
        if (D[a] > kParallel) {
            enter[a] = float((m_min[a] - O[a]) / D[a]);
            exit[a] = float((m_max[a] - O[a]) / D[a]);
            sign[a] = 1;
        } else if (D[a] < -kParallel) {
            enter[a] = float((m_max[a] - O[a]) / D[a]);
            exit[a] = float((m_min[a] - O[a]) / D[a]);
            sign[a] = -1;
        } else {
            if (O[a] < m_min[a] - kParallel || O[a] > m_max[a] + kParallel) return false;
            enter[a] = -1e9f;
            exit[a] = 1e9f;
            sign[a] = 0;
        }
    }
    float tNear = std::max({enter[0], enter[1], enter[2]}) + 1e-5f;
    float tFar = std::min({exit[0], exit[1], exit[2]}) - 1e-5f;
    if (!(tFar >= tNear) || tFar < -kParallel || tNear > 1.0f - kParallel) return false;
    tFar = std::min(tFar, 1.0f);
    tNear = std::max(tNear, 0.0f);

    RayContext* c = &context;
    c->reported.clear();
    if (!c->reportedSet.empty()) c->reportedSet.clear();
    for (int a = 0; a < 3; ++a) {
        c->origin[a] = O[a];
        c->vector[a] = D[a];
        c->sign[a] = sign[a];
        const float pos = float((O[a] + D[a] * tNear - m_min[a]) * m_invCellSize[a]);
        const float span = float(D[a] * (tFar - tNear) * m_invCellSize[a]);
        // Clamped as floats first: a far origin must not overflow the conversion to int.
        auto cellIndex = [&](float v) {
            return std::clamp(int(std::clamp(v, -1.0f, float(m_n[a]))), 0, m_last[a]);
        };
        c->index[a] = cellIndex(pos);
        if (sign[a] == 0) {
            c->lastIndex[a] = c->index[a];
            c->stepT[a] = 1e9f;
            c->remaining[a] = 1e9f;
        } else {
            c->lastIndex[a] = cellIndex(pos + span);
            c->stepT[a] = 1.0f / std::fabs(span);
            const float k = float(c->index[a]);
            c->remaining[a] =
                sign[a] > 0 ? (k + 1.0f - pos) * c->stepT[a] : (pos - k) * c->stepT[a];
        }
        // Record test in normalised coordinates.
        c->originN[a] = float((O[a] - m_min[a]) * m_invExtent[a]);
        c->invVecN[a] = sign[a] == 0 ? 0.0f : float(1.0 / (D[a] * m_invExtent[a]));
        c->enterSide[a] = sign[a] >= 0 ? a + 3 : a;
    }
    c->linear = c->index[0] + c->index[1] * m_n[0] + c->index[2] * m_layer;
    c->item = m_cells[c->linear];
    c->newCell = true;
    return true;
}

bool Na3DGridInt::recordMet(const RayContext* c, const Record* r) {
    float tIn = -1e30f, tOut = 1e30f;
    for (int a = 0; a < 3; ++a) {
        if (c->sign[a] == 0) {
            if (c->originN[a] < r->box[a + 3] || c->originN[a] > r->box[a]) return false;
            continue;
        }
        const int in = c->enterSide[a];
        const int out = in < 3 ? in + 3 : in - 3;
        const float t0 = (r->box[in] - c->originN[a]) * c->invVecN[a];
        const float t1 = (r->box[out] - c->originN[a]) * c->invVecN[a];
        tIn = std::max(tIn, t0);
        tOut = std::min(tOut, t1);
    }
    return tOut >= tIn && tOut > kParallel && tIn < 1.00005f;
}

bool Na3DGridInt::step(RayContext* c) const {
    int a;
    if (c->remaining[0] < c->remaining[1] && c->remaining[0] < c->remaining[2])
        a = 0;
    else if (c->remaining[1] < c->remaining[2])
        a = 1;
    else
        a = 2;
    if (c->sign[a] == 0) return false;
    if (c->sign[a] > 0 ? c->index[a] >= c->lastIndex[a] : c->index[a] <= c->lastIndex[a])
        return false;
    c->index[a] += c->sign[a];
    static constexpr int kOne = 1;
    const int stride = a == 0 ? kOne : (a == 1 ? m_n[0] : m_layer);
    c->linear += c->sign[a] * stride;
    const float used = c->remaining[a];
    for (int b = 0; b < 3; ++b)
        if (b != a && c->sign[b] != 0) c->remaining[b] -= used;
    c->remaining[a] = c->stepT[a];
    c->item = m_cells[c->linear];
    return true;
}

bool Na3DGridInt::nextId(RayContext* c, int& id, bool& newCell) const {
    newCell = c->newCell;
    c->newCell = false;
    for (;;) {
        while (c->item) {
            const Record* r = c->item->record;
            c->item = c->item->next;
            bool seen;
            if (c->reported.size() < 32) {
                seen = std::find(c->reported.begin(), c->reported.end(), r) != c->reported.end();
            } else {
                if (c->reportedSet.empty())
                    c->reportedSet.insert(c->reported.begin(), c->reported.end());
                seen = c->reportedSet.count(r) != 0;
            }
            if (seen || !recordMet(c, r)) continue;
            if (c->reported.size() < 32)
                c->reported.push_back(r);
            else
                c->reportedSet.insert(r);
            id = r->id;
            return true;
        }
        newCell = true;
        if (!step(c)) return false;
    }
}

bool Na3DGridInt::cellBox(float* maxOut, float* minOut, const RayContext* c) const {
    for (int a = 0; a < 3; ++a) {
        minOut[a] = float(c->index[a]) * m_cellSize[a] + m_min[a];
        maxOut[a] = minOut[a] + m_cellSize[a];
    }
    return true;
}

void Na3DGridInt::endRay(RayContext* context) const {
    if (context) gridHeap().destroy(context);
}
