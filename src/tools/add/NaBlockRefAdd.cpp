#include "tools/add/NaBlockRefAdd.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureBlock.h"
#include "figures/parts/Na3DViewBlockRef.h"

namespace {

// An axis along which the part is flat: its extent at most a millionth of the part's largest.
constexpr double kFlatShare = 1e-6;
// A size that would scale the part along an axis to next to nothing: at most a hundred-
// thousandth of the part's extent there (the 0.00001 a part of unit size has always had).
constexpr double kNothingShare = 1e-5;
constexpr double kDegToRad = 0.0174532925199433;

}  // namespace

void naPartExtents(const Na3DViewFigureBlock& part, double extents[3]) {
    for (int k = 0; k < 3; ++k) extents[k] = part.m_boxMax[k] - part.m_boxMin[k];
}

std::wstring naCheckBlockRefAdd(const NaBlockRefAddFields& fields,
                                const Na3DViewFigureBlock& part) {
    double e[3];
    naPartExtents(part, e);
    const double largest = std::max({e[0], e[1], e[2]});
    for (int k = 0; k < 3; ++k)
        if (e[k] > kFlatShare * largest && !(std::fabs(fields.size[k]) >= kNothingShare * e[k]))
            return L"大きさは、0より大きな値を指定して下さい。";
    return {};
}

void naBlockRefScales(const NaBlockRefAddFields& fields, const Na3DViewFigureBlock& part,
                      double scales[3]) {
    double e[3];
    naPartExtents(part, e);
    const double largest = std::max({e[0], e[1], e[2]});
    for (int k = 0; k < 3; ++k)
        scales[k] = fields.ownSize || e[k] <= kFlatShare * largest
                        ? 1
                        : std::max(fields.size[k] / e[k], 1e-6);
}

Na3DViewBlockRef* naMakeBlockRef(const NaBlockRefAddFields& fields, Na3DViewFigureBlock& part) {
    double s[3];
    naBlockRefScales(fields, part, s);
    auto* figure = new Na3DViewBlockRef;
    auto* geometry = new NaBlockRef(&part);
    figure->setGeometry(geometry);
    geometry->setTransformParams(fields.position[0], fields.position[1], fields.position[2],
                                 fields.angles[0] * kDegToRad, fields.angles[1] * kDegToRad,
                                 fields.angles[2] * kDegToRad, s[0], s[1], s[2]);
    return figure;
}
