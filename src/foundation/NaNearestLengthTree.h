#pragma once

#include "foundation/Na3DOctree.h"

// An element that can measure its distance to a point.
class NaNearestLengthTree_Element {
public:
    virtual ~NaNearestLengthTree_Element() = default;
    // Squared distance from the element to (x, y, z).
    virtual double squaredDistance(const double& x, const double& y, const double& z) const = 0;
};

// The octree of boxed elements, for elements that measure their distance to a point, with a
// search for the nearest element within a maximum distance. Boxes are given as six doubles
// (max x, max y, max z, min x, min y, min z) and stored as floats; a point element is inserted
// with the degenerate box of its point. The tree does not own its elements.
class NaNearestLengthTree : public Na3DOctree<NaNearestLengthTree_Element*> {
public:
    using Base = Na3DOctree<NaNearestLengthTree_Element*>;
    using Base::erase;
    using Base::insert;

    NaNearestLengthTree(double maxX, double maxY, double maxZ, double minX, double minY,
                        double minZ);

    bool insert(NaNearestLengthTree_Element* e, double maxX, double maxY, double maxZ, double minX,
                double minY, double minZ);
    bool erase(NaNearestLengthTree_Element* e, double maxX, double maxY, double maxZ, double minX,
               double minY, double minZ);

    // The nearest element strictly closer than maxDistance to (x, y, z): true, the element, and
    // its distance in maxDistance. false (both outputs unchanged) when there is none or
    // maxDistance is not positive. Runs as a reader of the tree's guard.
    bool nearest(double& maxDistance, NaNearestLengthTree_Element*& out, double x, double y,
                 double z);
};
