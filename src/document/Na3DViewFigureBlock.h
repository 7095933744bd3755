#pragma once

#include <string>
#include <vector>

class Na3DViewFigureBase;

// A part definition: a named set of figures in part coordinates (the base point is the origin)
// that part references place into the scene. Its figures are never in the document's list.
class Na3DViewFigureBlock {
public:
    Na3DViewFigureBlock() = default;
    Na3DViewFigureBlock(const Na3DViewFigureBlock&) = delete;
    Na3DViewFigureBlock& operator=(const Na3DViewFigureBlock&) = delete;
    // Deletes every figure.
    virtual ~Na3DViewFigureBlock();

    // Takes `figures` as the part's list (deleting the present figures first when asked) and
    // recomputes the box.
    void setFigures(const std::vector<Na3DViewFigureBase*>& figures, bool deleteOld);
    // Box of the figures; empty: max -1e16, min 1e16.
    void updateBoundingBox();

    std::wstring m_name;
    std::vector<Na3DViewFigureBase*> m_figures;
    double m_boxMax[3] = {-1e16, -1e16, -1e16};
    double m_boxMin[3] = {1e16, 1e16, 1e16};
    // The ray tracer's nested scene; built and deleted by the render driver, never here.
    void* m_renderScene = nullptr;
};
