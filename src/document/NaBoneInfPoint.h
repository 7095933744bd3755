#pragma once

#include <cstdint>

#include "foundation/Na3DPoint.h"

class Na3DViewFigureGroup;

// The bone influences of one control point of a figure bound to a bone joint: the point's
// position when the influences were computed (the bind position) and `count` pairs of
// influencing joint and weight. The weights the system computes sum to 1 (one influence of
// weight 1, or w and 1 - w).
//
// Up to four influences are kept inside the object, so the skin of a large mesh costs one
// allocation per point; more go to the heap.
class NaBoneInfPoint : public Na3DPoint {
public:
    NaBoneInfPoint() = default;
    explicit NaBoneInfPoint(const Na3DPoint& position) : Na3DPoint(position) {}
    NaBoneInfPoint(const NaBoneInfPoint& other);
    NaBoneInfPoint& operator=(const NaBoneInfPoint& other);
    ~NaBoneInfPoint() override;

    // Drops the influences and makes room for n new ones, whose values are unset until
    // `setInfluence` fills them.
    void resize(uint32_t n);
    // False (nothing changes) when i >= count.
    bool setInfluence(Na3DViewFigureGroup* joint, double weight, uint32_t i);
    bool getInfluence(Na3DViewFigureGroup*& joint, double& weight, uint32_t i) const;

    uint32_t count() const { return m_count; }
    Na3DViewFigureGroup* joint(uint32_t i) const { return m_joints[i]; }
    double weight(uint32_t i) const { return m_weights[i]; }
    Na3DViewFigureGroup* const* joints() const { return m_joints; }
    const double* weights() const { return m_weights; }

private:
    static constexpr uint32_t kInline = 4;

    void release();

    uint32_t m_count = 0;
    Na3DViewFigureGroup** m_joints = m_inlineJoints;
    double* m_weights = m_inlineWeights;
    Na3DViewFigureGroup* m_inlineJoints[kInline] = {};
    double m_inlineWeights[kInline] = {};
};
