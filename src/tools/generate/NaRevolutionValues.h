#pragma once

#include <string>

#include "tools/generate/NaRevolutionBuilders.h"

class CTalvixDoc;

// What the revolution dialog holds, in the single precision of its fields, with the axis in the
// current user coordinate system. The process keeps one copy between uses of the tool (never in
// the settings file): OK with a valid axis stores the values, closing the dialog stores only
// whether it was collapsed.
struct NaRevolutionValues {
    bool endFaces = false;
    int divisions = 12;
    float scale = 1.0f;
    float radialShift = 0.0f;
    float axialShift = 0.0f;
    float angle = 360.0f;
    float twist = 0.0f;
    float direction[3] = {0, 0, 0};
    float point[3] = {0, 0, 0};
    bool collapsed = true;

    static NaRevolutionValues& remembered();

    // The message that refuses the axis ("" when it has a length): only the zero vector (or
    // one that is not finite) is no direction, however short the axis is drawn.
    std::wstring axisMessage() const;
    // The builders' parameters with the axis converted to world coordinates.
    NaRevolutionParams toParams(const CTalvixDoc* document) const;
    // The axis point, its end (point + direction, summed in the user system) and the direction,
    // each in world coordinates.
    Na3DPoint axisPointWorld(const CTalvixDoc* document) const;
    Na3DPoint axisEndWorld(const CTalvixDoc* document) const;
    Na3DPoint axisDirectionWorld(const CTalvixDoc* document) const;

    // One click of the two-click axis input, `state` 0 or 1, with the clicked point in the user
    // system: the first click sets the point, the second the direction from it. Returns the new
    // state.
    int inputAxisPoint(int state, const Na3DPoint& ucsPoint);
    // The axis along the 3D cursor's own Z extent: centre and angles (radians) of the cursor,
    // its Z size, all in world terms.
    void setAxisFromCursor(const CTalvixDoc* document, const Na3DPoint& centre,
                           const double angles[3], double sizeZ);
};

// Reads a field of the numeric edits: an integer (at least `minimum`) or a real. False, with
// the framework's message in `message`, when the text is not one.
bool naParseIntField(const std::wstring& text, int minimum, int& value, std::wstring& message);
bool naParseRealField(const std::wstring& text, float& value, std::wstring& message);
