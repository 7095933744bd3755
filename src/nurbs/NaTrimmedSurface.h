#pragma once

#include <vector>

#include "foundation/Na2DPoint.h"
#include "foundation/Na3DPoint.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

// A copy of a NURBS surface with copies of its trim curves, tessellated in the (u, v) parameter
// plane. Made afresh for each rebuild of a surface figure's display cache and tessellated once.
//
// Trims keep the order in which they were added. Kind 1: a parameter-space curve only (u, v
// coordinates); kind 2: a model-space curve only; kind 3: both. The region kept is what an odd
// number of trim loops encloses, so the trims must include the outer boundary of the region.
class NaTrimmedSurface {
public:
    explicit NaTrimmedSurface(const Na3DNurbsSurface& surface);
    NaTrimmedSurface(const NaTrimmedSurface&) = delete;
    NaTrimmedSurface& operator=(const NaTrimmedSurface&) = delete;
    virtual ~NaTrimmedSurface();

    void addParameterCurve(const Na2DNurbsCurve& curve);
    void addModelCurve(const Na3DNurbsCurve& curve);
    void addCurvePair(const Na3DNurbsCurve& modelCurve, const Na2DNurbsCurve& parameterCurve);

    int getTrimCount() const { return static_cast<int>(m_kinds.size()); }

    // Triangles covering the trimmed region: per vertex its position, unit normal and (u, v);
    // per triangle three vertex indexes. d is the divisions per knot span, n = 4d sets the
    // sampling angle pi / n. Every output is replaced, only at the end. False (outputs
    // untouched) when d or n is not positive or the surface is empty. Vertices on trims carry
    // the trim's model-space points, so surfaces sharing a trim meet without cracks. A trim
    // given both ways (kind 3) is paired point by point by where the points lie along it, not
    // by the two curves' parameters: a closed model-space curve may begin elsewhere than its
    // parameter curve (which on a surface closing round on itself begins on the seam) and run
    // the other way.
    bool tessellate(std::vector<Na3DPoint>& positions, std::vector<Na3DPoint>& normals,
                    std::vector<Na2DPoint>& params, std::vector<int>& corner0,
                    std::vector<int>& corner1, std::vector<int>& corner2, int d, int n) const;

private:
    Na3DNurbsSurface m_surface;
    std::vector<Na2DNurbsCurve*> m_parameterCurves;
    std::vector<Na3DNurbsCurve*> m_modelCurves;
    std::vector<unsigned char> m_kinds;
};
