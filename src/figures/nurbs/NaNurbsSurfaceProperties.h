#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTalvixDoc;
class Na3DViewMaterial;
class Na3DViewNurbsSurface;
class NaCommandComposite;

// What the surface property dialog "曲面の属性" edits for one or several surface figures, with
// the mixed flags of the values the figures disagree on (see NaNurbsCurveProperties).
struct NaNurbsSurfaceProperties {
    bool wireframe = true;
    bool surface = true;
    bool controlPolygon = false;
    bool closedU = false;
    bool closedV = false;
    int degreeU = 3;
    int degreeV = 3;
    int divisions = 8;
    std::wstring summary;
    uint32_t color = 0x00FFFFFF;
    Na3DViewMaterial* material = nullptr;
    // A colour chosen with "変更...": its material is found or made when the result is applied.
    bool materialFromColor = false;

    bool colorMixed = false;
    bool displayMixed = false;
    bool closedUMixed = false;
    bool closedVMixed = false;
    bool divisionsMixed = false;
    bool degreeUMixed = false;
    bool degreeVMixed = false;
    bool trimmed = false;
    // False when a figure belongs to a bone or has trims: degrees and closed flags stay.
    bool structureEditable = true;
};

namespace NaNurbsSurfacePropertyRules {

inline constexpr int kMaxDegree = 25;
inline constexpr int kMaxDivisions = 100;
// The spin buttons keep the divisions within 1..20.
inline constexpr int kSpinMaxDivisions = 20;

NaNurbsSurfaceProperties gather(const std::vector<Na3DViewNurbsSurface*>& figures);
// The read-only summary: per direction its closed state, degree and control-point count (one
// surface) or the number of surfaces, the number of trims, and the textures of each channel.
std::wstring summaryText(const std::vector<Na3DViewNurbsSurface*>& figures);
// A degree or divisions of 0 becomes 1; a value beyond its range gives the range message.
std::wstring validate(NaNurbsSurfaceProperties& p);
// Spin steps: degrees never below 1; divisions 0 becomes 1, beyond 20 (or below 0) 20.
int stepDegree(int value, int step);
int stepDivisions(int value, int step);
// At least one display mode stays on: after clearing control polygon, surface comes back; after
// wireframe, control polygon; after surface, wireframe. `cleared` is 0 wireframe, 1 surface,
// 2 control polygon.
void keepOneDisplay(NaNurbsSurfaceProperties& p, int cleared);
void apply(NaCommandComposite* composite, const std::vector<Na3DViewNurbsSurface*>& figures,
           const NaNurbsSurfaceProperties& p, CTalvixDoc* document);

}  // namespace NaNurbsSurfacePropertyRules
