/*
 * Keeps a light's position, direction and target in step and draws its symbol. The NaLightFigure
 * holds position and direction; m_target caches their sum, so code that changes either one through
 * this class refreshes or copies the target as well. Editing works on control points numbered 0
 * for the position and 1 for the target. Drawing reads the light values afresh, builds outlines in
 * a plane across the x axis and turns them to the direction with one rotation matrix.
 */
#include "figures/basic/Na3DViewLight.h"
#include "figures/NaOwnDrawObject.h"

#include <GL/gl.h>

#include <cmath>

#include "document/NaChangeFigureCommand.h"
#include "figures/basic/Na3DVLightCPropCommand.h"
#include "figures/basic/Na3DViewLightDrawObject.h"
#include "foundation/NaAngleTables.h"
#include "foundation/NaConstants.h"
#include "foundation/NaRotationAngles.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaOpenGLFrame.h"

// The light stands at the origin, so its target equals its direction and needs no sum.
Na3DViewLight::Na3DViewLight() {
    m_geometry = new NaLightFigure(Na3DPoint(0, 0, 0), 0x00FFFFFF, 1.0, NaLightFigure::kParallel);
    m_target = light().m_direction;
}

Na3DViewLight::Na3DViewLight(const Na3DPoint& position, uint32_t colour, double strength,
                             int kind) {
    m_geometry = new NaLightFigure(position, colour, strength, kind);
    updateTarget();
}

// Delegating to the default constructor creates the NaLightFigure first; assignLight writes
// through light() and needs it to exist.
Na3DViewLight::Na3DViewLight(Na3DViewLight* other) : Na3DViewLight() {
    assignLight(other);
}

void Na3DViewLight::assignLight(Na3DViewLight* other) {
    light() = other->light();
    m_target = other->m_target;
}

// The geometry may be null here, and updateTarget reads through it, hence the test.
void Na3DViewLight::setGeometry(Na3DFigure* geometry) {
    Na3DViewFigureBase::setGeometry(geometry);
    if (m_geometry) updateTarget();
}

void Na3DViewLight::transform(const Na3DTMatrix& m) {
    light().transform(m);
    updateTarget();
}

void Na3DViewLight::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    out.push_back(light().m_position);
    if (light().m_kind != NaLightFigure::kPoint)
        out.push_back(light().m_position + light().m_direction);
}

Na3DFigure* Na3DViewLight::cloneGeometry() {
    return m_geometry ? new NaLightFigure(light()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewLight::getDrawObject() {
    return naOwnDrawObject<Na3DViewLightDrawObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewLight::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DViewLightDrawObject>(this, mode, true);
}

// The command is built while the light still has its old position. After that just the position
// goes through the matrix and the direction is kept, unlike transform, which hands the matrix to
// the light as a whole. With a quarter turn about z, a light at (1, 0, 0) pointing along (0, 0,
// -1) moves to (0, 1, 0) and its target to (0, 1, -1).
NaCommandBase* Na3DViewLight::makeTransformCommand(const Na3DTMatrix& m) {
    auto* command = new NaChangeFigureCommand(this);
    m.transformPoint(light().m_position, light().m_position);
    updateTarget();
    return command;
}

void Na3DViewLight::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                      const std::vector<int>& indices, bool) {
    NaLightFigure& l = light();
    for (size_t i = 0; i < offsets.size() && i < indices.size(); ++i) {
        // With position (0, 0, 0), direction (1, 0, 0) and offset (0, 1, 0), the target stays at
        // (1, 0, 0) and the direction becomes (1, -1, 0).
        if (indices[i] == 0) {
            // The target stays where it is: the light turns towards it.
            const Na3DPoint t = l.m_position + l.m_direction;
            l.m_position += offsets[i];
            l.m_direction = t - l.m_position;
        } else {
            const Na3DPoint d = m_target + offsets[i] - l.m_position;
            // A target dropped exactly on the position would leave no direction, so a short
            // diagonal one takes its place.
            l.m_direction = d == Na3DPoint() ? Na3DPoint(0.1, 0.1, 0.1) : d;
        }
        // Refreshed inside the loop because a later entry for the target starts from m_target.
        // Moving 0 and then 1 by the same offset thus gives back the old direction.
        updateTarget();
    }
}

std::vector<Na3DPoint*> Na3DViewLight::controlPoints() {
    // A point light has no direction to show.
    if (light().m_kind == NaLightFigure::kPoint) return {&light().m_position};
    // This order fixes the indices that moveControlPoints expects.
    return {&light().m_position, &m_target};
}

Na3DViewFigureBase* Na3DViewLight::clone() {
    auto* c = new Na3DViewLight;
    c->assignLight(this);
    copyBaseTo(c);
    return c;
}

void Na3DViewLight::assign(Na3DViewFigureBase* other) {
    if (auto* l = dynamic_cast<Na3DViewLight*>(other)) assignLight(l);
}

// ---- drawing ----

namespace {
void vertex(const Na3DPoint& p) {
    glVertex3d(p.x, p.y, p.z);
}
}  // namespace

void Na3DViewLightDrawObject::drawElement(int*, int, bool, bool selected, bool secondPass,
                                          NaOpenGLFrame* frame) {
    if (secondPass) return;
    NaLightFigure& l = m_figure->light();
    const Na3DPoint P = l.m_position, D = l.m_direction, T = P + D;
    // The symbol's size follows the view: a half size of 400 gives s = 10, so the cross is 20 long
    // at that zoom.
    const double s = frame->getViewHalfSize() * 0.025;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(selected ? frame->m_selectionColor : l.m_colour);
    glBegin(GL_LINES);
    vertex(P - Na3DPoint(s, 0, 0));
    vertex(P + Na3DPoint(s, 0, 0));
    vertex(P - Na3DPoint(0, s, 0));
    vertex(P + Na3DPoint(0, s, 0));
    vertex(P - Na3DPoint(0, 0, s));
    vertex(P + Na3DPoint(0, 0, s));
    glEnd();
    if (l.m_kind == NaLightFigure::kPoint) {
        glEnable(GL_LIGHTING);
        return;
    }
    glBegin(GL_LINES);
    vertex(P);
    vertex(T);
    glEnd();
    // A zero direction cannot be normalized, so these fixed angles stand in for it.
    double ay = -1.570796326794895, az = 0;
    if (!(D == Na3DPoint())) getRotateAnglesXToDirection(ay, az, D.normalized());
    Na3DTMatrix R;
    setRotateXYZMatrix(R, 0, ay, az);
    // Turns a point of the plane x = 0 by R, which places it across the light's direction,
    // relative to the symbol's centre.
    auto across = [&R](double a, double b) {
        Na3DHVector in, out;
        in.set(0, a, b, 1);
        R.transformVector(out, in);
        return Na3DPoint(out.x, out.y, out.z);
    };
    auto loop = [](const Na3DPoint& base, const std::vector<Na3DPoint>& rim) {
        glBegin(GL_LINE_LOOP);
        for (const Na3DPoint& r : rim) vertex(base + r);
        glEnd();
    };
    // h is half the side. The area light passes m_size / 2 and the beam m_size, so a size of 10
    // draws an area square 10 wide and a beam square 20 wide.
    auto square = [&](double h) {
        return std::vector<Na3DPoint>{across(-h, -h), across(h, -h), across(h, h), across(-h, h)};
    };
    auto circle = [&](double r) {
        std::vector<Na3DPoint> rim;
        for (int k = 0; k < 360; k += 30) rim.push_back(across(r * cosDeg(k), r * sinDeg(k)));
        return rim;
    };
    switch (l.m_kind) {
        case NaLightFigure::kArea:
            loop(P, square(l.m_size / 2));
            break;
        case NaLightFigure::kBeam: {
            const std::vector<Na3DPoint> rim = l.m_square ? square(l.m_size) : circle(l.m_size);
            loop(P, rim);
            loop(T, rim);
            // A circle has 12 points, 30 degrees apart, so a step of 3 picks those at 0, 90, 180
            // and 270 degrees. Square and round beams both get four edges.
            const size_t step = l.m_square ? 1 : 3;
            glBegin(GL_LINES);
            for (size_t k = 0; k < rim.size(); k += step) {
                vertex(P + rim[k]);
                vertex(T + rim[k]);
            }
            glEnd();
            break;
        }
        case NaLightFigure::kSpot: {
            // The angle is measured from the axis, in radians. A direction of length 10 and an
            // angle of 60 degrees put the base centre 5 from the light with a radius of about
            // 8.66, so the edges of a round cone are as long as the direction.
            const Na3DPoint C = P + D * std::cos(l.m_spotAngle);
            const double r = std::sin(l.m_spotAngle) * D.length();
            const std::vector<Na3DPoint> rim = l.m_square ? square(r) : circle(r);
            loop(C, rim);
            const size_t step = l.m_square ? 1 : 3;
            glBegin(GL_LINES);
            for (size_t k = 0; k < rim.size(); k += step) {
                vertex(P);
                vertex(C + rim[k]);
            }
            glEnd();
            break;
        }
        default:
            break;
    }
    // The factors are the cosine and sine of 30 degrees: four barbs of length s lean back from the
    // tip in two planes at right angles.
    const Na3DPoint barbs[4] = {{-0.866 * s, 0.5 * s, 0},
                                {-0.866 * s, -0.5 * s, 0},
                                {-0.866 * s, 0, 0.5 * s},
                                {-0.866 * s, 0, -0.5 * s}};
    glBegin(GL_LINES);
    for (const Na3DPoint& b : barbs) {
        Na3DHVector in, out;
        in.set(b.x, b.y, b.z, 1);
        R.transformVector(out, in);
        vertex(T);
        vertex(T + Na3DPoint(out.x, out.y, out.z));
    }
    glEnd();
    glEnable(GL_LIGHTING);
}
