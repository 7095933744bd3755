#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTalvixDoc;
class Na3DViewMaterial;
class Na3DViewNurbsCurve;
class NaCommandComposite;

// What the curve property dialog "曲線の属性" edits for one or several curve figures. Values
// start from the first figure; a value on which the figures differ is "mixed": the dialog leaves
// its control empty (or grey) and the value is not applied unless the user touches it.
struct NaNurbsCurveProperties {
    bool drawControlPolygon = false;
    bool drawCurve = true;
    bool closed = false;
    int divisions = 10;
    int degree = 3;
    float radius = 0.0f;
    std::wstring info;
    uint32_t color = 0x00FFFFFF;
    Na3DViewMaterial* material = nullptr;
    // A colour chosen with "変更...": its material is found or made when the result is applied,
    // so that Cancel leaves the document's materials as they were.
    bool materialFromColor = false;

    bool materialMixed = false;
    bool drawMixed = false;
    bool closedMixed = false;
    bool divisionsMixed = false;
    bool degreeMixed = false;
    bool radiusMixed = false;
    // False when a figure belongs to a bone: the degree is then not to be changed.
    bool degreeEditable = true;
};

namespace NaNurbsCurvePropertyRules {

// Ranges the dialog accepts (a typed value outside is refused with the range text).
inline constexpr int kMinDegree = 1;
inline constexpr int kMaxDegree = 25;
inline constexpr int kMinDivisions = 1;
inline constexpr int kMaxDivisions = 100;
// The spin buttons keep the divisions within these.
inline constexpr int kSpinMaxDivisions = 30;

// Initial values, mixed flags and information text for the figures (at least one).
NaNurbsCurveProperties gather(const std::vector<Na3DViewNurbsCurve*>& figures);
// "開いた曲線\r\n次数:3\r\n制御点数：7" for one curve, "2本の曲線" for several.
std::wstring infoText(const std::vector<Na3DViewNurbsCurve*>& figures);
// The OK handler's rules: a degree below 1 becomes 1, a negative divisions value 1. Returns the
// message for a value outside its range (nothing is applied then), or an empty text.
std::wstring validate(NaNurbsCurveProperties& p);
// One spin step of the degree (never below 1) and of the divisions (held within 1..30).
int stepDegree(int value, int step);
int stepDivisions(int value, int step);
// Applies the dialog's result: one property record per figure goes into the composite before
// that figure changes.
void apply(NaCommandComposite* composite, const std::vector<Na3DViewNurbsCurve*>& figures,
           const NaNurbsCurveProperties& p, CTalvixDoc* document);

}  // namespace NaNurbsCurvePropertyRules
