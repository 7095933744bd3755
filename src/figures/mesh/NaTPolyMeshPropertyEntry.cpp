/*
 * Fills the mesh property dialog and carries its answer back to the meshes. editProperties runs
 * the whole path: initialMeshProperties reads the selection into one value struct,
 * computeMeshStatistics and meshStatisticsText supply its text, the dialog edits the struct in
 * place, and applyMeshProperties writes it out after OK. validateMeshProperties is called by the
 * dialog before it closes, because it turns the typed angle into the number that is applied. The
 * differ flags link the stages: an item still flagged at the end is left as it is on the meshes.
 */
#include "figures/mesh/NaTPolyMeshPropertyEntry.h"

// The kernel's loop header first: Qt's keyword macros would otherwise rewrite it.
#include "mesh/NaPolyLine.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/NaModelTolerance.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DVTPolyMeshCPropCommand.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/ui/NaTPolyMeshPropertyDlg.h"
#include "foundation/NaOpenGLTexture.h"
#include "mesh/NaTPolyMeshOperations.h"

namespace {

// Indexed by texture channel, in step with NaTPolyMeshStatistics::textures. Both arrays have seven
// entries, so kChannels must not grow past 7 without extending both.
const wchar_t* const kChannelLabels[7] = {
    L"標準テクスチャ：",   L"凹凸テクスチャ：",         L"透明度テクスチャ：", L"光沢テクスチャ：",
    L"反射率テクスチャ：", L"クリッピングテクスチャ：", L"発光テクスチャ："};

}  // namespace

// Works in two passes: counts, area, open borders and texture names first, then volume and
// centroid if the selection is closed. A mesh without a solid is counted in `meshes` but adds
// nothing else.
NaTPolyMeshStatistics computeMeshStatistics(const std::vector<Na3DViewTPolyMesh*>& meshes) {
    NaTPolyMeshStatistics st;
    st.meshes = static_cast<int>(meshes.size());
    for (Na3DViewTPolyMesh* m : meshes) {
        NaTPolyMesh* s = m->getSolid();
        if (!s) continue;
        st.points += s->getPointCount();
        st.triangles += s->getTriangleCount();
        for (int i = 0; i < s->getTriangleCount(); ++i) {
            Na3DTriangle t;
            s->getTriangle(t, i);
            st.area += t.getArea();
        }
        NaPolyLine border;
        if (s->getBorderLoops(border)) st.someOpen = true;
        for (int c = 0; c < Na3DViewTPolyMesh::kChannels; ++c) {
            const Na3DViewTPolyMesh::TexList* list = m->getTexList(c);
            if (!list) continue;
            for (const NaTriangleTexCoords* r : *list)
                if (r && r->texture) st.textures[c].insert(r->texture->m_name);
        }
    }
    // The sum of tetrahedra below is independent of the origin only for a closed surface, so one
    // open mesh ends the work for the whole selection. Volume, centroid and size keep their
    // defaults.
    if (st.someOpen) return st;
    // Six times the signed volumes of the tetrahedra (origin, a, b, c) and their centroids.
    double S = 0;
    Na3DPoint R, weighted;
    for (Na3DViewTPolyMesh* m : meshes) {
        NaTPolyMesh* s = m->getSolid();
        if (!s) continue;
        for (int i = 0; i < s->getTriangleCount(); ++i) {
            Na3DTriangle t;
            s->getTriangle(t, i);
            const Na3DPoint &a = t.getPoint0(), &b = t.getPoint1(), &c = t.getPoint2();
            for (const Na3DPoint* p : {&a, &b, &c})
                st.size = std::max({st.size, std::fabs(p->x), std::fabs(p->y), std::fabs(p->z)});
            // For the corners (1,0,0), (0,1,0), (0,0,1) v is 1, six times that tetrahedron's
            // volume. Its other three faces contain the origin and give 0, so S is 1, the volume
            // 1/6 and R / S is (0.25, 0.25, 0.25).
            const double v = dotProduct(a, crossProduct(b, c));
            S += v;
            R += (a + b + c) * 0.25 * v;
            weighted += (a + b + c) * (1.0 / 3.0) * t.getArea();
        }
    }
    st.volume = S / 6;
    // S sums triple products taken from the origin: it is none below NaEpsilon as that stands
    // for coordinates of this magnitude.
    if (std::fabs(S) > naVolumeTolerance(NaEpsilon, st.size)) {
        // Triangles wound inwards make S negative and flip R with it, so the quotient is still the
        // centroid; the volume keeps its negative sign.
        st.centroid = R * (1.0 / S);
        st.centroidKnown = true;
    } else if (st.area > 0) {
        // A flat or degenerate closed mesh: the centroid of its area.
        st.centroid = weighted * (1.0 / st.area);
        st.centroidKnown = true;
    }
    return st;
}

std::wstring meshStatisticsText(const NaTPolyMeshStatistics& s) {
    std::wostringstream out;  // six significant digits, as the stream writes by default
    const wchar_t* nl = L"\r\n";
    auto centroid = [&](const wchar_t* open, const wchar_t* close) {
        // A closed mesh without any area has no centroid to show.
        if (!s.centroidKnown) {
            out << L"—";
            return;
        }
        // At size 1000 a component under 1e-9 prints as 0. The volume limit below grows with the
        // cube of the size and is 0.001 there.
        const auto shown = [&](double v) { return std::fabs(v) < s.size * 1e-12 ? 0.0 : v; };
        out << open << shown(s.centroid.x) << L" , " << shown(s.centroid.y) << L" , "
            << shown(s.centroid.z) << close;
    };
    const double volumeShown =
        std::fabs(s.volume) < s.size * s.size * s.size * 1e-12 ? 0.0 : s.volume;
    if (s.meshes <= 1) {
        out << L"頂点数:" << s.points << nl;
        out << L"三角形数：" << s.triangles << nl;
        out << L"面積(表側のみ）：" << s.area << nl;
        if (s.someOpen)
            out << L"体積：閉じていません。" << nl << L"重心：閉じていません。" << nl;
        else {
            out << L"体積：" << volumeShown << nl << L"重心：";
            centroid(L"（", L"）");
            out << nl;
        }
    } else {
        out << s.meshes << L"個の三角形メッシュ" << nl;
        out << L"総頂点数:" << s.points << nl;
        out << L"総三角形数：" << s.triangles << nl;
        out << L"総面積(表側のみ）：" << s.area << nl;
        if (s.someOpen)
            out << L"総体積：閉じていない三角形メッシュがあります。" << nl
                << L"重心：閉じていない三角形メッシュがあります。" << nl;
        else {
            out << L"総体積：" << volumeShown << nl << L"重心：";
            centroid(L" (", L") ");
            out << nl;
        }
    }
    for (int c = 0; c < 7; ++c) {
        if (s.textures[c].empty()) continue;
        out << nl << kChannelLabels[c] << nl;
        // The set yields a name once, in sorted order, however many triangles or meshes use it.
        for (const std::wstring& name : s.textures[c]) out << name << nl;
    }
    return out.str();
}

NaTPolyMeshPropertyValues initialMeshProperties(const std::vector<Na3DViewTPolyMesh*>& meshes) {
    NaTPolyMeshPropertyValues v;
    if (meshes.empty()) return v;
    Na3DViewTPolyMesh* first = meshes.front();
    v.smooth = first->m_smoothDrawing ? 1 : 0;
    v.drawingMethod = first->m_drawingMethod;
    v.smoothingAngle = static_cast<float>(first->m_smoothingAngle);
    double lo = first->m_smoothingAngle, hi = first->m_smoothingAngle;
    for (Na3DViewTPolyMesh* m : meshes) {
        // Materials are compared by pointer, so two materials of equal colour still count as
        // different.
        v.materialsDiffer = v.materialsDiffer || m->getMaterial() != first->getMaterial();
        v.smoothDiffers = v.smoothDiffers || m->m_smoothDrawing != first->m_smoothDrawing;
        v.methodsDiffer = v.methodsDiffer || m->m_drawingMethod != first->m_drawingMethod;
        lo = std::min(lo, m->m_smoothingAngle);
        hi = std::max(hi, m->m_smoothingAngle);
    }
    // The spread over the whole selection decides: 30, 30 and 45 degrees give 15, and the angle
    // field then starts blank.
    v.anglesDiffer = hi - lo > NaEpsilon;
    v.material = first->getMaterial();
    v.colour = v.material ? v.material->m_diffuseColor : 0x00FFFFFF;
    std::wostringstream angle;
    angle << v.smoothingAngle;
    v.angleText = v.anglesDiffer ? std::wstring() : angle.str();
    v.statistics = meshStatisticsText(computeMeshStatistics(meshes));
    return v;
}

std::wstring validateMeshProperties(NaTPolyMeshPropertyValues& values) {
    // The field is blank while the angles disagree and nobody has typed; parsing that text would
    // refuse OK, so it is skipped.
    if (values.anglesDiffer) return {};
    std::wistringstream in(values.angleText);
    double a = 0;
    if (!(in >> a)) return L"数字を入力してください。";
    wchar_t rest = 0;
    // Extraction skips white space, so "45 " passes, while a leftover character as in "45x" is
    // refused.
    if (in >> rest) return L"数字を入力してください。";
    if (a < 0 || a > 180) return L"0 から 180 までの数値を入力してください。";
    values.smoothingAngle = static_cast<float>(a);
    return {};
}

void applyMeshProperties(NaCommandComposite* composite,
                         const std::vector<Na3DViewTPolyMesh*>& meshes,
                         const NaTPolyMeshPropertyValues& values, CTalvixDoc* doc) {
    NaDocumentViewHooks* hooks = doc ? doc->getViewHooks() : nullptr;
    if (hooks) hooks->beginUpdate();
    for (Na3DViewTPolyMesh* m : meshes) {
        auto* c = new Na3DVTPMCommandComposite(m);
        // The snapshot is made before the setters below run, so that undo has the mesh's earlier
        // values.
        c->add(new Na3DVTPolyMeshCPropCommand(m));
        if (!values.materialsDiffer) m->setMaterial(values.material);
        if (!values.methodsDiffer) m->m_drawingMethod = values.drawingMethod;
        if (!values.smoothDiffers) m->m_smoothDrawing = values.smooth == 1;
        if (!values.anglesDiffer) m->m_smoothingAngle = values.smoothingAngle;
        if (m->m_smoothDrawing) {
            // An override cursor needs a GUI application object; under a plain QCoreApplication,
            // or none, the cursor is left alone. Setting and restoring work on a stack and must
            // stay paired.
            const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
            if (gui) QApplication::setOverrideCursor(Qt::WaitCursor);
            // Runs after the smoothing angle is stored, so that the new normals can follow it.
            m->meshDrawObject()->recalcNormals();
            if (gui) QApplication::restoreOverrideCursor();
        }
        composite->add(c);
    }
    if (hooks) hooks->endUpdate();
}

// Returns false for an empty selection or a cancelled dialog, with nothing added to `composite`.
bool Na3DViewTPolyMesh::editProperties(NaCommandComposite* composite,
                                       const std::vector<Na3DViewTPolyMesh*>& meshes,
                                       CTalvixDoc* doc) {
    if (meshes.empty()) return false;
    // The dialog keeps a reference to these values and writes into them while it is open, so they
    // must be declared before it. After Cancel they may hold partial edits, which are dropped
    // here.
    NaTPolyMeshPropertyValues values = initialMeshProperties(meshes);
    NaTPolyMeshPropertyDlg dialog(values, doc, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    applyMeshProperties(composite, meshes, values, doc);
    return true;
}
