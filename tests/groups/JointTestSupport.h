#pragma once

// Joint trees built in a document for the headless tests: nodes made as the tree pane makes them
// and a point-list figure (TestFigure) as the skin.

#include <cmath>
#include <string>
#include <vector>

#include "common/NaTestFigure.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"

struct JointSpec {
    JointSpec(int k = 2, Na3DPoint c = {}, Na3DPoint x = {1, 0, 0}, Na3DPoint z = {0, 0, 1},
              bool b = false)
        : kind(k), centre(c), xAxis(x), zAxis(z), bone(b) {}
    int kind;
    Na3DPoint centre;
    Na3DPoint xAxis;
    Na3DPoint zAxis;
    bool bone;
};

// A node appended to the document's group list and linked under `parent`.
inline Na3DViewFigureGroup* makeJoint(CTalvixDoc& doc, const std::wstring& name,
                                      const JointSpec& s, Na3DViewFigureGroup* parent = nullptr) {
    auto* g = new Na3DViewFigureGroup(name, s.kind);
    g->setCentre(s.centre);
    g->setXAxis(s.xAxis);
    g->setZAxis(s.zAxis);
    g->setBoneJoint(s.bone);
    g->updateJointMatrices();
    if (parent) {
        g->m_parent = parent;
        parent->addChild(g);
    }
    doc.m_groups.push_back(g);
    return g;
}

inline ::testing::AssertionResult near3(const Na3DPoint& a, const Na3DPoint& b, double tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Detaches the figures of every node before the document deletes nodes and figures.
inline void releaseMembers(CTalvixDoc& doc) {
    for (Na3DViewFigureGroup* g : doc.m_groups) g->removeAllFigures();
}
