#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// One stored photon: where it landed, its power (red, green, blue) and its direction of travel
// when it landed; splitAxis (0 x, 1 y, 2 z) is set by balancing.
struct NaPhoton {
    float position[3];
    float power[3];
    float direction[3];
    uint8_t splitAxis;
};

// The photons of the photon pass and the irradiance estimates made from them: the photons are
// collected (from several threads), arranged once into a left-balanced kd-tree in heap order
// (the children of node i are 2i and 2i + 1, node 1 the root) and then searched for the k
// nearest photons with a bounded max-heap.
//
// Storage: one contiguous array of records, entry 0 a dummy so that photons are numbered from 1;
// balancing rewrites it in heap order. Every node with a child is searched, also the last node
// of an even count, which is the only child of its parent.
class NaPhotonMap {
public:
    // Reserves room for `capacity` photons (at most 2^22 up front); the array grows beyond it
    // when needed.
    explicit NaPhotonMap(int capacity);
    NaPhotonMap(const NaPhotonMap&) = delete;
    NaPhotonMap& operator=(const NaPhotonMap&) = delete;
    virtual ~NaPhotonMap() = default;

    // The search radius of estimates (stored as a float, with its square).
    void setMaxDistance(float r);
    // Adds a photon. Thread-safe. Without memory for it the photon is dropped.
    void store(const float* power, const float* position, const float* direction);
    // Multiplies the power of the photons stored since the previous call (all on the first).
    void scalePhotonPower(float factor);
    // Builds the kd-tree; once, after the last store.
    void balance();
    // The irradiance at a point with the given surface normal from up to `count` photons nearer
    // than the search radius that arrive at the front of the surface (direction . normal < 0):
    // their power / (pi r^2), r^2 the squared distance of the farthest photon used. Fewer than 8
    // photons found give 0. Read-only; any number of threads at once after balancing.
    void irradianceEstimate(float* irradiance, const float* position, const float* normal,
                            int count) const;

    int photonCount() const { return m_count; }
    int halfCount() const { return m_halfCount; }
    float maxDistance() const { return m_maxDistance; }
    // Photon i, 1 <= i <= photonCount() (in heap order after balancing).
    const NaPhoton& photon(int i) const { return m_photons[size_t(i)]; }
    void getBounds(float* maxOut, float* minOut) const;

private:
    struct Search;
    void balanceSegment(std::vector<NaPhoton>& out, std::vector<int>& index, int start, int end,
                        int node);
    void partition(std::vector<int>& index, int start, int end, int median, int axis) const;
    void locate(Search& s, int node) const;

    std::vector<NaPhoton> m_photons;
    int m_count = 0;
    int m_halfCount = 0;
    int m_firstUnscaled = 1;
    float m_boundsMax[3] = {-1e8f, -1e8f, -1e8f};
    float m_boundsMin[3] = {1e8f, 1e8f, 1e8f};
    float m_maxDistance = 0;
    float m_maxDistanceSquared = 0;
    std::mutex m_lock;
};
