/*
 * Builds metaball figures for the tests from the sizes a user sees, turning them into the larger
 * sizes that the factors take. Each builder returns a new figure that no document knows yet. The
 * caller either keeps and deletes it itself or passes it to add, which puts it into a document
 * with one history step. The line builder is the exception on sizes: its radii go to the factor as
 * given.
 */
#pragma once

// Metaball figures built the way the add dialogs build them: an empty figure, its factor with
// the figure as owner, then geometry, material and selection, appended with one add record.

#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaAddCommand.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/metaball/Na3DViewMetaBox.h"
#include "figures/metaball/Na3DViewMetaCone.h"
#include "figures/metaball/Na3DViewMetaLine.h"
#include "figures/metaball/Na3DViewMetaTorus.h"
#include "figures/metaball/Na3DViewSMetaBall.h"
#include "figures/metaball/NaMetaballSurface.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "implicit/NaMetaBallFigure.h"
#include "implicit/NaMetaBoxFigure.h"
#include "implicit/NaMetaConeFigure.h"
#include "implicit/NaMetaCylinderFigure.h"
#include "implicit/NaMetaLineFigure.h"
#include "implicit/NaMetaTorusFigure.h"
#include "implicit/NaSMetaBallFigure.h"

namespace metaball_test {

// Visible radius divided by factor radius for a ball: a visible radius of 2 needs a factor radius
// of 2 / h, about 4.4033. It has to agree with the ratio behind getVisibleRadius and its
// relatives, or the tests that compare visible sizes fail.
constexpr double h = 0.4542020189;

// Appends the figure with one add record (which registers its factor).
template <class F>
F* add(CTalvixDoc& doc, F* figure, Na3DViewMaterial* material = nullptr) {
    // Without a material the figure takes the document's first one, so m_materials must not be
    // empty.
    figure->setMaterial(material ? material : doc.m_materials[0]);
    // The figure stays selected afterwards; tests that need it unselected clear this themselves.
    figure->setSelected(true);
    // The figure has to be in the list before the record is made, because the record names it by
    // its index, the last one.
    doc.m_figures.push_back(figure);
    auto* command = new NaAddCommand(&doc);
    command->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    doc.AddCommand(command);
    return figure;
}

// A ball of visible radius r at c (not added to a document).
inline Na3DViewMetaBall* ball(const Na3DPoint& c, double r, unsigned char red = 200) {
    auto* f = new Na3DViewMetaBall;
    f->setGeometry(new NaMetaBallFigure(1, r / h, 1, c, red, 80, 80, f));
    return f;
}

// The half axes convert like a ball's radius, each on its own, while the roundness goes to the
// factor unconverted for all three axes.
inline Na3DViewSMetaBall* ellipsoid(const Na3DPoint& c, double rx, double ry, double rz,
                                    int roundness = 2) {
    auto* f = new Na3DViewSMetaBall;
    f->setGeometry(new NaSMetaBallFigure(1, rx / h, ry / h, rz / h, roundness, roundness, roundness,
                                         0, 0, 0, 1, c, 80, 200, 80, f));
    return f;
}

// Visible sizes and rounding, as the add dialog converts them.
inline Na3DViewMetaBox* box(const Na3DPoint& c, double sx, double sy, double sz, double r,
                            double tz = 0) {
    auto* f = new Na3DViewMetaBox;
    // Only the rounded margin is enlarged, once at each end. With s = 4 and r = 1 the factor gets
    // 4 - 2 + 4.403 = 6.403 and a rounding of 2.202, and taking the margin back gives the visible
    // 4.
    auto size = [&](double s) { return s - 2 * r + 2 * r / h; };
    f->setGeometry(new NaMetaBoxFigure(1, size(sx), size(sy), size(sz), r / h, 0, 0, tz, 1, c, 80,
                                       80, 200, f));
    return f;
}

inline Na3DViewMetaPyramid* pyramid(const Na3DPoint& c, double sx, double sy, double sz, double r) {
    auto* f = new Na3DViewMetaPyramid;
    auto size = [&](double s) { return s - 2 * r + 2 * r / h; };
    f->setGeometry(new NaMetaPyramidFigure(1, size(sx), size(sy), size(sz), r / h, 0, 0, 0, 1, c,
                                           200, 200, 80, f));
    return f;
}

// The rounding counts once in the radius but twice in the height, which has two ends. Radius 5,
// height 10 and r = 1 become about 6.202 and 12.403.
inline Na3DViewMetaCone* cone(const Na3DPoint& c, double radius, double height, double r) {
    auto* f = new Na3DViewMetaCone;
    f->setGeometry(new NaMetaConeFigure(1, radius - r + r / h, height - 2 * r + 2 * r / h, r / h, 0,
                                        0, 0, 1, c, 200, 80, 200, f));
    return f;
}

inline Na3DViewMetaCylinder* cylinder(const Na3DPoint& c, double radius, double height, double r) {
    auto* f = new Na3DViewMetaCylinder;
    f->setGeometry(new NaMetaCylinderFigure(1, radius - r + r / h, height - 2 * r + 2 * r / h,
                                            r / h, 0, 0, 0, 1, c, true, true, 80, 200, 200, f));
    return f;
}

inline Na3DViewMetaTorus* torus(const Na3DPoint& c, double outer, double inner) {
    auto* f = new Na3DViewMetaTorus;
    // The ring's middle radius stays and only the tube's is divided by h. Outer 10 and inner 4
    // give a ring of 7 and a tube of 3, so the factor gets about 13.605 and 0.395. An inner radius
    // below about 0.375 of the outer one would make the second value negative.
    const double ring = (outer + inner) / 2, t = (outer - inner) / 2;
    f->setGeometry(
        new NaMetaTorusFigure(1, ring + t / h, ring - t / h, 0, 0, 0, 1, c, 230, 150, 60, f));
    return f;
}

// Takes factor radii, not visible ones: the tests expect ra = 2 to look 1 + h thick, not 2.
inline Na3DViewMetaLine* line(const Na3DPoint& a, const Na3DPoint& b, double ra, double rb) {
    auto* f = new Na3DViewMetaLine;
    f->setGeometry(new NaMetaLineFigure(1, ra, rb, 1, Na3DSegment(a, b), 150, 150, 150, f));
    return f;
}

inline NaImplicitManager<Na3DViewImplicitColorParam>* polygoniser(const CTalvixDoc& doc) {
    return NaMetaballSurface::of(doc);
}

}  // namespace metaball_test
