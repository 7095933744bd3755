#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Na3DViewFigureBase;

// A part definition: a named set of figures in part coordinates (the base point is the origin)
// that part references place into the scene. Its figures are never in the document's list.
//
// The box and the sphere below, and what the part expands to, are worked out from the figures
// once per change of the part, so that every reference to the part places them instead of walking
// the figures (and the figures of the parts they place in turn). A reference inside the part
// counts with its own cached box and its part's kept expansion, so a change deeper down reaches
// this part only when the parts are refreshed inside out (naRefreshPartBoxes, NaPartNesting.h),
// which whoever changes a part's figures calls.
class Na3DViewFigureBlock {
public:
    Na3DViewFigureBlock() = default;
    Na3DViewFigureBlock(const Na3DViewFigureBlock&) = delete;
    Na3DViewFigureBlock& operator=(const Na3DViewFigureBlock&) = delete;
    // Deletes every figure.
    virtual ~Na3DViewFigureBlock();

    // Takes `figures` as the part's list (deleting the present figures first when asked) and
    // recomputes the box and what the part expands to.
    void setFigures(const std::vector<Na3DViewFigureBase*>& figures, bool deleteOld);
    // Box and sphere of the figures; empty: max -1e16, min 1e16, radius -1. A reference without
    // a part, one to this part itself and any figure in `leftOut` (references that close a
    // longer cycle of parts) add nothing: the part met again inside itself is not drawn there.
    void updateBoundingBox(const std::vector<Na3DViewFigureBase*>& leftOut = {});
    // What placing the part makes the views draw, kept like the box: m_expandedWork and
    // m_nestingLevels from the figures, a reference counting with its part's kept values (one
    // without a part, one to this part and any in `leftOut` place nothing). Costs one look at
    // each figure.
    void updateNesting(const std::vector<Na3DViewFigureBase*>& leftOut = {});

    std::wstring m_name;
    std::vector<Na3DViewFigureBase*> m_figures;
    double m_boxMax[3] = {-1e16, -1e16, -1e16};
    double m_boxMin[3] = {1e16, 1e16, 1e16};
    // A sphere around the figures. A turned placement takes the box's corners to a larger box at
    // every level of nesting, while the sphere keeps its size: a long chain of turned parts keeps
    // an enclosing box of the size of its figures rather than one that grows level by level.
    double m_sphereCentre[3] = {0, 0, 0};
    double m_sphereRadius = -1;
    // The drawing work of the figures (Na3DViewFigureBase::getDrawingWork), a reference counting
    // one and what its part expands to, saturating at the largest 64-bit value; and the most
    // references one inside another among them (0 when none places a part).
    std::uint64_t m_expandedWork = 0;
    int m_nestingLevels = 0;
    // The ray tracer's nested scene; built and deleted by the render driver, never here.
    void* m_renderScene = nullptr;
};
