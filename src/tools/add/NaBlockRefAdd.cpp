#include "tools/add/NaBlockRefAdd.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureBlock.h"
#include "figures/parts/Na3DViewBlockRef.h"

namespace {

constexpr double kFlat = 1e-6;
constexpr double kDegToRad = 0.0174532925199433;

}  // namespace

void naPartExtents(const Na3DViewFigureBlock& part, double extents[3]) {
    for (int k = 0; k < 3; ++k) extents[k] = part.m_boxMax[k] - part.m_boxMin[k];
}

std::wstring naCheckBlockRefAdd(const NaBlockRefAddFields& fields,
                                const Na3DViewFigureBlock& part) {
    double e[3];
    naPartExtents(part, e);
    for (int k = 0; k < 3; ++k)
        if (e[k] > kFlat && std::fabs(fields.size[k]) < 0.00001)
            return L"大きさは、0より大きな値を指定して下さい。";
    return {};
}

void naBlockRefScales(const NaBlockRefAddFields& fields, const Na3DViewFigureBlock& part,
                      double scales[3]) {
    double e[3];
    naPartExtents(part, e);
    for (int k = 0; k < 3; ++k)
        scales[k] = fields.ownSize || e[k] <= kFlat ? 1 : std::max(fields.size[k] / e[k], 1e-6);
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
