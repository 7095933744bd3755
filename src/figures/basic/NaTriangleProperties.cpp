/*
 * Gathers the material, corners and statistics of the selected triangles into one set of dialog
 * values, and writes the edited values back. Gathering converts the corners from world to user
 * coordinates and merges them over the selection. Applying converts a corner the same way,
 * replaces the axes that were given a value and converts it back, so the other axes keep each
 * triangle's own coordinates. The statistics are plain text, with one form for a single triangle
 * and another for a group.
 */
#include "figures/basic/NaTriangleProperties.h"

#include <cmath>
#include <set>
#include <sstream>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DVTriangleCPropCommand.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/NaDirection.h"
#include "foundation/NaOpenGLTexture.h"

namespace {
// The cast is unchecked, so the figure lists passed in must hold triangles and nothing else.
Na3DViewTriangle* tri(Na3DViewFigureBase* f) {
    return static_cast<Na3DViewTriangle*>(f);
}
// Returns a copy, so callers can convert it in place without moving the triangle. A k other than 0
// or 1 gives corner 2.
Na3DPoint cornerOf(Na3DViewTriangle* f, int k) {
    Na3DTriangle& t = f->triangle();
    return k == 0 ? t.getPoint0() : k == 1 ? t.getPoint1() : t.getPoint2();
}
}  // namespace

NaTriangleProperties naGatherTriangleProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                                CTalvixDoc* document) {
    NaTriangleProperties p;
    if (figures.empty()) return p;
    p.material = naGatherMaterial(figures);
    p.coordinatesLocked = naAnyBoundToBone(figures);
    Na3DPoint first[3];
    for (size_t i = 0; i < figures.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            Na3DPoint q = cornerOf(tri(figures[i]), k);
            document->PointWorldToUCS(q);
            // The first triangle's corners serve as the reference that settle() gets below, once
            // take() has seen the whole selection.
            if (i == 0) first[k] = q;
            p.corners[k][0].take(q.x);
            p.corners[k][1].take(q.y);
            p.corners[k][2].take(q.z);
        }
    }
    const double size = naFiguresSize(figures);
    for (int k = 0; k < 3; ++k) {
        p.corners[k][0].settle(first[k].x, size);
        p.corners[k][1].settle(first[k].y, size);
        p.corners[k][2].settle(first[k].z, size);
    }
    p.statistics = naTriangleStatistics(figures);
    return p;
}

std::wstring naTriangleStatistics(const std::vector<Na3DViewFigureBase*>& figures) {
    std::wostringstream out;
    if (figures.size() == 1) {
        Na3DViewTriangle* f = tri(figures[0]);
        const Na3DPoint n = naTriangleUnitNormal(f->triangle());
        // A unit vector: a component below 1e-12 is rounding noise.
        const auto shown = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; };
        out << L"面積:" << f->triangle().getArea() << L"\r\n"
            << L"法線ベクトル：(" << shown(n.x) << L" , " << shown(n.y) << L" , " << shown(n.z)
            << L")\r\n";
        // A mapping whose texture has gone names nothing.
        if (f->ownMapping() && f->ownMapping()->texture)
            out << L"\r\n標準テクスチャ名：\r\n" << f->ownMapping()->texture->m_name << L"\n";
        return out.str();
    }
    // The extremes start at opposite huge values so that the first area replaces both. Areas 2, 3
    // and 5 give total 10, largest 5 and smallest 2. At least one figure is needed for these two
    // lines to mean something.
    double total = 0, largest = -NaHugeValue, smallest = NaHugeValue;
    // A set lists a texture shared by several triangles once, in sorted order.
    std::set<std::wstring> names;
    for (Na3DViewFigureBase* base : figures) {
        Na3DViewTriangle* f = tri(base);
        const double a = f->triangle().getArea();
        total += a;
        largest = std::max(largest, a);
        smallest = std::min(smallest, a);
        if (f->ownMapping() && f->ownMapping()->texture)
            names.insert(f->ownMapping()->texture->m_name);
    }
    out << figures.size() << L"個の三角形\r\n"
        << L"総面積：" << total << L"\r\n"
        << L"最大面積：" << largest << L"\r\n"
        << L"最小面積：" << smallest << L"\r\n";
    if (!names.empty()) {
        out << L"\r\n標準テクスチャ名：\r\n";
        for (const std::wstring& n : names) out << n << L"\r\n";
    }
    return out.str();
}

void naApplyTriangleProperties(const NaTriangleProperties& p,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document, NaCommandComposite* composite) {
    NaDocumentUpdate update(document);
    for (Na3DViewFigureBase* base : figures) {
        Na3DViewTriangle* f = tri(base);
        // The command is built while the triangle still has its old state, and joins the composite
        // after the edits.
        auto* record = new Na3DVTriangleCPropCommand(f);
        if (!p.material.mixed) f->setMaterial(p.material.material);
        for (int k = 0; k < 3; ++k) {
            const NaPropertyNumber* v = p.corners[k];
            // A corner that is mixed on its three axes is left alone, which also spares it the
            // rounding of two conversions.
            if (v[0].mixed && v[1].mixed && v[2].mixed) continue;
            Na3DPoint q = cornerOf(f, k);
            document->PointWorldToUCS(q);
            // If x alone applies with value 5, a corner at (1, 2, 3) in user coordinates becomes
            // (5, 2, 3) before it goes back to world coordinates.
            if (v[0].applies()) q.x = v[0].value;
            if (v[1].applies()) q.y = v[1].value;
            if (v[2].applies()) q.z = v[2].value;
            document->PointUCSToWorld(q);
            f->triangle().setPoint(q, k);
        }
        composite->add(record);
    }
}
