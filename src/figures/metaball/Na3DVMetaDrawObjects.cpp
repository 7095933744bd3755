/*
 * Draws the editing outlines of the metaball kinds with immediate-mode OpenGL and reports boxes
 * tightened from the figures' own. drawElement sets the colour and the GL state, then calls the
 * kind's drawOutline, which computes local points from the visible sizes and mostly sends them
 * through Outline for warping and placing. The axes come after the outline because drawAxes
 * changes the current colour. Ball, ellipsoid and line scale their boxes towards a centre, while
 * the rounded kinds move the sides in by the length their inset method returns.
 */
#include "figures/metaball/Na3DVMetaDrawObjects.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "document/Na3DViewMaterial.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/metaball/Na3DViewMetaBox.h"
#include "figures/metaball/Na3DViewMetaCone.h"
#include "figures/metaball/Na3DViewMetaLine.h"
#include "figures/metaball/Na3DViewMetaTorus.h"
#include "figures/metaball/Na3DViewSMetaBall.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaAngleTables.h"
#include "foundation/NaConstants.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaMetaBoxFigure.h"
#include "implicit/NaMetaConeFigure.h"
#include "implicit/NaMetaCylinderFigure.h"
#include "view/NaOpenGLFrame.h"

namespace {
constexpr double kDegToRad = 0.0174532925199433;
// The local axes' colours.
constexpr unsigned kAxisColour[3] = {0x009696FF, 0x0096FF96, 0x00FF9696};
// Applied to the radii of curved outlines: a visible radius of 10 is drawn at 10.5. Box and
// pyramid sizes and the cone's height are drawn as they are.
constexpr double kCurveEnlargement = 1.05;

// Sends outline vertices given in local coordinates: through the warp chain, then placed by the
// figure's placement (or moved by an offset).
class Outline {
public:
    // Keeps the pointers without copying, so warp and matrix must outlive the object. The offset
    // is used only when `place` is null.
    Outline(const NaPointWarpBase* warp, const Na3DTMatrix* place, const Na3DPoint& offset)
        : m_warp(warp), m_place(place), m_offset(offset) {}

    bool warped() const { return m_warp != nullptr; }

    void vertex(double x, double y, double z) const {
        // The warp works in single precision on local coordinates. Placing comes afterwards in
        // double, so a figure far from the origin does not lose its detail to float rounding.
        float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
        if (m_warp) m_warp->warpPoint(fx, fy, fz);
        Na3DPoint p(fx, fy, fz);
        if (m_place)
            m_place->transformPoint(p, p);
        else
            p += m_offset;
        glVertex3d(p.x, p.y, p.z);
    }

    // A loop of 24 points at the whole angles 0, 15, ..., 345 degrees.
    template <class F>
    void circle(F&& at) const {
        // `at` receives cosine and sine and must set all three local coordinates. The line loop
        // joins the point at 345 degrees back to the one at 0, so 360 is not sent again.
        glBegin(GL_LINE_LOOP);
        for (int d = 0; d < 360; d += 15) {
            double x, y, z;
            at(static_cast<double>(cosDeg(d)), static_cast<double>(sinDeg(d)), x, y, z);
            vertex(x, y, z);
        }
        glEnd();
    }

    // Straight edges: single segments unwarped, strips of 11 points warped.
    void edges(const Na3DPoint* from, const Na3DPoint* to, int count) const {
        // Two ends describe a straight edge, but a warp can bend it, and that shows only if points
        // in between are warped too. With ends at x = 0 and 10, step 3 sends x = 3.
        if (!m_warp) {
            glBegin(GL_LINES);
            for (int e = 0; e < count; ++e) {
                vertex(from[e].x, from[e].y, from[e].z);
                vertex(to[e].x, to[e].y, to[e].z);
            }
            glEnd();
            return;
        }
        for (int e = 0; e < count; ++e) {
            glBegin(GL_LINE_STRIP);
            for (int s = 0; s <= 10; ++s) {
                const Na3DPoint p = from[e] + (to[e] - from[e]) * (s / 10.0);
                vertex(p.x, p.y, p.z);
            }
            glEnd();
        }
    }

    // A closed polygon through the corners: the corners alone unwarped, 10 steps a side warped.
    void loop(const Na3DPoint* corners, int count) const {
        glBegin(GL_LINE_LOOP);
        for (int c = 0; c < count; ++c) {
            const Na3DPoint& a = corners[c];
            const Na3DPoint& b = corners[(c + 1) % count];
            const int steps = m_warp ? 10 : 1;
            // Step 0 is the corner itself and the last step stops short of the next corner, which
            // the next side sends. Four corners give 4 vertices unwarped and 40 warped.
            for (int s = 0; s < steps; ++s) {
                const Na3DPoint p = a + (b - a) * (static_cast<double>(s) / steps);
                vertex(p.x, p.y, p.z);
            }
        }
        glEnd();
    }

private:
    const NaPointWarpBase* m_warp;
    const Na3DTMatrix* m_place;
    Na3DPoint m_offset;
};

// The three rings of an ellipsoid of half axes a, b, c: in the XY, YZ and ZX planes.
void axisRings(const Outline& out, double a, double b, double c) {
    out.circle([&](double co, double si, double& x, double& y, double& z) {
        x = a * co;
        y = b * si;
        z = 0;
    });
    out.circle([&](double co, double si, double& x, double& y, double& z) {
        x = 0;
        y = b * co;
        z = c * si;
    });
    out.circle([&](double co, double si, double& x, double& y, double& z) {
        x = a * si;
        y = 0;
        z = c * co;
    });
}

// The local axes from the centre, unwarped, in the axes' colours.
void drawAxes(NaOpenGLFrame* frame, const Na3DTMatrix& place, const double length[3]) {
    // Takes the centre from the matrix and sends the ends through the same matrix, so the axes
    // follow the figure's tilt. They run in the positive directions only, and the colour is set
    // outside glBegin and glEnd.
    Na3DHVector origin;
    place.getOrigin(origin);
    for (int a = 0; a < 3; ++a) {
        Na3DPoint end(a == 0 ? length[0] : 0, a == 1 ? length[1] : 0, a == 2 ? length[2] : 0);
        place.transformPoint(end, end);
        frame->setColor(kAxisColour[a]);
        glBegin(GL_LINES);
        glVertex3d(origin.x, origin.y, origin.z);
        glVertex3d(end.x, end.y, end.z);
        glEnd();
    }
}

// Combines the figure's frame with the move to its centre into one matrix for local points. Matrix
// products do not commute, so the translation has to stay on the left.
Na3DTMatrix placementOf(const Na3DPoint& centre, const Na3DViewMetaTiltedFigure& f) {
    Na3DTMatrix t;
    setTranslateMatrix(t, centre.x, centre.y, centre.z);
    return t * f.frame();
}

// The six-element boxes in this code hold the maxima in 0 to 2 and the minima in 3 to 5, so b[a]
// and b[a + 3] are opposite sides on one axis.
void fromBox(const double b[6], double* maxX, double* maxY, double* maxZ, double* minX,
             double* minY, double* minZ) {
    *maxX = b[0];
    *maxY = b[1];
    *maxZ = b[2];
    *minX = b[3];
    *minY = b[4];
    *minZ = b[5];
}

// Moves every side of the box towards `towards` to the fraction `k` of its distance.
void shrinkTowards(double b[6], const Na3DPoint& towards, double k) {
    // With the centre at 2 and k = 0.5, a maximum of 10 becomes 6 and a minimum of -4 becomes -1.
    // k = 1 leaves the box as it is and k = 0 collapses it to the point.
    const double c[3] = {towards.x, towards.y, towards.z};
    for (int a = 0; a < 3; ++a) {
        b[a] = c[a] + k * (b[a] - c[a]);
        b[a + 3] = c[a] + k * (b[a + 3] - c[a]);
    }
}

// The figure's box (under m when given) shrunk by `amount` towards `centre` (under m when given),
// or towards the box's own middle when no centre is given.
void shrunkBox(Na3DViewFigureBase& f, const Na3DTMatrix* m, const Na3DPoint* centre,
               double amount, double* maxX, double* maxY, double* maxZ, double* minX,
               double* minY, double* minZ) {
    double b[6];
    if (m)
        f.getBoundingBoxUnder(b[0], b[1], b[2], b[3], b[4], b[5], *m);
    else
        f.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // This middle is taken from a box already under m, so it needs no transforming. A given centre
    // is in the figure's own space and is sent through m first, to be in the same space as the
    // box.
    Na3DPoint c((b[0] + b[3]) / 2, (b[1] + b[4]) / 2, (b[2] + b[5]) / 2);
    if (centre && m)
        m->transformPoint(c, *centre);
    else if (centre)
        c = *centre;
    shrinkTowards(b, c, amount);
    fromBox(b, maxX, maxY, maxZ, minX, minY, minZ);
}

// Maxima go down and minima go up: sides at 10 and -10 with d = 2 become 8 and -8. d must stay
// below half the extent, or the two sides would cross.
void inset(double b[6], double d) {
    for (int a = 0; a < 3; ++a) {
        b[a] -= d;
        b[a + 3] += d;
    }
}
}  // namespace

// ---- common ---------------------------------------------------------------------------------

bool Na3DVMetaDrawObjectBase::isSelected() {
    return m_figure->isSelected();
}

// Selection takes precedence over the material, and a figure without a material is drawn white.
unsigned Na3DVMetaDrawObjectBase::outlineColour(bool selected, NaOpenGLFrame* frame) {
    if (selected) return frame->m_selectionColor;
    const Na3DViewMaterial* m = m_figure->getMaterial();
    return m ? m->m_diffuseColor : 0x00FFFFFF;
}

void Na3DVMetaDrawObjectBase::drawElement(int*, int, bool, bool selected, bool secondPass,
                                          NaOpenGLFrame* frame) {
    // The outline belongs to the first pass; drawing it again would only repeat the same lines.
    if (secondPass) return;
    frame->setColor(outlineColour(selected, frame));
    // The lines carry no normals or texture coordinates, so both states are switched off to show
    // the plain colour. On return lighting is on, whatever it was before, and texturing stays off.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    drawOutline(frame);
    glEnable(GL_LIGHTING);
}

void Na3DVMetaDrawObjectBase::drawElementForPick(int, bool, NaOpenGLFrame* frame) {
    // Picking draws the same outline as the screen, so what can be hit is what is seen. The
    // counter only fills a parameter that drawElement ignores.
    int cost = 1;
    drawElement(&cost, 0, true, true, false, frame);
}

// ---- ball -----------------------------------------------------------------------------------

Na3DVMetaBallDrawObject::Na3DVMetaBallDrawObject(Na3DViewMetaBall* figure)
    : Na3DVMetaDrawObjectBase(figure) {}

void Na3DVMetaBallDrawObject::drawOutline(NaOpenGLFrame* frame) {
    auto* f = static_cast<Na3DViewMetaBall*>(m_figure);
    const double r = kCurveEnlargement * f->getVisibleRadius();
    // A ball has no tilt to apply, so it passes no matrix and its points are just moved by the
    // centre.
    const Outline out(f->getWarp(), nullptr, f->getCenter());
    axisRings(out, r, r, r);
    // Axes are drawn only for a warped ball, since the warp acts in the local directions they
    // show.
    if (f->getWarp()) {
        Na3DTMatrix place;
        setTranslateMatrix(place, f->getCenter().x, f->getCenter().y, f->getCenter().z);
        const double lengths[3] = {r, r, r};
        drawAxes(frame, place, lengths);
    }
}

void Na3DVMetaBallDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                             double* minY, double* minZ) {
    // halfValueRadius serves as a fraction here: at 0.5 a box reaching from -20 to 20 is reported
    // as -10 to 10. With no centre passed, the box shrinks towards its own middle.
    shrunkBox(*m_figure, nullptr, nullptr,
              static_cast<Na3DViewMetaBall*>(m_figure)->halfValueRadius(), maxX, maxY, maxZ, minX,
              minY, minZ);
}

void Na3DVMetaBallDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                        double* minX, double* minY, double* minZ,
                                                        const Na3DTMatrix& m) {
    shrunkBox(*m_figure, &m, nullptr,
              static_cast<Na3DViewMetaBall*>(m_figure)->halfValueRadius(), maxX, maxY, maxZ, minX,
              minY, minZ);
}

// ---- ellipsoid ------------------------------------------------------------------------------

Na3DVSMetaBallDrawObject::Na3DVSMetaBallDrawObject(Na3DViewSMetaBall* figure)
    : Na3DVMetaDrawObjectBase(figure) {}

void Na3DVSMetaBallDrawObject::drawOutline(NaOpenGLFrame* frame) {
    auto* f = static_cast<Na3DViewSMetaBall*>(m_figure);
    // The half axes are enlarged one by one, and the same lengths go to drawAxes below, so on an
    // unwarped figure the axis ends touch the rings.
    const double a = kCurveEnlargement * f->getVisibleRadiusX();
    const double b = kCurveEnlargement * f->getVisibleRadiusY();
    const double c = kCurveEnlargement * f->getVisibleRadiusZ();
    const Na3DTMatrix place = placementOf(f->getCenter(), *f);
    const Outline out(f->getWarp(), &place, Na3DPoint());
    axisRings(out, a, b, c);
    const double lengths[3] = {a, b, c};
    drawAxes(frame, place, lengths);
}

void Na3DVSMetaBallDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ,
                                              double* minX, double* minY, double* minZ) {
    auto* f = static_cast<Na3DViewSMetaBall*>(m_figure);
    const Na3DPoint centre = f->getCenter();
    // Shrinks towards the figure's centre instead of the box's middle; the two part ways when a
    // warp makes the box lopsided.
    shrunkBox(*f, nullptr, &centre, f->halfValueRadius(), maxX, maxY, maxZ, minX, minY, minZ);
}

void Na3DVSMetaBallDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                         double* minX, double* minY, double* minZ,
                                                         const Na3DTMatrix& m) {
    auto* f = static_cast<Na3DViewSMetaBall*>(m_figure);
    const Na3DPoint centre = f->getCenter();
    // The centre is passed untransformed, because shrunkBox applies m to it; transforming it here
    // would apply m twice.
    shrunkBox(*f, &m, &centre, f->halfValueRadius(), maxX, maxY, maxZ, minX, minY, minZ);
}

// ---- line -----------------------------------------------------------------------------------

Na3DVMetaLineDrawObject::Na3DVMetaLineDrawObject(Na3DViewMetaLine* figure)
    : Na3DVMetaDrawObjectBase(figure) {}

// Gives the half widths at the two outer ends of the line, where the common tangent of both end
// circles passes. q and v are the secant and tangent of that line's slope angle, whose sine is d /
// g. For g = 5, r1 = 1, r2 = 4: d = 3, den = 16, q = 1.25, v = 0.75, so w1 = 0.5 and w2 = 8, which
// fits a rise of 0.75 over the full length of 10.
void Na3DVMetaLineDrawObject::squareHalfWidths(double g, double r1, double r2, double& w1,
                                               double& w2) {
    const double d = r2 - r1;
    const double den = g * g - d * d;
    // Lengths judged in proportion to the line's size, as its factor judges them.
    const double smallest =
        Na3DVImplicitFactorBase::smallestLength(std::max({g, std::fabs(r1), std::fabs(r2)}));
    // A length near zero would divide by nothing, and when one end circle holds the other den is
    // not positive and no common tangent exists. The plain radii are used then.
    if (g < smallest || den <= smallest * smallest) {
        w1 = r1;
        w2 = r2;
        return;
    }
    const double q = g / std::sqrt(den);
    const double v = q * d / g;
    w1 = r1 * (q - v);
    w2 = r2 * (q + v);
}

void Na3DVMetaLineDrawObject::drawOutline(NaOpenGLFrame*) {
    auto* f = static_cast<Na3DViewMetaLine*>(m_figure);
    const Na3DPoint p1 = f->getStartPoint(), p2 = f->getEndPoint();
    const double r1 = f->getVisibleStartRadius(), r2 = f->getVisibleEndRadius();
    const Na3DPoint d = p2 - p1;
    const double g = d.length();
    const double smallest =
        Na3DVImplicitFactorBase::smallestLength(std::max({g, std::fabs(r1), std::fabs(r2)}));
    // Coinciding ends give no direction, so the X axis stands in for it.
    const Na3DPoint u = g < smallest ? Na3DPoint(1, 0, 0) : d * (1.0 / g);
    // Each end moves outwards by its own radius: points at x = 0 and 5 with radii 1 and 4 give
    // ends at -1 and 9. squareHalfWidths computes its widths for these positions.
    const Na3DPoint e1 = p1 - u * r1, e2 = p2 + u * r2;
    double w1, w2;
    squareHalfWidths(g, r1, r2, w1, w2);
    // The cross-section's axes; a segment without direction keeps the world axes.
    Na3DPoint ya(0, 1, 0), za(0, 0, 1);
    double ay = 0, az = 0;
    // The direction scaled by the power of two that brings it into 1..1024 units (exact): the
    // angles of a line of a part drawn in metres are those of the part drawn in millimetres.
    if (getRotateAnglesXToDirection(ay, az, d * naPowerOfTwoScale(g))) {
        Na3DTMatrix r;
        setRotateXYZMatrix(r, 0, ay, az);
        Na3DHVector y, z;
        r.getYAxis(y, 1.0);
        r.getZAxis(z, 1.0);
        ya = Na3DPoint(y.x, y.y, y.z);
        za = Na3DPoint(z.x, z.y, z.z);
    }
    Na3DPoint c[8];
    for (int n = 0; n < 4; ++n) {
        // Bit 0 of n picks the side along ya and bit 1 the side along za, so corners 0 to 3 are
        // (-,-), (+,-), (-,+), (+,+). The far end uses the same order four places later.
        const double sy = (n & 1) ? 1 : -1, sz = (n & 2) ? 1 : -1;
        c[n] = e1 + ya * (sy * w1) + za * (sz * w1);
        c[n + 4] = e2 + ya * (sy * w2) + za * (sz * w2);
    }
    const Na3DVImplicitWarp* warp = f->getWarp();
    // The corners are already in document coordinates, so the warp gets them relative to the
    // middle of the drawn body, which differs from the middle of the two points when the radii
    // differ: x = 4 against 2.5 in the example above.
    const Na3DPoint mid = (e1 + e2) * 0.5;
    auto vertex = [&](const Na3DPoint& p) {
        if (!warp) {
            glVertex3d(p.x, p.y, p.z);
            return;
        }
        float x = static_cast<float>(p.x - mid.x), y = static_cast<float>(p.y - mid.y),
              z = static_cast<float>(p.z - mid.z);
        warp->warpPoint(x, y, z);
        glVertex3f(static_cast<float>(mid.x) + x, static_cast<float>(mid.y) + y,
                   static_cast<float>(mid.z) + z);
    };
    // Walks the corners around each square. Since their numbers follow the sign bits, the plain
    // order 0, 1, 2, 3 would draw two diagonals.
    const int loops[2][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}};
    const int steps = warp ? 4 : 1;
    for (const auto& l : loops) {
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 4; ++k) {
            const Na3DPoint& a = c[l[k]];
            const Na3DPoint& b = c[l[(k + 1) % 4]];
            // A side stops one step before its end, because the next side sends that corner; a
            // warped square gets 16 vertices.
            for (int s = 0; s < steps; ++s) vertex(a + (b - a) * (static_cast<double>(s) / steps));
        }
        glEnd();
    }
    if (!warp) {
        glBegin(GL_LINES);
        for (int k = 0; k < 4; ++k) {
            // Joins corner k of one square to its counterpart k + 4, which has the same signs at
            // the other end.
            vertex(c[k]);
            vertex(c[k + 4]);
        }
        glEnd();
    } else {
        for (int k = 0; k < 4; ++k) {
            glBegin(GL_LINE_STRIP);
            for (int s = 0; s <= 10; ++s) vertex(c[k] + (c[k + 4] - c[k]) * (s / 10.0));
            glEnd();
        }
    }
}

void Na3DVMetaLineDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                             double* minY, double* minZ) {
    auto* f = static_cast<Na3DViewMetaLine*>(m_figure);
    // The middle of the two defining points, not of the extended ends that drawOutline uses.
    const Na3DPoint mid = (f->getStartPoint() + f->getEndPoint()) * 0.5;
    shrunkBox(*f, nullptr, &mid, f->halfValueRadius(), maxX, maxY, maxZ, minX, minY, minZ);
}

void Na3DVMetaLineDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                        double* minX, double* minY, double* minZ,
                                                        const Na3DTMatrix& m) {
    auto* f = static_cast<Na3DViewMetaLine*>(m_figure);
    const Na3DPoint mid = (f->getStartPoint() + f->getEndPoint()) * 0.5;
    shrunkBox(*f, &m, &mid, f->halfValueRadius(), maxX, maxY, maxZ, minX, minY, minZ);
}

// ---- rounded kinds ----------------------------------------------------------------------------

void Na3DVMetaRoundedDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ,
                                                double* minX, double* minY, double* minZ) {
    // The amount comes from the virtual inset of the kind. The call needs the leading :: because
    // that member hides the free function which moves the sides.
    double b[6];
    m_figure->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    ::inset(b, inset());
    fromBox(b, maxX, maxY, maxZ, minX, minY, minZ);
}

void Na3DVMetaRoundedDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                           double* minX, double* minY, double* minZ,
                                                           const Na3DTMatrix& m) {
    // The inset is taken from the box after m has been applied, and its length is not itself
    // transformed.
    double b[6];
    m_figure->getBoundingBoxUnder(b[0], b[1], b[2], b[3], b[4], b[5], m);
    ::inset(b, inset());
    fromBox(b, maxX, maxY, maxZ, minX, minY, minZ);
}

// ---- box and pyramid ------------------------------------------------------------------------

Na3DVMetaBoxDrawObject::Na3DVMetaBoxDrawObject(Na3DViewMetaBox* figure)
    : Na3DVMetaRoundedDrawObject(figure) {}

double Na3DVMetaBoxDrawObject::inset() const {
    auto* f = static_cast<Na3DViewMetaBox*>(m_figure);
    const NaMetaBoxFigure* factor = f->boxFactor();
    // At a halfValueRadius of 0.5 and a roundness of 4 the sides move in by 2. The factor's
    // roundness is preferred, and the figure's own value serves when there is no box factor.
    return (1 - f->halfValueRadius()) * (factor ? factor->getRoundness() : f->getRoundness());
}

void Na3DVMetaBoxDrawObject::drawOutline(NaOpenGLFrame* frame) {
    auto* f = static_cast<Na3DViewMetaBox*>(m_figure);
    const double x = f->getVisibleSizeX() / 2, y = f->getVisibleSizeY() / 2,
                 z = f->getVisibleSizeZ() / 2;
    const Na3DTMatrix place = placementOf(f->getCenter(), *f);
    const Outline out(f->getWarp(), &place, Na3DPoint());
    // Corners are listed going around the face, as Outline::loop joins neighbours. `from` and `to`
    // below may use any order, provided they name the same corner at each index.
    const Na3DPoint low[4] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}};
    const Na3DPoint high[4] = {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}};
    out.loop(low, 4);
    out.loop(high, 4);
    const Na3DPoint from[4] = {low[0], low[1], low[3], low[2]};
    const Na3DPoint to[4] = {high[0], high[1], high[3], high[2]};
    out.edges(from, to, 4);
    const double lengths[3] = {x, y, z};
    drawAxes(frame, place, lengths);
}

Na3DVMetaPyramidDrawObject::Na3DVMetaPyramidDrawObject(Na3DViewMetaPyramid* figure)
    : Na3DVMetaBoxDrawObject(figure) {}

void Na3DVMetaPyramidDrawObject::drawOutline(NaOpenGLFrame* frame) {
    auto* f = static_cast<Na3DViewMetaBox*>(m_figure);
    const double x = f->getVisibleSizeX() / 2, y = f->getVisibleSizeY() / 2,
                 z = f->getVisibleSizeZ() / 2;
    const Na3DTMatrix place = placementOf(f->getCenter(), *f);
    const Outline out(f->getWarp(), &place, Na3DPoint());
    const Na3DPoint base[4] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}};
    out.loop(base, 4);
    const Na3DPoint from[4] = {base[0], base[1], base[3], base[2]};
    // The apex lies over the middle of the base at the full half height: a visible Z size of 6
    // puts the base at -3 and the apex at 3. All four edges end there.
    const Na3DPoint apex(0, 0, z);
    const Na3DPoint to[4] = {apex, apex, apex, apex};
    out.edges(from, to, 4);
    const double lengths[3] = {x, y, z};
    drawAxes(frame, place, lengths);
}

// ---- cone and cylinder ----------------------------------------------------------------------

Na3DVMetaAxialDrawObject::Na3DVMetaAxialDrawObject(Na3DViewMetaAxialFigure* figure, bool apex)
    : Na3DVMetaRoundedDrawObject(figure), m_apex(apex) {}

double Na3DVMetaAxialDrawObject::inset() const {
    auto* f = static_cast<Na3DViewMetaAxialFigure*>(m_figure);
    // The same rule as for the box, with the roundness the factor uses.
    return (1 - f->halfValueRadius()) * f->factorRoundness();
}

void Na3DVMetaAxialDrawObject::drawOutline(NaOpenGLFrame* frame) {
    auto* f = static_cast<Na3DViewMetaAxialFigure*>(m_figure);
    // Only the radius is enlarged, so the end circles stay at the visible height.
    const double r = kCurveEnlargement * f->getVisibleRadius(), h = f->getVisibleHeight();
    const Na3DTMatrix place = placementOf(f->getCenter(), *f);
    const Outline out(f->getWarp(), &place, Na3DPoint());
    // The bottom comes first, so that with an apex the break leaves just the base circle.
    for (const double z0 : {-h / 2, h / 2}) {
        if (m_apex && z0 > 0) break;
        out.circle([&](double c, double s, double& x, double& y, double& z) {
            x = r * c;
            y = r * s;
            z = z0;
        });
    }
    // Four side edges at 0, 90, 180 and 270 degrees; they run to the apex or to the matching point
    // of the top circle.
    const Na3DPoint from[4] = {{r, 0, -h / 2}, {0, r, -h / 2}, {-r, 0, -h / 2}, {0, -r, -h / 2}};
    const Na3DPoint apex(0, 0, h / 2);
    const Na3DPoint top[4] = {{r, 0, h / 2}, {0, r, h / 2}, {-r, 0, h / 2}, {0, -r, h / 2}};
    const Na3DPoint cone[4] = {apex, apex, apex, apex};
    out.edges(from, m_apex ? cone : top, 4);
    const double lengths[3] = {r, r, h / 2};
    drawAxes(frame, place, lengths);
}

// ---- torus ----------------------------------------------------------------------------------

Na3DVMetaTorusDrawObject::Na3DVMetaTorusDrawObject(Na3DViewMetaTorus* figure)
    : Na3DVMetaRoundedDrawObject(figure) {}

double Na3DVMetaTorusDrawObject::inset() const {
    auto* f = static_cast<Na3DViewMetaTorus*>(m_figure);
    // Half the difference of the radii is the tube's radius: outer 10, inner 4 and a
    // halfValueRadius of 0.5 give 0.5 * 3 = 1.5.
    return (1 - f->halfValueRadius()) * (f->getVisibleOuterRadius() - f->getVisibleInnerRadius()) /
           2;
}

void Na3DVMetaTorusDrawObject::drawOutline(NaOpenGLFrame* frame) {
    auto* f = static_cast<Na3DViewMetaTorus*>(m_figure);
    const double o = kCurveEnlargement * f->getVisibleOuterRadius();
    const double i = kCurveEnlargement * f->getVisibleInnerRadius();
    // m is the radius of the tube's centre line and t that of the tube. Visible radii of 10 and 4
    // become o = 10.5 and i = 4.2, hence m = 7.35 and t = 3.15.
    const double m = (o + i) / 2, t = (o - i) / 2;
    const Na3DTMatrix place = placementOf(f->getCenter(), *f);
    const Outline out(f->getWarp(), &place, Na3DPoint());
    // Radius and height of four rings around the Z axis: the outermost, the top, the innermost and
    // the bottom of the tube.
    const double rings[4][2] = {{o, 0}, {m, t}, {i, 0}, {m, -t}};
    for (const auto& ring : rings)
        out.circle([&](double c, double s, double& x, double& y, double& z) {
            x = ring[0] * c;
            y = ring[0] * s;
            z = ring[1];
        });
    // The first of four cross-sections of the tube, centred at +m and -m on the X axis and then on
    // the Y axis. A point keeps the distance t from its centre, so the sections touch the four
    // rings above.
    out.circle([&](double c, double s, double& x, double& y, double& z) {
        x = m + t * s;
        y = 0;
        z = t * c;
    });
    out.circle([&](double c, double s, double& x, double& y, double& z) {
        x = -m + t * s;
        y = 0;
        z = t * c;
    });
    out.circle([&](double c, double s, double& x, double& y, double& z) {
        x = 0;
        y = m + t * c;
        z = t * s;
    });
    out.circle([&](double c, double s, double& x, double& y, double& z) {
        x = 0;
        y = -m + t * c;
        z = t * s;
    });
    // X and Y reach the outer ring, while Z takes the enlarged inner radius as its length.
    const double lengths[3] = {o, o, i};
    drawAxes(frame, place, lengths);
}
