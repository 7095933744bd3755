/*
 * Stores the joint and weight pairs of a point in two parallel arrays that sit either inside the
 * object or on the heap. Copying, assigning and destroying all go through `resize` or `release`,
 * which decide where the arrays live.
 */
#include "document/NaBoneInfPoint.h"

#include <algorithm>

NaBoneInfPoint::NaBoneInfPoint(const NaBoneInfPoint& other) : Na3DPoint(other) {
    resize(other.m_count);
    std::copy(other.m_joints, other.m_joints + m_count, m_joints);
    std::copy(other.m_weights, other.m_weights + m_count, m_weights);
}

NaBoneInfPoint& NaBoneInfPoint::operator=(const NaBoneInfPoint& other) {
    // Without this check, `resize` would free the heap arrays that the copies below still read
    // from.
    if (this == &other) return *this;
    Na3DPoint::operator=(other);
    resize(other.m_count);
    std::copy(other.m_joints, other.m_joints + m_count, m_joints);
    std::copy(other.m_weights, other.m_weights + m_count, m_weights);
    return *this;
}

NaBoneInfPoint::~NaBoneInfPoint() {
    release();
}

void NaBoneInfPoint::release() {
    // A pointer that differs from the inline array marks a heap block this object owns.
    if (m_joints != m_inlineJoints) delete[] m_joints;
    if (m_weights != m_inlineWeights) delete[] m_weights;
    m_joints = m_inlineJoints;
    m_weights = m_inlineWeights;
    m_count = 0;
}

void NaBoneInfPoint::resize(uint32_t n) {
    release();
    // 4 influences stay inline, 5 allocate two arrays of 5.
    if (n > kInline) {
        m_joints = new Na3DViewFigureGroup*[n]();
        m_weights = new double[n]();
    }
    m_count = n;
}

bool NaBoneInfPoint::setInfluence(Na3DViewFigureGroup* joint, double weight, uint32_t i) {
    if (i >= m_count) return false;
    m_joints[i] = joint;
    m_weights[i] = weight;
    return true;
}

bool NaBoneInfPoint::getInfluence(Na3DViewFigureGroup*& joint, double& weight, uint32_t i) const {
    if (i >= m_count) return false;
    joint = m_joints[i];
    weight = m_weights[i];
    return true;
}
