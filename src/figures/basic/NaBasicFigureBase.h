#pragma once

#include "document/Na3DViewFigureBase.h"
#include "figures/basic/NaBasicFigureCommon.h"
#include "foundation/Na3DFigure.h"

// The moves every basic figure kind makes the same way: translations and rotations about a
// centre become one transform of the figure (the kind's own `transform`, which keeps its
// derived data up to date).
class NaBasicFigureBase : public Na3DViewFigureBase {
public:
    void translate(const Na3DPoint& d) override { transform(naTranslation(d)); }
    void untranslate(const Na3DPoint& d) override { transform(naTranslation(-d)); }
    void rotate(double ax, double ay, double az, const Na3DPoint& centre) override {
        transform(naRotationAbout(ax, ay, az, centre, false));
    }
    void unrotate(double ax, double ay, double az, const Na3DPoint& centre) override {
        transform(naRotationAbout(ax, ay, az, centre, true));
    }

protected:
    // `assignBase`, except that the figure keeps its draw object: the views may list it until
    // they rebuild their scene, and it only refers to this figure, which stays the same.
    void assignBaseKeepingDrawObject(Na3DViewFigureBase* other) {
        NaOpenGLFrame_DrawObject* keep = m_drawObject;
        m_drawObject = nullptr;
        assignBase(other);
        m_drawObject = keep;
    }
};
