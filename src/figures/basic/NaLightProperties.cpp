/*
 * Moves a light's settings between the figure and the plain fields a dialog edits.
 * naLightPropertiesOf fills the fields, naLightKindChanged keeps them consistent while the kind is
 * switched, and naApplyLightProperties writes them back and returns an undo record. A line light
 * shows its second end where the others show a direction, so naLightTakeSecondEnd has to run once
 * before the fields are applied; a second run would subtract the position again.
 */
#include "figures/basic/NaLightProperties.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DVLightCPropCommand.h"
#include "figures/basic/Na3DViewLight.h"

namespace {
// Indexed by the kind number, whose order differs from the list shown to the user: spot is 1 here
// but third in naLightKindList. A list position therefore has to go through the name to become a
// kind.
const wchar_t* const kKindNames[6] = {L"平行光源",   L"スポットライト", L"点光源",
                                      L"ビーム光源", L"線光源",         L"面光源"};

void setVec(NaPropertyNumber* v, const Na3DPoint& p) {
    v[0].value = p.x;
    v[1].value = p.y;
    v[2].value = p.z;
}
Na3DPoint vec(const NaPropertyNumber* v) {
    return Na3DPoint(v[0].value, v[1].value, v[2].value);
}
}  // namespace

std::wstring naLightKindName(int kind) {
    return kind >= 0 && kind < 6 ? kKindNames[kind] : L"";
}

int naLightKindOf(const std::wstring& name) {
    for (int k = 0; k < 6; ++k)
        if (name == kKindNames[k]) return k;
    return -1;
}

std::vector<std::wstring> naLightKindList() {
    return {L"平行光源", L"点光源", L"スポットライト", L"ビーム光源", L"線光源", L"面光源"};
}

NaLightProperties naLightPropertiesOf(Na3DViewLight* light) {
    const NaLightFigure& l = light->light();
    NaLightProperties p;
    p.kindName = naLightKindName(l.m_kind);
    p.colour = l.m_colour;
    p.strength.value = l.m_strength;
    setVec(p.position, l.m_position);
    // For a line light at (1,2,3) with direction (0,0,-5), the fields show the second end
    // (1,2,-2).
    setVec(p.direction,
           l.m_kind == NaLightFigure::kLine ? l.m_direction + l.m_position : l.m_direction);
    p.attenuate = l.m_attenuate;
    p.castsShadows = l.m_castsShadows;
    // The figure keeps radians and the field shows degrees: 0.5 becomes about 28.65.
    // naApplyLightProperties converts back.
    p.spreadDegrees.value = l.m_spotAngle * 57.29577951308230155;
    p.size.value = l.m_size;
    p.precision.value = std::trunc(l.m_precision);
    p.square = l.m_square;
    p.offCentreAttenuation = l.m_offCentreAttenuation;
    p.constantAttenuation.value = l.m_constantAttenuation;
    p.linearAttenuation.value = l.m_linearAttenuation;
    p.quadraticAttenuation.value = l.m_quadraticAttenuation;
    p.offCentreStart = l.m_offCentreStart;
    p.locked = light->getGroup() && light->getGroup()->isBone();
    return p;
}

// Only a change into or out of the line kind converts the fields; an unknown name counts as not a
// line. The position fields must still hold the values the end point is measured from.
void naLightKindChanged(NaLightProperties& p, const std::wstring& previous) {
    const bool wasLine = naLightKindOf(previous) == NaLightFigure::kLine;
    const bool isLine = naLightKindOf(p.kindName) == NaLightFigure::kLine;
    if (wasLine && !isLine) setVec(p.direction, vec(p.direction) - vec(p.position));
    if (isLine && !wasLine) setVec(p.direction, vec(p.direction) + vec(p.position));
}

void naLightTakeSecondEnd(NaLightProperties& p) {
    if (naLightKindOf(p.kindName) == NaLightFigure::kLine)
        setVec(p.direction, vec(p.direction) - vec(p.position));
}

Na3DVLightCPropCommand* naApplyLightProperties(const NaLightProperties& p, Na3DViewLight* light) {
    // The record has to be made before the first write, since it stands for the old state.
    auto* record = new Na3DVLightCPropCommand(light);
    NaLightFigure& l = light->light();
    l.setStrength(p.strength.value);
    l.m_position = vec(p.position);
    l.m_direction = vec(p.direction);
    const int kind = naLightKindOf(p.kindName);
    // A name that matches no kind leaves the light's kind as it was.
    if (kind >= 0) l.m_kind = kind;
    l.m_colour = p.colour;
    l.setSpotAngle(p.spreadDegrees.value * 0.0174532925199433);
    l.m_attenuate = p.attenuate;
    l.m_constantAttenuation = p.constantAttenuation.value;
    l.m_linearAttenuation = p.linearAttenuation.value;
    l.m_quadraticAttenuation = p.quadraticAttenuation.value;
    l.m_offCentreAttenuation = p.offCentreAttenuation;
    l.m_size = p.size.value;
    // Drops the fraction, then raises negatives to 0: 3.7 gives 3 and -2.5 gives 0.
    l.m_precision = std::max(0.0, std::trunc(p.precision.value));
    l.m_offCentreStart = p.offCentreStart;
    l.m_square = p.square;
    l.m_castsShadows = p.castsShadows;
    light->updateTarget();
    return record;
}

std::wstring naCheckBeamSize(double size, bool square) {
    // Written as a test for acceptance, so NaN is refused along with zero and negative sizes.
    if (size > 0) return {};
    return square ? L"長さは、０より大きな値を指定して下さい。"
                  : L"半径は、０より大きな値を指定して下さい。";
}

std::wstring naMultipleLightsText(const std::vector<Na3DViewFigureBase*>& lights) {
    int count[6] = {};
    for (Na3DViewFigureBase* f : lights) {
        const int k = static_cast<Na3DViewLight*>(f)->light().m_kind;
        // A kind outside the table still counts in the total on the first line, but gets no line
        // of its own.
        if (k >= 0 && k < 6) ++count[k];
    }
    std::wostringstream out;
    out << lights.size() << L"個の光源\r\n";
    const std::pair<int, const wchar_t*> order[6] = {
        {NaLightFigure::kParallel, L"個の平行光源"},   {NaLightFigure::kPoint, L"個の点光源"},
        {NaLightFigure::kSpot, L"個のスポットライト"}, {NaLightFigure::kBeam, L"個のビーム光源"},
        {NaLightFigure::kLine, L"個の線光源"},         {NaLightFigure::kArea, L"個の面光源"}};
    for (const auto& [kind, text] : order)
        if (count[kind] > 0) out << count[kind] << text << L"\r\n";
    return out.str();
}
