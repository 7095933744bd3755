#pragma once

#include "document/Na3DViewFigureBase.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

// T(centre) * R * T(-centre) with R = Rz*Ry*Rx of the angles (radians), or its inverse.
Na3DTMatrix naRotationAbout(double ax, double ay, double az, const Na3DPoint& centre, bool inverse);
Na3DTMatrix naTranslation(const Na3DPoint& d);

// A figure whose translations and rotations about a centre are each one matrix applied to the
// whole figure by `moveBy` (by default the kind's own `transform`, which keeps its derived data
// up to date). The kinds whose moves carry more than `transform` does override `moveBy`.
class NaTransformMovedFigure : public Na3DViewFigureBase {
public:
    void translate(const Na3DPoint& d) override { moveBy(naTranslation(d)); }
    void untranslate(const Na3DPoint& d) override { moveBy(naTranslation(-d)); }
    void rotate(double ax, double ay, double az, const Na3DPoint& centre) override {
        moveBy(naRotationAbout(ax, ay, az, centre, false));
    }
    void unrotate(double ax, double ay, double az, const Na3DPoint& centre) override {
        moveBy(naRotationAbout(ax, ay, az, centre, true));
    }

protected:
    virtual void moveBy(const Na3DTMatrix& m) { transform(m); }
};
