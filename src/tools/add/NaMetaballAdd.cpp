/*
 * Picks the start values, title, input check and new figure of one metaball by a switch on its
 * figure type. The fields start in naMetaAddDefaults, and naCheckMetaAdd may lower the rounding in
 * place, so naMakeMetaFigure has to get the very object the check has changed. There the visible
 * sizes become factor sizes, and the user coordinates become world coordinates. The listed types
 * that are no metaball are handled like the plain ball.
 */
#include "tools/add/NaMetaballAdd.h"

#include <algorithm>

#include "document/CTalvixDoc.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/metaball/Na3DViewMetaBox.h"
#include "figures/metaball/Na3DViewMetaCone.h"
#include "figures/metaball/Na3DViewMetaLine.h"
#include "figures/metaball/Na3DViewMetaTorus.h"
#include "figures/metaball/Na3DViewSMetaBall.h"
#include "foundation/Na3DSegment.h"
#include "implicit/NaMetaBallFigure.h"
#include "implicit/NaMetaBoxFigure.h"
#include "implicit/NaMetaConeFigure.h"
#include "implicit/NaMetaCylinderFigure.h"
#include "implicit/NaMetaLineFigure.h"
#include "implicit/NaMetaTorusFigure.h"
#include "implicit/NaPotentialFunc.h"
#include "implicit/NaSMetaBallFigure.h"
#include "tools/add/NaAddPlacement.h"

namespace {

// Visible lengths are divided by this to get factor lengths: a ball shown with radius 10 gets a
// factor of radius 10 / kH.
constexpr double kH = NaGWyvillPotFunc::kHalfValueRadius;

}  // namespace

// Sets only what differs from the initial values in NaMetaAddFields, so a change of those initial
// values also changes the kinds that just break here.
NaMetaAddFields naMetaAddDefaults(int kind) {
    NaMetaAddFields f;
    f.kind = kind;
    switch (static_cast<NaFigureType>(kind)) {
        case kFigConeMetaBall:
        case kFigCylinderMetaBall:
            // With height 10 the initial rounding of 5 is exactly the limit min(20, 10 / 2) in
            // naCheckMetaAdd, so the start values pass unchanged.
            f.radius = 20;
            f.height = 10;
            break;
        case kFigTorusMetaBall:
            // Both radii start at 10 in the struct, which naCheckMetaAdd would refuse for a torus,
            // so this pair has to be set here.
            f.radius = 10;  // outer
            f.radius2 = 3;  // inner
            break;
        case kFigEllipsoidMetaBall:
            f.size[0] = f.size[1] = f.size[2] = 10;
            break;
        case kFigMetaBall:
        case kFigLineMetaBall:
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall:
        NA_FIG_CASES_NOT_METABALL:
            break;
    }
    return f;
}

std::wstring naMetaAddTitle(int kind) {
    switch (static_cast<NaFigureType>(kind)) {
        case kFigEllipsoidMetaBall:
            return L"楕球メタボールの追加";
        case kFigLineMetaBall:
            return L"線分メタボールの追加";
        case kFigBoxMetaBall:
            return L"直方体メタボールの追加";
        case kFigPyramidMetaBall:
            return L"四角錐メタボールの追加";
        case kFigConeMetaBall:
            return L"円錐メタボールの追加";
        case kFigCylinderMetaBall:
            return L"円柱メタボールの追加";
        case kFigTorusMetaBall:
            return L"トーラスメタボールの追加";
        case kFigMetaBall:
        NA_FIG_CASES_NOT_METABALL:
            return L"メタボールの追加";
    }
    return L"メタボールの追加";
}

// Returns the message to show, or an empty string when the fields are accepted. Only the torus can
// be refused; the other corrections change f without a message.
std::wstring naCheckMetaAdd(NaMetaAddFields& f) {
    switch (static_cast<NaFigureType>(f.kind)) {
        case kFigTorusMetaBall:
            if (f.radius2 >= f.radius) return L"外径は、内径より大きな値を入力してください。";
            break;
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall:
            // Keeps size - 2 * rounding from going below zero for the smallest side: sizes 20, 8,
            // 20 with rounding 5 give min(5, 4) = 4, which leaves that side no flat part.
            f.rounding = std::min(f.rounding, 0.5f * std::min({f.size[0], f.size[1], f.size[2]}));
            break;
        case kFigConeMetaBall:
        case kFigCylinderMetaBall:
            // The rounding is taken once from the radius but twice from the height, hence the
            // half: radius 20 and height 6 allow 3.
            f.rounding = std::min(f.rounding, std::min(f.radius, f.height / 2));
            break;
        case kFigMetaBall:
        case kFigEllipsoidMetaBall:
        case kFigLineMetaBall:
        NA_FIG_CASES_NOT_METABALL:
            break;
    }
    return {};
}

// The figure comes from a plain new and no pointer to it is kept here, so the caller has to take
// charge of it.
Na3DViewMetaFigure* naMakeMetaFigure(const NaMetaAddFields& f, uint32_t colour,
                                     const CTalvixDoc& document) {
    // Red is the lowest byte, so 0x000000FF is pure red; the top byte is ignored.
    const unsigned char r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    const double softness = 0.4 + 0.6 * f.softness, w = f.weight;
    Na3DPoint centre(f.centre[0], f.centre[1], f.centre[2]);
    document.PointUCSToWorld(centre);
    // The document turns angles in radians, while the factors take degrees, so the tilt is
    // converted before the call and back after it.
    double ax = f.angles[0] * kNaDegToRad, ay = f.angles[1] * kNaDegToRad,
           az = f.angles[2] * kNaDegToRad;
    document.AnglesUCSToWorld(ax, ay, az);
    ax *= kNaRadToDeg, ay *= kNaRadToDeg, az *= kNaRadToDeg;
    const double rounding = f.rounding;
    Na3DViewMetaFigure* figure = nullptr;
    Na3DFigure* factor = nullptr;
    switch (static_cast<NaFigureType>(f.kind)) {
        case kFigEllipsoidMetaBall:
            figure = new Na3DViewSMetaBall;
            // Here the sizes are radii, not full extents, so they are divided without halving. A
            // shown roundness of 0 gives the exponent 2.
            factor =
                new NaSMetaBallFigure(w, f.size[0] / kH, f.size[1] / kH, f.size[2] / kH,
                                      f.roundness[0] + 2, f.roundness[1] + 2, f.roundness[2] + 2,
                                      ax, ay, az, softness, centre, r, g, b, figure);
            break;
        case kFigLineMetaBall: {
            // The tilt is not used for a line: its direction comes from the two ends, and both
            // must be in world coordinates.
            Na3DPoint end(f.end[0], f.end[1], f.end[2]);
            document.PointUCSToWorld(end);
            const double a = f.radius, e = f.radius2;
            // The thinner end keeps shown / h, the thicker one adds the difference of the shown
            // radii.
            const double startRadius = e < a ? e / kH + (a - e) : a / kH;
            // With start 10 and end 3 the end becomes 3 / kH and the start 3 / kH + 7; equal radii
            // give a / kH at both ends.
            const double endRadius = e < a ? e / kH : a / kH + (e - a);
            figure = new Na3DViewMetaLine;
            factor = new NaMetaLineFigure(w, startRadius, endRadius, softness,
                                          Na3DSegment(centre, end), r, g, b, figure);
            break;
        }
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall: {
            // Only the rounded margin is scaled. Size 20 with rounding 5 becomes 10 + 10 / kH, and
            // taking off twice the factor rounding 5 / kH leaves the flat part of 10 as shown.
            auto size = [&](int k) { return f.size[k] - 2 * rounding + 2 * rounding / kH; };
            if (f.kind == kFigBoxMetaBall) {
                figure = new Na3DViewMetaBox;
                factor = new NaMetaBoxFigure(w, size(0), size(1), size(2), rounding / kH, ax, ay,
                                             az, softness, centre, r, g, b, figure);
            } else {
                figure = new Na3DViewMetaPyramid;
                factor = new NaMetaPyramidFigure(w, size(0), size(1), size(2), rounding / kH, ax,
                                                 ay, az, softness, centre, r, g, b, figure);
            }
            break;
        }
        case kFigConeMetaBall:
        case kFigCylinderMetaBall: {
            // The same margin rule as for the box, with the rounding counted once on the radius
            // and twice on the height.
            const double radius = f.radius - rounding + rounding / kH;
            const double height = f.height - 2 * rounding + 2 * rounding / kH;
            if (f.kind == kFigConeMetaBall) {
                figure = new Na3DViewMetaCone;
                factor = new NaMetaConeFigure(w, radius, height, rounding / kH, ax, ay, az,
                                              softness, centre, r, g, b, figure);
            } else {
                figure = new Na3DViewMetaCylinder;
                factor =
                    new NaMetaCylinderFigure(w, radius, height, rounding / kH, ax, ay, az, softness,
                                             centre, f.top != 0, f.bottom != 0, r, g, b, figure);
            }
            break;
        }
        case kFigTorusMetaBall: {
            // The centre line of the tube must stay in place, so only the tube radius is scaled.
            // Outer 10 and inner 3 give ring 6.5 and tube 3.5, passed on as 6.5 + 3.5 / kH and 6.5
            // - 3.5 / kH.
            const double ring = (f.radius + f.radius2) / 2.0, tube = (f.radius - f.radius2) / 2.0;
            figure = new Na3DViewMetaTorus;
            factor = new NaMetaTorusFigure(w, ring + tube / kH, ring - tube / kH, ax, ay, az,
                                           softness, centre, r, g, b, figure);
            break;
        }
        case kFigMetaBall:
        NA_FIG_CASES_NOT_METABALL:
            figure = new Na3DViewMetaBall;
            factor = new NaMetaBallFigure(w, f.radius / kH, softness, centre, r, g, b, figure);
            break;
    }
    // The factor was given the figure in its constructor, so the figure has to exist first and is
    // joined to its factor only here.
    figure->setGeometry(factor);
    return figure;
}
