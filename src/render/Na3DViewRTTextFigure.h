#pragma once

#include "figures/basic/NaTextRectangle.h"
#include "render/NaRTSimpleObject.h"

class Na3DViewTextFigure;

// The ray-tracing part of a text figure: its rectangle, hit where a glyph covers it, from either
// side with the text's front normal. A hit shades as an emitting, opaque surface in the
// material's diffuse colour (black ambient, diffuse and specular, the diffuse colour as emission
// of strength 1, no reflection) and reflects no light itself. Shadow rays pass through texts.
class Na3DViewRTTextFigure : public NaRTSurfaceObject {
public:
    explicit Na3DViewRTTextFigure(Na3DViewTextFigure* figure);

    NA_RT_PART_HIT_OVERRIDES(NaRTSurfaceObject);
    bool isSolid() const override { return false; }
    NA_RT_PART_LIGHT_OVERRIDE;

    const NaTextRectangle& rectangle() const { return m_rectangle; }

private:
    NaTextRectangle m_rectangle;
    Na3DPoint m_normal;
};
