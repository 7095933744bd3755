/*
 * Merges the values of the selected height fields into one set of dialog values, checks the edited
 * sizes and writes them back to the figures. Gathering records which values differ between
 * figures, and applying leaves those alone, so a mixed selection keeps its differences. Positions
 * and angles pass through the document's user coordinate system in both directions, with degrees
 * on the dialog side and radians in the field. Total width and depth exist only here: the field
 * stores cell sizes, and the number of gaps between grid points converts between the two.
 */
#include "figures/basic/NaHFieldProperties.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DVHFieldCPropCommand.h"
#include "figures/basic/Na3DViewHField.h"
#include "foundation/NaOpenGLTexture.h"

namespace {
constexpr double kToDegrees = 57.29577951308230155;
constexpr double kToRadians = 0.0174532925199433;

// The cast is unchecked, so every figure handed to the functions below must be a height field.
Na3DViewHField* hf(Na3DViewFigureBase* f) {
    return static_cast<Na3DViewHField*>(f);
}

struct Extent {
    double width, depth, height;
    bool relief;
};
// Extents count the gaps between grid points, not the points: 5 columns with a cell width of 2
// give a width of 4 * 2 = 8, and a single column gives 0.
Extent extentOf(Na3DViewHField* f) {
    NaHField& h = f->field();
    uint32_t c, r;
    h.getGridSize(c, r);
    float w, d, maxH, minH;
    h.getSize(w, d);
    h.getHeightRange(maxH, minH);
    // An empty grid has no heights to span, so its stored range is ignored.
    const double height = c > 0 && r > 0 ? static_cast<double>(maxH) - minH : 0.0;
    // The count is unsigned, so without the test 0 - 1 would wrap to 4294967295.
    const double width = static_cast<double>(w) * (c > 0 ? c - 1 : 0);
    const double depth = static_cast<double>(d) * (r > 0 ? r - 1 : 0);
    // Relief: heights that differ by more than NaEpsilon as it stands for a field of this size.
    const double size = std::max({width, depth, height});
    return {width, depth, height, height > naLengthTolerance(NaEpsilon, size)};
}
}  // namespace

NaHFieldProperties naGatherHFieldProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                            CTalvixDoc* document) {
    NaHFieldProperties p;
    if (figures.empty()) return p;
    p.material = naGatherMaterial(figures);
    // The first figure supplies the reference for both check boxes; a later figure that disagrees
    // only raises the mixed flag and leaves the value as it is.
    Na3DViewHField* first = hf(figures[0]);
    p.smooth = first->isSmoothShading();
    p.face = first->getBoundingBoxOnly() == 0;
    double firstValues[9] = {};
    for (size_t i = 0; i < figures.size(); ++i) {
        Na3DViewHField* f = hf(figures[i]);
        if (f->isSmoothShading() != p.smooth) p.smoothMixed = true;
        if ((f->getBoundingBoxOnly() == 0) != p.face) p.faceMixed = true;
        // This must be a copy: getPosition returns a reference, and converting through that would
        // move the figure itself.
        Na3DPoint o = f->field().getPosition();
        document->PointWorldToUCS(o);
        double ax, ay, az;
        f->field().getRotation(ax, ay, az);
        document->AnglesWorldToUCS(ax, ay, az);
        const Extent e = extentOf(f);
        p.anyRelief |= e.relief;
        const double values[9] = {
            o.x,     o.y,     o.z,     ax * kToDegrees, ay * kToDegrees, az * kToDegrees,
            e.width, e.depth, e.height};
        // The order must match the values array above and the second table after the loop, because
        // all three are walked with the same index.
        NaPropertyNumber* fields[9] = {&p.origin[0], &p.origin[1], &p.origin[2],
                                       &p.angles[0], &p.angles[1], &p.angles[2],
                                       &p.width,     &p.depth,     &p.height};
        for (int k = 0; k < 9; ++k) {
            fields[k]->take(values[k]);
            if (i == 0) firstValues[k] = values[k];
        }
    }
    NaPropertyNumber* fields[9] = {&p.origin[0], &p.origin[1], &p.origin[2],
                                   &p.angles[0], &p.angles[1], &p.angles[2],
                                   &p.width,     &p.depth,     &p.height};
    // The origin and the extents are lengths; the angles are not.
    const double size = naFiguresSize(figures);
    // Settling waits until every figure's value has been taken. Indices 3 to 5 are the angles; the
    // others also pass the size of the selection.
    for (int k = 0; k < 9; ++k) {
        if (k >= 3 && k < 6)
            fields[k]->settle(firstValues[k]);
        else
            fields[k]->settle(firstValues[k], size);
    }
    p.statistics = naHFieldStatistics(figures);
    return p;
}

// One figure reports its grid and face count, while any other number reports only how many there
// are. Below that comes a heading for each texture channel in use, with the texture names found in
// it.
std::wstring naHFieldStatistics(const std::vector<Na3DViewFigureBase*>& figures) {
    std::wostringstream out;
    if (figures.size() == 1) {
        uint32_t c, r;
        hf(figures[0])->field().getGridSize(c, r);
        // A grid of 5 x 4 points has 4 * 3 = 12 faces. The test keeps an empty grid from wrapping
        // the unsigned subtraction.
        const unsigned long faces =
            c > 0 && r > 0 ? static_cast<unsigned long>(c - 1) * (r - 1) : 0;
        out << L"横:" << c << L"\r\n" << L"縦：" << r << L"\r\n" << L"面数：" << faces << L"\r\n";
    } else {
        out << figures.size() << L"個の高さマップ\r\n";
    }
    // Indexed by texture channel, so the order must follow the channel numbers and kChannels must
    // not exceed 7.
    static const wchar_t* const kLabels[7] = {L"標準テクスチャ：",   L"凹凸テクスチャ：",
                                              L"透明度テクスチャ：", L"光沢テクスチャ：",
                                              L"反射率テクスチャ：", L"クリッピングテクスチャ：",
                                              L"発光テクスチャ："};
    for (int k = 0; k < Na3DViewHField::kChannels; ++k) {
        bool any = false;
        // The set lists a texture shared by several fields once and puts the names in sorted
        // order.
        std::set<std::wstring> names;
        for (Na3DViewFigureBase* f : figures) {
            NaHFieldTexMapping* m = hf(f)->getTexture(k);
            if (!m) continue;
            // A mapping without a texture still counts, so its channel gets a heading with no name
            // below it.
            any = true;
            if (m->texture) names.insert(m->texture->m_name);
        }
        if (!any) continue;
        out << L"\r\n" << kLabels[k] << L"\r\n";
        for (const std::wstring& n : names) out << n << L"\r\n";
    }
    return out.str();
}

std::wstring naCheckHFieldProperties(const NaHFieldProperties& p) {
    const wchar_t* message = L"大きさは、0より大きな値を指定して下さい。";
    // The test is made in float, the precision in which cell sizes and heights are stored, so a
    // double too small for a float counts as zero here.
    if (p.width.applies() && static_cast<float>(p.width.value) < 1e-6f) return message;
    if (p.depth.applies() && static_cast<float>(p.depth.value) < 1e-6f) return message;
    if (p.height.applies() && p.anyRelief && static_cast<float>(p.height.value) < 1e-6f)
        return message;
    return {};
}

void naApplyHFieldProperties(const NaHFieldProperties& p,
                             const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document,
                             NaCommandComposite* composite) {
    // Lives until the function returns, so its scope spans the changes to all the figures.
    NaDocumentUpdate update(document);
    for (Na3DViewFigureBase* base : figures) {
        Na3DViewHField* f = hf(base);
        NaHField& h = f->field();
        uint32_t columns, rows;
        h.getGridSize(columns, rows);
        // Built before any setter runs, while the figure still has its old state; the flag says
        // whether the heights are about to be edited too.
        composite->add(new Na3DVHFieldCPropCommand(f, p.height.applies()));
        if (!p.material.mixed) f->setMaterial(p.material.material);
        if (!p.smoothMixed) f->setSmoothShading(p.smooth);
        // Starts from the figure's own position in user coordinates and replaces only the
        // components that apply, so changing x alone keeps each figure's y and z. With all three
        // mixed the position is not rewritten at all.
        if (!(p.origin[0].mixed && p.origin[1].mixed && p.origin[2].mixed)) {
            Na3DPoint o = h.getPosition();
            document->PointWorldToUCS(o);
            if (p.origin[0].applies()) o.x = p.origin[0].value;
            if (p.origin[1].applies()) o.y = p.origin[1].value;
            if (p.origin[2].applies()) o.z = p.origin[2].value;
            document->PointUCSToWorld(o);
            h.setPosition(o);
        }
        // Works like the origin, but on all three angles together, since one angle changed in a
        // turned coordinate system can alter several world angles.
        if (!(p.angles[0].mixed && p.angles[1].mixed && p.angles[2].mixed)) {
            double a[3];
            h.getRotation(a[0], a[1], a[2]);
            document->AnglesWorldToUCS(a[0], a[1], a[2]);
            for (int k = 0; k < 3; ++k)
                if (p.angles[k].applies()) a[k] = p.angles[k].value * kToRadians;
            document->AnglesUCSToWorld(a[0], a[1], a[2]);
            h.setRotation(a[0], a[1], a[2]);
        }
        if (p.width.applies() || p.depth.applies()) {
            float w, d;
            // Starting from the current cell size lets a dimension that does not apply go back
            // unchanged. A width of 8 over 5 columns gives a cell width of 8 / 4 = 2.
            h.getSize(w, d);
            // A grid of one column or row has no extent to divide.
            if (p.width.applies() && columns > 1)
                w = static_cast<float>(p.width.value / (columns - 1));
            if (p.depth.applies() && rows > 1) d = static_cast<float>(p.depth.value / (rows - 1));
            h.setSize(w, d);
        }
        if (p.height.applies()) {
            float maxH, minH;
            h.getHeightRange(maxH, minH);
            const double range = static_cast<double>(maxH) - minH;
            // A field with relief (as its statistics judge it) takes the new height.
            float w, d;
            h.getSize(w, d);
            const double size =
                std::max({static_cast<double>(w) * (columns > 0 ? columns - 1 : 0),
                          static_cast<double>(d) * (rows > 0 ? rows - 1 : 0), range});
            // The relief test also keeps a range of zero out of the division below.
            if (columns > 0 && rows > 0 && range > naLengthTolerance(NaEpsilon, size)) {
                // Heights are scaled about zero, not about the lowest point: heights from 2 to 6
                // with a new height of 8 get the factor 2 and run from 4 to 12.
                const double scale = p.height.value / range;
                for (uint32_t r = 0; r < rows; ++r) {
                    float* row = h.getRow(r);
                    for (uint32_t c = 0; c < columns; ++c)
                        row[c] = static_cast<float>(row[c] * scale);
                }
                // The loop writes straight into the grid rows, which leaves the stored maximum and
                // minimum stale until this call.
                h.updateHeightRange();
            }
        }
        // The sense is inverted: drawing faces means that bounding-box-only is off.
        if (!p.faceMixed) f->setBoundingBoxOnly(p.face ? 0 : 1);
    }
}
