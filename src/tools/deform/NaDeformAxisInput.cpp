#include "tools/deform/NaDeformAxisInput.h"

#include <cmath>

#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"

namespace {

// Only the zero vector has no direction: a direction's length says nothing about it (the user
// types it, or takes it from two points of a part drawn in metres).
bool tooShort(const Na3DPoint& v) {
    return naUnitOf(v) == Na3DPoint();
}

Na3DPoint image(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint q;
    m.transformPoint(q, p);
    return q;
}

}  // namespace

namespace NaDeformAxisInput {

std::wstring checkDirection(const Na3DPoint& direction) {
    if (tooShort(direction)) return L"中心軸の方向は、長さが０より大きいベクトルで指定して下さい。";
    return {};
}

std::wstring checkFrame(const Na3DPoint& centreAxis, const Na3DPoint& reference) {
    if (tooShort(centreAxis))
        return L"中心軸の方向は、長さが０より大きいベクトルを指定して下さい。";
    if (tooShort(reference)) return L"基準軸の方向は、長さが０より大きいベクトルを指定して下さい。";
    double ax = 0, ay = 0, az = 0;
    if (!getRotateAnglesFromAxes(ax, ay, az, naScaledDirection(reference),
                                 naScaledDirection(centreAxis)))
        return L"中心軸と基準軸には、平行でない方向を指定して下さい。";
    return {};
}

void cursorAxes(const double anglesDeg[3], Na3DPoint& xAxis, Na3DPoint& zAxis) {
    Na3DTMatrix r;
    const double k = M_PI / 180.0;
    setRotateXYZMatrix(r, anglesDeg[0] * k, anglesDeg[1] * k, anglesDeg[2] * k);
    xAxis = image(r, Na3DPoint(1, 0, 0));
    zAxis = image(r, Na3DPoint(0, 0, 1));
}

void viewAxes(const Na3DTMatrix& viewToWorld, Na3DPoint& up, Na3DPoint& forward) {
    const Na3DPoint o = image(viewToWorld, Na3DPoint(0, 0, 0));
    up = image(viewToWorld, Na3DPoint(0, 1, 0)) - o;
    forward = image(viewToWorld, Na3DPoint(0, 0, -1)) - o;
}

}  // namespace NaDeformAxisInput
