/*
 * Builds and tears down the nested scene: the wrapped parts are added first, then the acceleration
 * structures are built over them.
 */
#include "render/NaRTFigureBlock.h"

#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "render/NaRTBlockElement.h"
#include "render/NaRayTrace.h"

NaRTFigureBlock::NaRTFigureBlock(const std::vector<NaRTBlockElement*>& elements)
    : m_rayTrace(std::make_unique<NaRayTrace>()), m_elements(elements) {
    // Copied into a new vector because a vector of derived pointers does not convert to one of
    // base pointers.
    m_rayTrace->addParts(std::vector<NaRTObject*>(elements.begin(), elements.end()));
    // A nested scene is only asked with 3D rays: the view values are placeholders.
    Na3DTMatrix view;
    setIdentityMatrix(view);
    const Na3DSegment corners[4] = {Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 100)),
                                    Na3DSegment(Na3DPoint(100, 0, 0), Na3DPoint(100, 0, 100)),
                                    Na3DSegment(Na3DPoint(0, 100, 0), Na3DPoint(0, 100, 100)),
                                    Na3DSegment(Na3DPoint(100, 100, 0), Na3DPoint(100, 100, 100))};
    const double depthScale[4] = {0.5, 0.5, 0.5, 0.5};
    m_rayTrace->buildAcceleration(0, 0, 100, 100, view, depthScale, 0, corners, 200, 200, false);
}

NaRTFigureBlock::~NaRTFigureBlock() {
    // Members are destroyed only after this body, so without the reset the ray tracer would
    // briefly outlive the parts it was given.
    m_rayTrace.reset();
    for (NaRTBlockElement* e : m_elements) delete e;
}
