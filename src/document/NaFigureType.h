#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Figure type identifiers: the key by which the system dispatches on a figure's kind. The numbers
// are the ones the native file stores; a new kind takes the next free number.
enum NaFigureType : int {
    kFigPoint = 0,
    kFigSegment = 1,
    kFigTriangle = 2,
    kFigTriangleMesh = 3,
    kFigPolyline = 4,
    kFigLight = 5,
    kFigMetaBall = 6,
    kFigEllipsoidMetaBall = 7,
    kFigLineMetaBall = 8,
    kFigCameraPath = 9,
    kFigBoxMetaBall = 10,
    kFigTorusMetaBall = 11,
    kFigNurbsCurve = 12,
    kFigNurbsSurface = 13,
    kFigCylinderMetaBall = 14,
    kFigSubdivisionSurface = 15,
    kFigHeightField = 16,
    kFigJoint = 17,
    kFigPyramidMetaBall = 18,
    kFigConeMetaBall = 19,
    kFigPartReference = 20,
    kFigArc = 21,
    kFigText = 22,
};
inline constexpr int NaFigureTypeCount = 23;

// Each family of kinds as one case label, and the kinds outside it: a switch that handles one
// family names the rest with the family's complement, so a kind added to the enum is placed in or
// out of each family once, here, and every switch on that family follows (still checked by
// -Werror=switch). Written `NA_FIG_CASES_NOT_METABALL:` where a case label stands.
#define NA_FIG_CASES_METABALL \
    case kFigMetaBall: \
    case kFigEllipsoidMetaBall: \
    case kFigLineMetaBall: \
    case kFigBoxMetaBall: \
    case kFigTorusMetaBall: \
    case kFigCylinderMetaBall: \
    case kFigPyramidMetaBall: \
    case kFigConeMetaBall
#define NA_FIG_CASES_NOT_METABALL \
    case kFigPoint: \
    case kFigSegment: \
    case kFigTriangle: \
    case kFigTriangleMesh: \
    case kFigPolyline: \
    case kFigLight: \
    case kFigCameraPath: \
    case kFigNurbsCurve: \
    case kFigNurbsSurface: \
    case kFigSubdivisionSurface: \
    case kFigHeightField: \
    case kFigJoint: \
    case kFigPartReference: \
    case kFigArc: \
    case kFigText
#define NA_FIG_CASES_NOT_SURFACE \
    NA_FIG_CASES_METABALL: \
    case kFigPoint: \
    case kFigSegment: \
    case kFigPolyline: \
    case kFigLight: \
    case kFigCameraPath: \
    case kFigNurbsCurve: \
    case kFigJoint: \
    case kFigPartReference: \
    case kFigArc: \
    case kFigText
#define NA_FIG_CASES_NOT_CURVE \
    NA_FIG_CASES_METABALL: \
    case kFigPoint: \
    case kFigTriangle: \
    case kFigTriangleMesh: \
    case kFigLight: \
    case kFigCameraPath: \
    case kFigNurbsSurface: \
    case kFigSubdivisionSurface: \
    case kFigHeightField: \
    case kFigJoint: \
    case kFigPartReference: \
    case kFigText
#define NA_FIG_CASES_WITHOUT_PARTS \
    NA_FIG_CASES_METABALL: \
    case kFigPoint: \
    case kFigSegment: \
    case kFigTriangle: \
    case kFigLight: \
    case kFigCameraPath: \
    case kFigHeightField: \
    case kFigJoint: \
    case kFigPartReference: \
    case kFigArc: \
    case kFigText

// Whether `type` is one of the kinds above. Switches on a kind name every kind and have no
// `default`, and the project builds with -Werror=switch: a kind added to the enum stops the build
// here and at every such switch until it is handled. The assertions below then hold the count to
// the enum, and the tables built with figureTypeTable / figureTypeOrder to the count.
constexpr bool isFigureType(NaFigureType type) {
    switch (type) {
        NA_FIG_CASES_METABALL:
        NA_FIG_CASES_NOT_METABALL:
            return true;
    }
    return false;
}

// The kinds are numbered 0 .. NaFigureTypeCount - 1 without a gap.
constexpr bool figureTypesAreDense() {
    for (int t = 0; t < NaFigureTypeCount; ++t)
        if (!isFigureType(static_cast<NaFigureType>(t))) return false;
    return !isFigureType(static_cast<NaFigureType>(NaFigureTypeCount)) &&
           !isFigureType(static_cast<NaFigureType>(-1));
}
static_assert(figureTypesAreDense(), "NaFigureTypeCount must follow the kinds of NaFigureType");

// A table with one entry per kind, in number order; it does not compile unless it is given
// exactly one entry per kind.
template <typename T, typename... E>
constexpr std::array<T, NaFigureTypeCount> figureTypeTable(E... entries) {
    static_assert(sizeof...(E) == NaFigureTypeCount,
                  "a table on the figure kind needs one entry per kind");
    return {{static_cast<T>(entries)...}};
}

// An order of every kind; with a static_assert on isFigureTypeOrder, each kind in it exactly once.
template <typename... E>
constexpr std::array<NaFigureType, NaFigureTypeCount> figureTypeOrder(E... kinds) {
    static_assert(sizeof...(E) == NaFigureTypeCount,
                  "an order of the figure kinds names every kind");
    return {{kinds...}};
}

// Whether `order` holds every kind exactly once.
constexpr bool isFigureTypeOrder(const std::array<NaFigureType, NaFigureTypeCount>& order) {
    std::array<bool, NaFigureTypeCount> seen{};
    for (NaFigureType t : order) {
        if (!isFigureType(t) || seen[static_cast<std::size_t>(t)]) return false;
        seen[static_cast<std::size_t>(t)] = true;
    }
    return true;
}

// The kinds a path, a split or a division takes: segment, polyline, curve and arc.
constexpr bool isCurveFigureType(NaFigureType type) {
    switch (type) {
        case kFigSegment:
        case kFigPolyline:
        case kFigNurbsCurve:
        case kFigArc:
            return true;
        NA_FIG_CASES_NOT_CURVE:
            return false;
    }
    return false;
}

// The kinds with a surface: triangle, curved surface, height field, mesh and subdivision surface.
constexpr bool isSurfaceFigureType(NaFigureType type) {
    switch (type) {
        case kFigTriangle:
        case kFigTriangleMesh:
        case kFigNurbsSurface:
        case kFigSubdivisionSurface:
        case kFigHeightField:
            return true;
        NA_FIG_CASES_NOT_SURFACE:
            return false;
    }
    return false;
}

// The kinds whose parts can be selected apart from the whole figure: a mesh's triangles, a
// polyline's segments, a curve's break points, a surface's break lines, a control mesh's faces.
constexpr bool hasPartsFigureType(NaFigureType type) {
    switch (type) {
        case kFigTriangleMesh:
        case kFigPolyline:
        case kFigNurbsCurve:
        case kFigNurbsSurface:
        case kFigSubdivisionSurface:
            return true;
        NA_FIG_CASES_WITHOUT_PARTS:
            return false;
    }
    return false;
}

// The metaball kinds, whose fields make one surface together.
constexpr bool isMetaballFigureType(NaFigureType type) {
    switch (type) {
        NA_FIG_CASES_METABALL:
            return true;
        NA_FIG_CASES_NOT_METABALL:
            return false;
    }
    return false;
}

// Whether `listed` holds each kind for which `belongs` holds, once, and no other: a list of kinds
// kept in an order of its own (the order a selection prompt names them in) checked against the
// predicate that decides the set.
template <std::size_t N>
constexpr bool listsExactly(const std::array<NaFigureType, N>& listed,
                            bool (*belongs)(NaFigureType)) {
    std::array<int, NaFigureTypeCount> times{};
    for (NaFigureType t : listed) {
        if (!isFigureType(t)) return false;
        ++times[static_cast<std::size_t>(t)];
    }
    for (int t = 0; t < NaFigureTypeCount; ++t)
        if (times[static_cast<std::size_t>(t)] != (belongs(static_cast<NaFigureType>(t)) ? 1 : 0))
            return false;
    return true;
}

// The curve kinds in the order the selection prompts of the curve commands name them.
inline constexpr std::array<NaFigureType, 4> kCurveFigureTypes = {kFigPolyline, kFigSegment,
                                                                  kFigNurbsCurve, kFigArc};
static_assert(listsExactly(kCurveFigureTypes, isCurveFigureType));

// Sets of kinds kept in one number, bit t for kind t (tables of commands that accept some kinds):
// one kind's bit, and the bits of the kinds a family predicate above accepts.
static_assert(NaFigureTypeCount <= 32, "a set of kinds holds one bit per kind in 32 bits");
constexpr std::uint32_t figureTypeBit(NaFigureType type) {
    return std::uint32_t{1} << static_cast<int>(type);
}
constexpr std::uint32_t figureTypeMask(bool (*belongs)(NaFigureType)) {
    std::uint32_t mask = 0;
    for (int t = 0; t < NaFigureTypeCount; ++t)
        if (belongs(static_cast<NaFigureType>(t)))
            mask |= figureTypeBit(static_cast<NaFigureType>(t));
    return mask;
}
