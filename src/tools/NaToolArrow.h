#pragma once

#include <memory>

class NaArrowDrawObject;
class Na3DViewManager;
class Na3DViewMaterial;

// The white arrow a tool shows among the views' tool objects (the move of two points, an axis,
// a sweep vector), with the material it is drawn in: the document's white, or a white of its own
// without a document. The tool points it by setting its segment and clears the manager's tool
// objects before the arrow goes.
class NaToolArrow {
public:
    explicit NaToolArrow(Na3DViewManager& manager);
    ~NaToolArrow();
    NaToolArrow(const NaToolArrow&) = delete;
    NaToolArrow& operator=(const NaToolArrow&) = delete;

    NaArrowDrawObject* get() const { return m_arrow.get(); }
    NaArrowDrawObject* operator->() const { return m_arrow.get(); }

private:
    // Declared first: the arrow goes before the material it is drawn in.
    std::unique_ptr<Na3DViewMaterial> m_material;
    std::unique_ptr<NaArrowDrawObject> m_arrow;
};
