#include "render/NaPhotonMap.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr float kInvPi = 0.318309886183791f;

}  // namespace

// The state of one k-nearest search: the wanted count, the photons found with their squared
// distances (1-based, so that they form a max-heap once the list is full; dist2[0] is the
// current search radius squared).
struct NaPhotonMap::Search {
    float pos[3];
    int wanted = 0;
    int found = 0;
    bool heap = false;
    float* dist2 = nullptr;
    const NaPhoton** photons = nullptr;
};

NaPhotonMap::NaPhotonMap(int capacity) {
    // The hint comes from a setting without an upper bound: reserve at most a few million
    // photons up front and let the array grow beyond them.
    m_photons.reserve(size_t(std::clamp(capacity, 0, 1 << 22)) + 1);
    m_photons.push_back(NaPhoton{});
}

void NaPhotonMap::setMaxDistance(float r) {
    m_maxDistance = r;
    m_maxDistanceSquared = r * r;
}

void NaPhotonMap::store(const float* power, const float* position, const float* direction) {
    NaPhoton p{};
    for (int k = 0; k < 3; ++k) {
        p.power[k] = power[k];
        p.position[k] = position[k];
        p.direction[k] = direction[k];
    }
    std::lock_guard<std::mutex> guard(m_lock);
    try {
        m_photons.push_back(p);
    } catch (const std::bad_alloc&) {
        // Out of memory: the photon is dropped, the map stays whole.
        return;
    }
    ++m_count;
    for (int k = 0; k < 3; ++k) {
        m_boundsMin[k] = std::min(m_boundsMin[k], position[k]);
        m_boundsMax[k] = std::max(m_boundsMax[k], position[k]);
    }
}

void NaPhotonMap::scalePhotonPower(float factor) {
    for (int i = m_firstUnscaled; i <= m_count; ++i)
        for (float& c : m_photons[size_t(i)].power) c *= factor;
    m_firstUnscaled = m_count + 1;
}

void NaPhotonMap::getBounds(float* maxOut, float* minOut) const {
    for (int k = 0; k < 3; ++k) {
        maxOut[k] = m_boundsMax[k];
        minOut[k] = m_boundsMin[k];
    }
}

void NaPhotonMap::balance() {
    if (m_count <= 1) {
        m_halfCount = 0;
        return;
    }
    std::vector<int> index(size_t(m_count) + 1);
    for (int i = 0; i <= m_count; ++i) index[size_t(i)] = i;
    std::vector<NaPhoton> out(size_t(m_count) + 1);
    out[0] = m_photons[0];
    float savedMax[3], savedMin[3];
    getBounds(savedMax, savedMin);
    balanceSegment(out, index, 1, m_count, 1);
    for (int k = 0; k < 3; ++k) {
        m_boundsMax[k] = savedMax[k];
        m_boundsMin[k] = savedMin[k];
    }
    m_photons.swap(out);
    m_halfCount = (m_count - 1) / 2;
}

void NaPhotonMap::partition(std::vector<int>& index, int start, int end, int median,
                            int axis) const {
    auto coord = [&](int i) { return m_photons[size_t(index[size_t(i)])].position[axis]; };
    int left = start, right = end;
    while (right > left) {
        const float v = coord(right);
        int i = left - 1, j = right;
        for (;;) {
            while (coord(++i) < v) {
            }
            while (coord(--j) > v && j > left) {
            }
            if (i >= j) break;
            std::swap(index[size_t(i)], index[size_t(j)]);
        }
        std::swap(index[size_t(i)], index[size_t(right)]);
        if (i >= median) right = i - 1;
        if (i <= median) left = i + 1;
    }
}

void NaPhotonMap::balanceSegment(std::vector<NaPhoton>& out, std::vector<int>& index, int start,
                                 int end, int node) {
    // The median that keeps the tree left-balanced.
    const int n = end - start + 1;
    int m = 1;
    while (4 * m <= n) m += m;
    const int median = 3 * m <= n ? 2 * m + start - 1 : end - m + 1;

    int axis = 2;
    const float ext[3] = {m_boundsMax[0] - m_boundsMin[0], m_boundsMax[1] - m_boundsMin[1],
                          m_boundsMax[2] - m_boundsMin[2]};
    if (ext[0] > ext[1] && ext[0] > ext[2])
        axis = 0;
    else if (ext[1] > ext[2])
        axis = 1;

    partition(index, start, end, median, axis);
    NaPhoton& p = out[size_t(node)];
    p = m_photons[size_t(index[size_t(median)])];
    p.splitAxis = uint8_t(axis);
    const float split = p.position[axis];

    if (median > start) {
        if (start < median - 1) {
            const float saved = m_boundsMax[axis];
            m_boundsMax[axis] = split;
            balanceSegment(out, index, start, median - 1, 2 * node);
            m_boundsMax[axis] = saved;
        } else {
            out[size_t(2 * node)] = m_photons[size_t(index[size_t(start)])];
        }
    }
    if (median < end) {
        if (median + 1 < end) {
            const float saved = m_boundsMin[axis];
            m_boundsMin[axis] = split;
            balanceSegment(out, index, median + 1, end, 2 * node + 1);
            m_boundsMin[axis] = saved;
        } else {
            out[size_t(2 * node + 1)] = m_photons[size_t(index[size_t(end)])];
        }
    }
}

void NaPhotonMap::locate(Search& s, int node) const {
    const NaPhoton& p = m_photons[size_t(node)];
    const int left = 2 * node;
    if (left <= m_count) {
        const int axis = p.splitAxis;
        const float d = s.pos[axis] - p.position[axis];
        const int right = left + 1;
        const bool hasRight = right <= m_count;
        if (d > 0) {
            if (hasRight) locate(s, right);
            if (d * d < s.dist2[0]) locate(s, left);
        } else {
            locate(s, left);
            if (hasRight && d * d < s.dist2[0]) locate(s, right);
        }
    }
    const float dx = p.position[0] - s.pos[0];
    const float dy = p.position[1] - s.pos[1];
    const float dz = p.position[2] - s.pos[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (!(d2 < s.dist2[0])) return;
    if (s.found < s.wanted) {
        ++s.found;
        s.dist2[s.found] = d2;
        s.photons[s.found] = &p;
        return;
    }
    if (!s.heap) {
        // The list is full: arrange it into a max-heap on the squared distance.
        const int half = s.found >> 1;
        for (int k = half; k >= 1; --k) {
            int parent = k, j = k;
            const NaPhoton* photon = s.photons[k];
            const float dst = s.dist2[k];
            while (parent <= half) {
                j += j;
                if (j < s.found && s.dist2[j] < s.dist2[j + 1]) ++j;
                if (dst >= s.dist2[j]) break;
                s.dist2[parent] = s.dist2[j];
                s.photons[parent] = s.photons[j];
                parent = j;
            }
            s.dist2[parent] = dst;
            s.photons[parent] = photon;
        }
        s.heap = true;
        s.dist2[0] = s.dist2[1];
        if (s.dist2[0] < d2) return;
    }
    // Replace the farthest photon and restore the heap.
    int parent = 1, j = 2;
    while (j <= s.found) {
        if (j < s.found && s.dist2[j] < s.dist2[j + 1]) ++j;
        if (d2 > s.dist2[j]) break;
        s.dist2[parent] = s.dist2[j];
        s.photons[parent] = s.photons[j];
        parent = j;
        j += j;
    }
    s.dist2[parent] = d2;
    s.photons[parent] = &p;
    s.dist2[0] = s.dist2[1];
}

void NaPhotonMap::irradianceEstimate(float* irradiance, const float* position, const float* normal,
                                     int count) const {
    irradiance[0] = irradiance[1] = irradiance[2] = 0;
    if (m_count < 1 || count < 1) return;
    // Search lists per thread, grown to the largest count asked for.
    thread_local std::vector<float> dist2;
    thread_local std::vector<const NaPhoton*> photons;
    if (dist2.size() < size_t(count) + 1) {
        dist2.resize(size_t(count) + 1);
        photons.resize(size_t(count) + 1);
    }
    Search s;
    s.pos[0] = position[0];
    s.pos[1] = position[1];
    s.pos[2] = position[2];
    s.wanted = count;
    s.dist2 = dist2.data();
    s.photons = photons.data();
    s.dist2[0] = m_maxDistanceSquared;
    locate(s, 1);
    if (s.found < 8) return;
    float r2 = s.dist2[0];
    if (!s.heap) {
        r2 = 0;
        for (int i = 1; i <= s.found; ++i) r2 = std::max(r2, s.dist2[i]);
    }
    if (!(r2 > 0)) return;
    float sum[3] = {0, 0, 0};
    for (int i = 1; i <= s.found; ++i) {
        const NaPhoton* p = s.photons[i];
        const float dot =
            p->direction[0] * normal[0] + p->direction[1] * normal[1] + p->direction[2] * normal[2];
        if (dot < 0) {
            sum[0] += p->power[0];
            sum[1] += p->power[1];
            sum[2] += p->power[2];
        }
    }
    const float k = kInvPi / r2;
    irradiance[0] = sum[0] * k;
    irradiance[1] = sum[1] * k;
    irradiance[2] = sum[2] * k;
}
