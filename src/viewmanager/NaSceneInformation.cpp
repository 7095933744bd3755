/*
 * Builds the scene statistics as text in two stages. One pass over the document's figures gathers
 * the counts per kind, the geometry totals, the number of selected figures and the extreme
 * coordinates. The text is then written from these values, followed by the sizes of the document's
 * other lists. The counter enum ties the stages together: it indexes the counts and the labels,
 * and the type table maps figure types onto it.
 */
#include "viewmanager/NaSceneInformation.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "foundation/NaConstants.h"
#include "mesh/Na3DLoops.h"
#include "mesh/NaHalfEdgeStructBase.h"
#include "mesh/NaTSolidBase.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

// The per-kind lines, in the order the text shows them.
enum Counter {
    kPoints,
    kSegments,
    kTriangles,
    kPolylines,
    kMeshes,
    kMetaballs,
    kCurves,
    kSurfaces,
    kSubdivisions,
    kHeightMaps,
    kArcs,
    kPartFigures,
    kLights,
    kCameraPaths,
    kJoints,
    // Sizes both the label table and the counts, so it has to stay last.
    kCounterCount
};

// Matched to Counter by position alone: a new counter needs its label at the same place, or the
// later lines show the wrong names.
const wchar_t* const kLabels[kCounterCount] = {
    L" 点の数：",         L" 線分の数：",           L" 三角形の数：",
    L" ポリラインの数：", L" 三角形メッシュの数：", L" 各種メタボールの数：",
    L" 曲線の数：",       L" 曲面の数：",           L" 細分割曲面の数：",
    L" 高さマップの数：", L" 円弧図形の数：",       L" パーツ図形の数：",
    L" 光源の数：",       L" カメラ経路の数：",     L" 関節の数：",
};

// The counter of each figure type (0 .. 22); -1 for kinds without one (texts).
constexpr auto kCounterOfType = figureTypeTable<int>(
    kPoints, kSegments, kTriangles, kMeshes, kPolylines, kLights, kMetaballs, kMetaballs,
    kMetaballs, kCameraPaths, kMetaballs, kMetaballs, kCurves, kSurfaces, kMetaballs, kSubdivisions,
    kHeightMaps, kJoints, kMetaballs, kMetaballs, kPartFigures, kArcs, -1);

// The range check comes before the table lookup, so an unknown type gives -1 as a text does and is
// left out of the per-kind counts.
int counterOf(int type) {
    return type >= 0 && type < NaFigureTypeCount ? kCounterOfType[type] : -1;
}

struct Totals {
    long long vertices = 0, segments = 0, faces = 0;
};

// What a figure adds to the totals, read from its geometry.
void addTotals(Totals& t, Na3DViewFigureBase* f) {
    Na3DFigure* g = f->m_geometry;
    switch (f->getType()) {
        case kFigPoint:
            t.vertices += 1;
            break;
        case kFigSegment:
            t.vertices += 2;
            t.segments += 1;
            break;
        case kFigTriangle:
            t.vertices += 3;
            t.faces += 1;
            break;
        case kFigTriangleMesh:
            if (auto* s = dynamic_cast<NaTSolidBase<char>*>(g)) {
                t.vertices += s->getPointCount();
                t.faces += s->getTriangleCount();
            }
            break;
        case kFigPolyline:
            if (auto* p = dynamic_cast<Na3DLoops<char>*>(g)) {
                t.vertices += p->getPointCount();
                t.segments += p->getSegmentCount();
            }
            break;
        case kFigNurbsCurve:
            // Curves and surfaces add their control points as vertices, but no segments or faces.
            if (auto* c = dynamic_cast<Na3DNurbsCurve*>(g)) t.vertices += c->getControlPointCount();
            break;
        case kFigNurbsSurface:
            // The two counts multiply to the size of the control net, so 4 by 5 adds 20. The cast
            // widens the first factor so that the product is formed in long long.
            if (auto* s = dynamic_cast<Na3DNurbsSurface*>(g))
                t.vertices +=
                    static_cast<long long>(s->getControlPointCount(1)) * s->getControlPointCount(2);
            break;
        case kFigSubdivisionSurface:
            if (auto* h = dynamic_cast<NaHalfEdgeStructBase*>(g)) {
                t.vertices += h->vertexCount();
                t.faces += h->faceCount();
            }
            break;
        // These kinds leave the totals alone.
        NA_FIG_CASES_METABALL:
        case kFigLight:
        case kFigCameraPath:
        case kFigHeightField:
        case kFigJoint:
        case kFigPartReference:
        case kFigArc:
        case kFigText:
            break;
    }
}

}  // namespace

std::wstring naSceneInformationText(CTalvixDoc& document) {
    int counts[kCounterCount] = {};
    int selected = 0;
    Totals totals;
    // The limits start reversed, so that the first real coordinates replace them. Without figures
    // the range line is left out and these values are not printed.
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    // Hidden figures count as shown ones do.
    for (Na3DViewFigureBase* f : document.m_figures) {
        double a[3], b[3];
        f->getBoundingBox(a[0], a[1], a[2], b[0], b[1], b[2]);
        for (int k = 0; k < 3; ++k) {
            max[k] = std::max(max[k], a[k]);
            min[k] = std::min(min[k], b[k]);
        }
        const int counter = counterOf(f->getType());
        if (counter >= 0) ++counts[counter];
        addTotals(totals, f);
        if (f->isSelected()) ++selected;
    }

    std::wostringstream s;
    // A global locale could group digits, and 12,345 could not be told from two coordinates
    // separated by a comma.
    s.imbue(std::locale::classic());
    const wchar_t* eol = L"\r\n";
    const size_t n = document.m_figures.size();
    s << L"図形の数：" << n << eol;
    if (n > 0) {
        s << L" 選択されている図形の数：" << selected << eol << eol;
        // Kinds with a count of zero get their line too, so the layout is the same for any
        // document that has figures.
        for (int c = 0; c < kCounterCount; ++c) {
            s << kLabels[c] << counts[c] << eol;
            // A blank line after the part figures and after the joints.
            if (c == kPartFigures || c == kJoints) s << eol;
        }
        s << L"総頂点数：" << totals.vertices << eol;
        s << L"総線分数：" << totals.segments << eol;
        s << L"総面数：" << totals.faces << eol << eol;
        s << L"座標範囲：(" << min[0] << L"," << min[1] << L"," << min[2] << L")-(" << max[0]
          << L"," << max[1] << L"," << max[2] << L")" << eol;
    }
    s << eol;
    s << L" 材質の数：" << document.m_materials.size() << eol;
    s << L" テクスチャの数：" << document.m_textures.size() << eol;
    s << L" グループ/関節の数：" << document.m_groups.size() << eol;
    s << L" パーツの数：" << document.m_parts.size() << eol;
    s << L" 視点位置の数：" << document.m_eyePositions.size() << eol;
    s << L" 座標系の数：" << document.m_userCoordSystems.size();
    return s.str();
}
