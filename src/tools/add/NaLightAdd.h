#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class NaLightFigure;

// The fields of the add-light dialog, in the current user coordinate system. The combo box
// lists the kinds as "点光源", "スポットライト", "平行光源", "ビーム光源", "線光源", "面光源";
// while a line light is chosen the second triple shows its end point, for every other kind the
// direction.
struct NaLightAddFields {
    int item = 0;  // combo index
    float intensity = 0.7f;
    float position[3] = {0, 0, 0};
    float second[3] = {0, 0, 0};
    int attenuate = 0;
    int castsShadows = 1;
    float spreadDegrees = 30;
    float size = 5;  // a beam's radius or an area light's side
    unsigned precision = 3;
    int square = 0;
    double constant = 1, linear = 0, quadratic = 0;
    int offCentre = 0;
    double offCentreStart = 0;  // fraction 0..1
};

std::vector<std::wstring> naAddLightItems();
// The kind number a light stores for a combo index (point 2, spot 1, parallel 0, beam 3, line 4,
// area 5).
int naAddLightKind(int item);
inline constexpr int kNaLineLightItem = 4;

// The combo box changed from `previousItem` to f.item: a line light's end point becomes a
// direction again, a direction becomes the end point of a line light.
void naAddLightSwitchKind(NaLightAddFields& f, int previousItem);
// The direction the fields give (a line light's end minus its position).
Na3DPoint naAddLightDirection(const NaLightAddFields& f);
// Every kind but the point light shines along its direction: a zero one is refused.
std::wstring naCheckAddLight(const NaLightAddFields& f);
// The light geometry of the fields: position and direction turned into world coordinates, the
// spread angle into radians.
NaLightFigure* naMakeAddedLight(const NaLightAddFields& f, uint32_t colour,
                                const CTalvixDoc& document);
