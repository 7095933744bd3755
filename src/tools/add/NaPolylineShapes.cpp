/*
 * Turns the fields of four flat or rising outlines into placed line segments. Each shape has a
 * count, a check and a generator. The check uses the count to hold the shape to the segment budget
 * before anything is built, and the generators rely on it having passed, as they do not test their
 * fields again.
 */
#include "tools/add/NaPolylineShapes.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"

namespace {

// An empty string means accepted, and exactly kNaSegmentBudget segments still pass.
std::wstring budget(uint64_t count, const wchar_t* message) {
    return count > kNaSegmentBudget ? std::wstring(message) : std::wstring();
}

const wchar_t* const kTooMany = L"線分の数が多すぎます。分割数を減らして下さい。";

}  // namespace

uint64_t naCountCircle(const NaCircleFields& f) {
    return static_cast<uint64_t>(std::max(f.segments, 0));
}

std::wstring naCheckCircle(const NaCircleFields& f) {
    // Written as a negated comparison so that a value that is not a number is refused as well.
    if (!(f.radius > 0)) return L"半径は０より大きな値を入力して下さい。";
    if (f.segments < 3) return L"分割数は、３以上の値を指定して下さい。";
    return budget(naCountCircle(f), kTooMany);
}

std::vector<Na3DSegment> naCircleSegments(const NaCircleFields& f, const NaPlacement& p) {
    std::vector<Na3DSegment> out;
    const int n = f.segments;
    const double r = f.radius;
    Na3DPoint prev = p.point(r, 0, 0);
    for (int i = 0; i < n; ++i) {
        // With four segments the ends lie at 90, 180, 270 and 360 degrees. Each end is reused as
        // the next start, so neighbours share the same point.
        const double a = (i + 1) * NaTwoPi / n;
        const Na3DPoint next = p.point(r * std::cos(a), r * std::sin(a), 0);
        out.emplace_back(prev, next);
        prev = next;
    }
    return out;
}

uint64_t naCountRectangle(const NaRectangleFields& f) {
    // Widened before doubling, so large counts cannot overflow an int.
    return 2 * static_cast<uint64_t>(std::max(f.columns, 0)) +
           2 * static_cast<uint64_t>(std::max(f.rows, 0));
}

std::wstring naCheckRectangle(const NaRectangleFields& f) {
    return budget(naCountRectangle(f), kTooMany);
}

std::vector<Na3DSegment> naRectangleSegments(const NaRectangleFields& f, const NaPlacement& p) {
    std::vector<Na3DSegment> out;
    const double w = f.width, h = f.height;
    const int mx = f.columns, my = f.rows;
    auto x = [&](int i) { return -w / 2 + i * w / mx; };
    auto y = [&](int j) { return -h / 2 + j * h / my; };
    // Opposite sides are laid in opposite directions, so the pieces all run counter-clockwise, but
    // neighbours in the list do not touch.
    for (int i = 0; i < mx; ++i) {
        out.emplace_back(p.point(x(i), -h / 2, 0), p.point(x(i + 1), -h / 2, 0));
        out.emplace_back(p.point(x(i + 1), h / 2, 0), p.point(x(i), h / 2, 0));
    }
    for (int j = 0; j < my; ++j) {
        out.emplace_back(p.point(-w / 2, y(j + 1), 0), p.point(-w / 2, y(j), 0));
        out.emplace_back(p.point(w / 2, y(j), 0), p.point(w / 2, y(j + 1), 0));
    }
    return out;
}

namespace {

// Full steps, the quotient in single precision; -1 when it cannot be counted.
double spiralSteps(const NaSpiralFields& f) {
    // -1 is kept apart from 0, which is a valid result: angle 10 with step 18 has no full step,
    // only a partial one.
    if (!(f.step > 0) || !(f.angle > 0)) return -1;
    return std::floor(static_cast<double>(f.angle / f.step));
}

}  // namespace

uint64_t naCountSpiral(const NaSpiralFields& f) {
    const double c = spiralSteps(f);
    if (c < 0) return 0;
    // Converting a larger or infinite value to an integer would be undefined, so it is reported as
    // a count that fails the budget.
    if (c > 1e18) return UINT64_MAX;
    // An upper limit: 1080 / 18 counts as 61, though its 60 full steps need no partial one.
    return static_cast<uint64_t>(c) + 1;
}

std::wstring naCheckSpiral(const NaSpiralFields& f) {
    if (!(f.radius > 0)) return L"半径は０より大きな値を入力して下さい。";
    if (!(f.height > 0)) return L"高さは、0より大きな値を指定して下さい。";
    // Must come before the budget test, because naCountSpiral returns 0 here and that would pass.
    if (spiralSteps(f) < 0) return L"角度は、0より大きな値を指定して下さい。";
    return budget(naCountSpiral(f), L"線分の数が多すぎます。角度の刻み幅を大きくして下さい。");
}

std::vector<Na3DSegment> naSpiralSegments(const NaSpiralFields& f, const NaPlacement& p) {
    std::vector<Na3DSegment> out;
    const double r = f.radius, h = f.height, total = f.angle, step = f.step;
    const int64_t c = static_cast<int64_t>(spiralSteps(f));
    // Height gained per step: 18 * 20 / 1080 = 0.333, which reaches 20 after 60 steps.
    const double dz = step * h / total;
    auto at = [&](double degrees, double z) {
        const double a = degrees * kNaDegToRad;
        return p.point(r * std::cos(a), r * std::sin(a), z);
    };
    for (int64_t i = 0; i < c; ++i)
        out.emplace_back(at(i * step, i * dz), at((i + 1) * step, (i + 1) * dz));
    // Angle 100 with step 30 leaves 10 degrees, so a last piece runs from 90 to 100 and ends at
    // the full height. The tolerance avoids a piece of almost no length.
    if (std::fmod(total, step) > NaEpsilon) out.emplace_back(at(c * step, c * dz), at(total, h));
    return out;
}

uint64_t naCountStar(const NaStarFields& f) {
    return 2 * static_cast<uint64_t>(std::max(f.points, 0));
}

std::wstring naCheckStar(const NaStarFields& f) {
    if (f.points < 3) return L"分割数は、３以上の値を指定して下さい。";
    return budget(naCountStar(f), kTooMany);
}

double naStarInnerRadius(double outer, int points) {
    const double c = NaTwoPi / points;
    // Five points give 0.309 / 0.809 = 0.382 of the outer radius. For three points the ratio is
    // -1, hence the absolute value.
    return outer * std::fabs(std::cos(c) / std::cos(c / 2));
}

std::vector<Na3DSegment> naStarSegments(const NaStarFields& f, const NaPlacement& p) {
    std::vector<Na3DSegment> out;
    const int n = f.points;
    auto at = [&](double radius, double degrees) {
        const double a = degrees * kNaDegToRad;
        return p.point(radius * std::cos(a), radius * std::sin(a), 0);
    };
    for (int k = 0; k < n; ++k) {
        // The first tip points along local +Y. For five points its inner neighbours lie at 54 and
        // 126 degrees, and 126 is also where the next tip starts, which keeps the chain joined.
        const Na3DPoint outer = at(f.outer, 90 + k * 360.0 / n);
        out.emplace_back(at(f.inner, 90 + (k - 0.5) * 360.0 / n), outer);
        out.emplace_back(outer, at(f.inner, 90 + (k + 0.5) * 360.0 / n));
    }
    return out;
}
