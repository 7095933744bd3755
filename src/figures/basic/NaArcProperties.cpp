/*
 * Carries arc properties between the selected arcs and an edit form. Gathering converts each arc
 * into user coordinates and merges the values, marking fields on which the arcs disagree as mixed.
 * The edit handlers keep start vector, normal and radius consistent while one of them is typed.
 * Applying writes the fields back arc by arc, leaves mixed ones at each arc's own value and adds
 * one undo record per arc to the composite.
 */
#include "figures/basic/NaArcProperties.h"

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DVArcCPropCommand.h"
#include "figures/basic/Na3DViewArc.h"
#include "foundation/NaDirection.h"

namespace {
constexpr double kToDegrees = 57.2957795130823;
constexpr double kToRadians = 0.0174532925199433;

Na3DViewArc* arcOf(Na3DViewFigureBase* f) {
    // The cast is unchecked, so the lists passed to these functions must hold arcs only.
    return static_cast<Na3DViewArc*>(f);
}

Na3DPoint vec(const NaPropertyNumber* v) {
    return Na3DPoint(v[0].value, v[1].value, v[2].value);
}
void setVec(NaPropertyNumber* v, const Na3DPoint& p) {
    v[0].value = p.x;
    v[1].value = p.y;
    v[2].value = p.z;
}
bool anyMixed(const NaPropertyNumber* v) {
    return v[0].mixed || v[1].mixed || v[2].mixed;
}
// The axis being edited is left out; only the other two can make the vector unknown.
bool othersMixed(const NaPropertyNumber* v, int axis) {
    for (int a = 0; a < 3; ++a)
        if (a != axis && v[a].mixed) return true;
    return false;
}

// A unit direction at right angles to the normal: normal x X, or Y when that vanishes.
Na3DPoint perpendicularTo(const Na3DPoint& normal) {
    // The second cross product brings the result into the plane of the arc. Normal (0,0,1) gives m
    // = (0,1,0) and the result (1,0,0); normal (1,0,0) makes the first product vanish, and Y leads
    // to (0,0,-1).
    Na3DPoint m = crossProduct(normal, Na3DPoint(1, 0, 0));
    if (m == Na3DPoint()) m = Na3DPoint(0, 1, 0);
    m.normalize();
    Na3DPoint s = crossProduct(m, normal);
    s.normalize();
    return s;
}
}  // namespace

NaArcProperties naGatherArcProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* document) {
    NaArcProperties p;
    if (figures.empty()) return p;
    p.material = naGatherMaterial(figures);
    p.centreLocked = naAnyBoundToBone(figures);
    Na3DPoint first[3];
    for (size_t i = 0; i < figures.size(); ++i) {
        Na3DArc& a = arcOf(figures[i])->arc();
        Na3DPoint c = a.getCenter(), s = a.getStartVector(), n = a.getNormal();
        // The centre is converted as a position, the other two as vectors, which must not take in
        // the shift of the user origin.
        document->PointWorldToUCS(c);
        document->VectorWorldToUCS(s);
        document->VectorWorldToUCS(n);
        const Na3DPoint v[3] = {c, s, n};
        NaPropertyNumber* fields[3] = {p.centre, p.start, p.normal};
        for (int k = 0; k < 3; ++k) {
            fields[k][0].take(v[k].x);
            fields[k][1].take(v[k].y);
            fields[k][2].take(v[k].z);
            // The first arc's converted values are kept for settle, which can run only after every
            // arc has been taken.
            if (i == 0) first[k] = v[k];
        }
        p.angle.take(a.getAngle());
        p.radius.take(a.getRadius());
        p.renderRadius.take(arcOf(figures[i])->getRenderRadius());
    }
    // The centre and the start vector are lengths; the normal is a direction.
    const double size = naFiguresSize(figures);
    NaPropertyNumber* fields[3] = {p.centre, p.start, p.normal};
    for (int k = 0; k < 3; ++k) {
        if (k < 2) {
            fields[k][0].settle(first[k].x, size);
            fields[k][1].settle(first[k].y, size);
            fields[k][2].settle(first[k].z, size);
        } else {
            fields[k][0].settle(first[k].x);
            fields[k][1].settle(first[k].y);
            fields[k][2].settle(first[k].z);
        }
    }
    Na3DViewArc* f0 = arcOf(figures[0]);
    p.angle.settle(f0->arc().getAngle());
    // Converted after settling, so the arcs are compared in radians and only the shown value is in
    // degrees.
    p.angle.value *= kToDegrees;
    p.radius.settle(f0->arc().getRadius(), size);
    p.renderRadius.settle(f0->getRenderRadius(), size);
    return p;
}

bool naArcStartEdited(NaArcProperties& p, int axis) {
    // With another component still mixed, the length cannot be known. Otherwise a start of (3,4,0)
    // sets the radius to 5.
    if (othersMixed(p.start, axis)) return false;
    p.radius.mixed = false;
    p.radius.value = vec(p.start).length();
    return true;
}

bool naArcNormalEdited(NaArcProperties& p, int axis) {
    if (anyMixed(p.start) || othersMixed(p.normal, axis)) return false;
    Na3DPoint n = vec(p.normal);
    // A zero normal defines no plane and is replaced by Z, in the form too.
    if (n == Na3DPoint()) {
        n.z = 1;
        setVec(p.normal, n);
    }
    p.radius.mixed = false;
    const Na3DPoint s = vec(p.start);
    p.radius.value = s.length();
    // The start direction turned into the plane of the new normal, judged against the lengths
    // it is made of: an arc of any radius keeps its start.
    const Na3DPoint u = naDirection(crossProduct(n, s), n.length() * s.length());
    // Crossing back with the normal gives the start's projection onto the plane, stretched to the
    // old length: normal (0,0,1) and start (3,0,4) give radius 5 and start (5,0,0). A start along
    // the normal has no projection and is left as typed.
    if (!(u == Na3DPoint())) setVec(p.start, naWithLength(crossProduct(u, n), p.radius.value, 0.0));
    return true;
}

bool naArcRadiusEdited(NaArcProperties& p) {
    if (anyMixed(p.start)) return false;
    // The lower bound keeps the start vector from shrinking to zero and losing its direction.
    p.radius.value = std::max(p.radius.value, 1e-8);
    Na3DPoint s = vec(p.start);
    if (s == Na3DPoint()) s = perpendicularTo(vec(p.normal));
    setVec(p.start, naWithLength(s, p.radius.value, 0.0));
    return true;
}

void naApplyArcProperties(NaArcProperties& p, const std::vector<Na3DViewFigureBase*>& figures,
                          CTalvixDoc* document, NaCommandComposite* composite) {
    if (p.renderRadius.applies() && p.renderRadius.value < 0) p.renderRadius.value = 0;
    NaDocumentUpdate update(document);
    for (Na3DViewFigureBase* base : figures) {
        Na3DViewArc* f = arcOf(base);
        Na3DArc& a = f->arc();
        // Created before the first change, so that it can capture the arc as it was.
        auto* record = new Na3DVArcCPropCommand(f);
        if (!p.material.mixed) f->setMaterial(p.material.material);
        // The fields are in user coordinates, so the arc's centre is taken there, changed where a
        // field applies and brought back. With all three mixed, the round trip is skipped.
        if (!(p.centre[0].mixed && p.centre[1].mixed && p.centre[2].mixed)) {
            Na3DPoint c = a.getCenter();
            document->PointWorldToUCS(c);
            if (p.centre[0].applies()) c.x = p.centre[0].value;
            if (p.centre[1].applies()) c.y = p.centre[1].value;
            if (p.centre[2].applies()) c.z = p.centre[2].value;
            document->PointUCSToWorld(c);
            a.setCenter(c);
        }
        Na3DPoint n = a.getNormal();
        document->VectorWorldToUCS(n);
        if (p.normal[0].applies()) n.x = p.normal[0].value;
        if (p.normal[1].applies()) n.y = p.normal[1].value;
        if (p.normal[2].applies()) n.z = p.normal[2].value;
        n.normalize();
        // An arc may combine typed components with its own and end up with no normal; it then
        // takes the user Z axis.
        if (n == Na3DPoint()) n.z = 1;
        document->VectorUCSToWorld(n);
        n.normalize();
        a.setNormal(n);

        Na3DPoint s = a.getStartVector();
        document->VectorWorldToUCS(s);
        // Measured before the typed components go in: with a mixed radius each arc keeps its own
        // length.
        const double length = s.length();
        if (p.start[0].applies()) s.x = p.start[0].value;
        if (p.start[1].applies()) s.y = p.start[1].value;
        if (p.start[2].applies()) s.z = p.start[2].value;
        document->VectorUCSToWorld(s);
        const Na3DPoint across = naDirection(crossProduct(n, s), s.length());
        // A start direction along the normal spans no plane: the arc takes a direction at
        // right angles to the normal instead, so its frame never collapses.
        Na3DPoint unit = across == Na3DPoint() ? perpendicularTo(n) : crossProduct(across, n);
        // The typed start gives only the direction; the length comes from the radius field or the
        // arc's former length.
        unit.setLength(p.radius.applies() ? p.radius.value : length);
        a.setStartVector(unit);
        if (p.angle.applies()) a.setAngle(p.angle.value * kToRadians);
        if (p.renderRadius.applies()) f->setRenderRadius(static_cast<float>(p.renderRadius.value));
        composite->add(record);
    }
}
