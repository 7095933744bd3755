#pragma once

#include <memory>
#include <vector>

class NaRayTrace;
class NaRTBlockElement;

// The nested scene of a part definition for one render: its figures' parts (each wrapped with
// its figure) in a ray tracer of their own, in the definition's coordinates, without a screen
// grid. Every reference to the definition shares it; read-only once built.
class NaRTFigureBlock {
public:
    // Takes ownership of the elements and builds the nested acceleration structures.
    explicit NaRTFigureBlock(const std::vector<NaRTBlockElement*>& elements);
    NaRTFigureBlock(const NaRTFigureBlock&) = delete;
    NaRTFigureBlock& operator=(const NaRTFigureBlock&) = delete;
    // Deletes the nested ray tracer, then every element.
    virtual ~NaRTFigureBlock();

    const NaRayTrace& rayTrace() const { return *m_rayTrace; }
    const std::vector<NaRTBlockElement*>& elements() const { return m_elements; }

private:
    std::unique_ptr<NaRayTrace> m_rayTrace;
    std::vector<NaRTBlockElement*> m_elements;
};
