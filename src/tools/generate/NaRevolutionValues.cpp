/*
 * Holds the revolution dialog's numbers and converts them for the builders. The axis is kept in
 * user coordinates, set by two clicks or from the 3D cursor, and goes to world coordinates only
 * when asked for; points and directions take separate conversions, because a direction must not
 * pick up the system's origin. The two parsers check typed text and write the target only on
 * success.
 */
#include "tools/generate/NaRevolutionValues.h"

#include <cerrno>
#include <cmath>
#include <cwchar>

#include "document/CTalvixDoc.h"
#include "foundation/Na3DTMatrix.h"

NaRevolutionValues& NaRevolutionValues::remembered() {
    static NaRevolutionValues values;
    return values;
}

std::wstring NaRevolutionValues::axisMessage() const {
    // Any direction but the zero vector is an axis: its length does not matter.
    for (float c : direction)
        if (c != 0 && std::isfinite(c)) return {};
    return L"回転軸方向には、長さが0より大きいベクトルを指定して下さい。";
}

Na3DPoint NaRevolutionValues::axisPointWorld(const CTalvixDoc* document) const {
    Na3DPoint p(point[0], point[1], point[2]);
    if (document) document->PointUCSToWorld(p);
    return p;
}

Na3DPoint NaRevolutionValues::axisEndWorld(const CTalvixDoc* document) const {
    // Widened to double before adding, so the sum is not rounded to single precision: 16777216 + 1
    // gives 16777217 here but would stay 16777216 in float.
    Na3DPoint p(static_cast<double>(point[0]) + direction[0],
                static_cast<double>(point[1]) + direction[1],
                static_cast<double>(point[2]) + direction[2]);
    if (document) document->PointUCSToWorld(p);
    return p;
}

Na3DPoint NaRevolutionValues::axisDirectionWorld(const CTalvixDoc* document) const {
    Na3DPoint d(direction[0], direction[1], direction[2]);
    if (document) document->VectorUCSToWorld(d);
    return d;
}

NaRevolutionParams NaRevolutionValues::toParams(const CTalvixDoc* document) const {
    NaRevolutionParams p;
    // A count of 0 or less becomes 1, the same floor the frame and the strip builders apply.
    p.divisions = divisions < 1 ? 1 : divisions;
    p.angle = angle;
    p.twist = twist;
    p.scale = scale;
    p.axialShift = axialShift;
    p.radialShift = radialShift;
    p.endFaces = endFaces;
    p.axisPoint = axisPointWorld(document);
    p.axisDirection = axisDirectionWorld(document);
    return p;
}

// Clicks at (1, 2, 3) and (4, 2, 3) store that first point and return 1, then store direction (3,
// 0, 0) and return 0. Two equal clicks leave a zero direction, which axisMessage refuses.
int NaRevolutionValues::inputAxisPoint(int state, const Na3DPoint& ucsPoint) {
    if (state == 0) {
        point[0] = static_cast<float>(ucsPoint.x);
        point[1] = static_cast<float>(ucsPoint.y);
        point[2] = static_cast<float>(ucsPoint.z);
        return 1;
    }
    direction[0] = static_cast<float>(ucsPoint.x - point[0]);
    direction[1] = static_cast<float>(ucsPoint.y - point[1]);
    direction[2] = static_cast<float>(ucsPoint.z - point[2]);
    return 0;
}

void NaRevolutionValues::setAxisFromCursor(const CTalvixDoc* document, const Na3DPoint& centre,
                                           const double angles[3], double sizeZ) {
    Na3DTMatrix r;
    setRotateXYZMatrix(r, angles[0], angles[1], angles[2]);
    Na3DHVector h;
    // Half the Z extent, turned by the cursor's angles. With size 10, no turn and the centre at
    // the origin, half is (0, 0, 5), so the axis starts at (0, 0, -5) with direction (0, 0, 10).
    r.transformVector(h, Na3DHVector(0, 0, sizeZ / 2, 1));
    Na3DPoint half(h.x, h.y, h.z);
    Na3DPoint c = centre;
    if (document) {
        document->VectorWorldToUCS(half);
        document->PointWorldToUCS(c);
    }
    const Na3DPoint start = c - half;
    point[0] = static_cast<float>(start.x);
    point[1] = static_cast<float>(start.y);
    point[2] = static_cast<float>(start.z);
    direction[0] = static_cast<float>(2 * half.x);
    direction[1] = static_cast<float>(2 * half.y);
    direction[2] = static_cast<float>(2 * half.z);
}

bool naParseIntField(const std::wstring& text, int minimum, int& value, std::wstring& message) {
    const wchar_t* s = text.c_str();
    wchar_t* end = nullptr;
    // wcstol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long v = std::wcstol(s, &end, 10);
    while (end && (*end == L' ' || *end == L'\t')) ++end;
    // "12 " passes, while "" and "12a" do not. Where long has 32 bits ERANGE catches overflow;
    // where it has 64 the explicit limit does, and values too low for int fall to the minimum
    // check.
    if (end == s || !end || *end != 0 || errno == ERANGE || v > 2147483647L) {
        message = L"整数を入力してください。";
        return false;
    }
    if (v < minimum) {
        message = std::to_wstring(minimum) + L" 以上の整数を入力してください。";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool naParseRealField(const std::wstring& text, float& value, std::wstring& message) {
    const wchar_t* s = text.c_str();
    wchar_t* end = nullptr;
    const double v = std::wcstod(s, &end);
    while (end && (*end == L' ' || *end == L'\t')) ++end;
    // wcstod also reads "inf" and "nan" and returns infinity on overflow, hence the finite test; a
    // NaN would slip past the size comparison alone. 1e8 itself is still accepted.
    if (end == s || !end || *end != 0 || !std::isfinite(v) || std::fabs(v) > 1e8) {
        message = L"数字を入力してください。";
        return false;
    }
    value = static_cast<float>(v);
    return true;
}
