/*
 * Converts the add-light dialog's fields into a light figure. f.second holds either an end point
 * or a direction depending on f.item: naAddLightSwitchKind rewrites it when the kind changes, and
 * naAddLightDirection reads it as a direction for both the check and the maker. naMakeAddedLight
 * does not validate, so naCheckAddLight belongs before it.
 */
#include "tools/add/NaLightAdd.h"

#include <cmath>

#include "document/CTalvixDoc.h"
#include "figures/basic/NaLightFigure.h"
#include "foundation/NaConstants.h"
#include "tools/add/NaAddPlacement.h"

std::vector<std::wstring> naAddLightItems() {
    return {L"点光源", L"スポットライト", L"平行光源", L"ビーム光源", L"線光源", L"面光源"};
}

int naAddLightKind(int item) {
    // The order must match naAddLightItems and kNaLineLightItem. An index outside 0 to 5 falls
    // back to the point light.
    static const int kinds[6] = {NaLightFigure::kPoint,    NaLightFigure::kSpot,
                                 NaLightFigure::kParallel, NaLightFigure::kBeam,
                                 NaLightFigure::kLine,     NaLightFigure::kArea};
    return item >= 0 && item < 6 ? kinds[item] : NaLightFigure::kPoint;
}

void naAddLightSwitchKind(NaLightAddFields& f, int previousItem) {
    const bool wasLine = previousItem == kNaLineLightItem, isLine = f.item == kNaLineLightItem;
    // f.item must already hold the new choice. Between two kinds other than the line light the
    // triple keeps its meaning.
    if (wasLine == isLine) return;
    const float sign = isLine ? 1.0f : -1.0f;
    // At position (1, 2, 3) the direction (0, 0, -1) becomes the end point (1, 2, 2), and
    // switching back subtracts the position again.
    for (int k = 0; k < 3; ++k) f.second[k] += sign * f.position[k];
}

Na3DPoint naAddLightDirection(const NaLightAddFields& f) {
    Na3DPoint d(f.second[0], f.second[1], f.second[2]);
    if (f.item == kNaLineLightItem) d -= Na3DPoint(f.position[0], f.position[1], f.position[2]);
    return d;
}

std::wstring naCheckAddLight(const NaLightAddFields& f) {
    if (naAddLightKind(f.item) == NaLightFigure::kPoint) return {};
    // A direction of length 0, or for a line light two ends at one place.
    const Na3DPoint d = naAddLightDirection(f);
    // A line light is tested at its real ends, the other kinds from the origin, since their
    // position has no bearing on the direction.
    const Na3DPoint from = f.item == kNaLineLightItem
                               ? Na3DPoint(f.position[0], f.position[1], f.position[2])
                               : Na3DPoint();
    if (naSamePlace(from + d, from)) return L"方向は、長さが０より大きなベクトルで入力して下さい。";
    return {};
}

NaLightFigure* naMakeAddedLight(const NaLightAddFields& f, uint32_t colour,
                                const CTalvixDoc& document) {
    auto* light = new NaLightFigure;
    light->m_kind = naAddLightKind(f.item);
    light->m_colour = colour;
    light->setStrength(f.intensity);
    light->setSpotAngle(f.spreadDegrees * kNaDegToRad);
    Na3DPoint position(f.position[0], f.position[1], f.position[2]);
    Na3DPoint direction = naAddLightDirection(f);
    document.PointUCSToWorld(position);
    // Converted as a vector, so that the origin of the user coordinate system does not shift the
    // direction.
    document.VectorUCSToWorld(direction);
    light->m_position = position;
    light->m_direction = direction;
    light->m_attenuate = f.attenuate != 0;
    light->m_constantAttenuation = f.constant;
    light->m_linearAttenuation = f.linear;
    light->m_quadraticAttenuation = f.quadratic;
    light->m_offCentreAttenuation = f.offCentre != 0;
    light->m_offCentreStart = f.offCentreStart;
    light->m_size = f.size;
    light->m_precision = f.precision;
    light->m_square = f.square == 1;
    light->m_castsShadows = f.castsShadows != 0;
    return light;
}
