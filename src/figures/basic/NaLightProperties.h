#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "figures/basic/NaPropertyValues.h"

class Na3DViewFigureBase;
class Na3DViewLight;
class Na3DVLightCPropCommand;

// The name under which the dialogs show a light kind (0..5), and back (-1 for no kind).
std::wstring naLightKindName(int kind);
int naLightKindOf(const std::wstring& name);
// The kind list of the dialogs, in its order: parallel, point, spot, beam, line, area.
std::vector<std::wstring> naLightKindList();

// The fields of the light property dialog and its detail dialogs, in world coordinates. For a
// line light the direction fields hold its second end (position + direction).
struct NaLightProperties {
    std::wstring kindName;
    uint32_t colour = 0x00FFFFFF;
    NaPropertyNumber strength;
    NaPropertyNumber position[3];
    NaPropertyNumber direction[3];
    bool attenuate = false;
    bool castsShadows = true;
    NaPropertyNumber spreadDegrees;
    NaPropertyNumber size;
    NaPropertyNumber precision;
    bool square = false;
    bool offCentreAttenuation = false;
    NaPropertyNumber constantAttenuation, linearAttenuation, quadraticAttenuation;
    double offCentreStart = 0;  // fraction 0..1
    bool locked = false;        // bound to a bone: position and direction cannot be edited
};

NaLightProperties naLightPropertiesOf(Na3DViewLight* light);
// The kind list's selection changed from `previous`: a line light's second end becomes a
// direction again, or the direction becomes the second end of a line light.
void naLightKindChanged(NaLightProperties& p, const std::wstring& previous);
// OK of the dialog: a line light's second end becomes a direction again.
void naLightTakeSecondEnd(NaLightProperties& p);
// Makes the record of the light (before the change) and writes the fields into it.
Na3DVLightCPropCommand* naApplyLightProperties(const NaLightProperties& p, Na3DViewLight* light);

// The beam detail dialog's check of its size; empty when accepted.
std::wstring naCheckBeamSize(double size, bool square);

// "n個の光源" and one line per kind present (parallel, point, spot, beam, line, area), each line
// ending in CR LF.
std::wstring naMultipleLightsText(const std::vector<Na3DViewFigureBase*>& lights);
