/*
 * Supplies drawing settings, arrowheads and the editing steps that several figure kinds have in
 * common. The settings are read through prefs(), and the numeric ones are clamped on each read, so
 * drawing code gets a value in range. The editing helpers act on the document, group or points at
 * once; naReplaceByPieces and naMoveByRule also hand back what an undo needs. naCutCrossings only
 * computes.
 */
#include "figures/basic/NaBasicFigureCommon.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/CTalvixApp.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaPointTransfer.h"
#include "figures/NaModelTolerance.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
const NaApplicationPrefs& prefs() {
    // Used only while no application exists; otherwise the returned reference leads to the
    // application's own settings.
    static const NaApplicationPrefs defaults;
    CTalvixApp* app = CTalvixApp::instance();
    return app ? app->settings().app : defaults;
}
}  // namespace

int naPointSizeSetting() {
    return std::clamp(prefs().pointSize, 1, 20);
}

bool naPointRectSetting() {
    return prefs().pointRect;
}

int naArcDivAngleSetting() {
    return std::clamp(prefs().arcDivAngle, 1, 180);
}

int naMainTextureKind() {
    CTalvixApp* app = CTalvixApp::instance();
    Na3DViewManager* vm = app ? app->GetViewManager() : nullptr;
    return vm ? std::clamp(vm->getTextureKind(), 0, 6) : 0;
}

uint32_t naDiffuseOf(const Na3DViewMaterial* material) {
    return material ? material->m_diffuseColor : 0x00FFFFFF;
}

void naDrawArrowhead(const Na3DPoint& tip, const Na3DPoint& direction, double length) {
    // Any direction a line has, however short the line (the arrow's length is the view's).
    const Na3DPoint d = naDirection(direction, 0.0);
    double ax = 0, ay = 0;
    if (d == Na3DPoint() || !getRotateAnglesZToDirection(ax, ay, d)) return;
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, 0);
    const double c = 0.5 * length, e = -0.866 * length;
    const Na3DPoint barbs[4] = {{c, 0, e}, {-c, 0, e}, {0, c, e}, {0, -c, e}};
    // 0.5 and 0.866 are the sine and cosine of 30 degrees, so a barb is as long as `length`: for
    // 10 the first is (5, 0, -8.66), behind the tip in a frame whose z axis r turns onto d.
    glBegin(GL_LINES);
    for (const Na3DPoint& b : barbs) {
        Na3DHVector in, out;
        in.set(b.x, b.y, b.z, 1);
        r.transformVector(out, in);
        glVertex3d(tip.x, tip.y, tip.z);
        glVertex3d(tip.x + out.x, tip.y + out.y, tip.z + out.z);
    }
    glEnd();
}

void naAddToGroupWithBoneData(Na3DViewFigureGroup* group, Na3DViewFigureBase* figure) {
    if (!group) return;
    group->addFigure(figure, new Na3DViewFigureGroup::OneFigData);
    if (group->isBone()) group->rebuildBoneData(figure);
}

NaCommandBase* naReplaceByPieces(CTalvixDoc* doc, int index, Na3DViewFigureGroup* group,
                                 const std::vector<Na3DViewFigureBase*>& pieces,
                                 std::vector<int>& newIndices) {
    auto* composite = new NaCommandComposite;
    auto* add = new NaAddCommand(doc);
    for (Na3DViewFigureBase* piece : pieces) {
        naAddToGroupWithBoneData(group, piece);
        doc->m_figures.push_back(piece);
        add->addFigure(static_cast<int>(doc->m_figures.size()) - 1);
        // Minus two because erasing the cut figure shifts everything after it down by one. With 5
        // figures and index 2, the first piece is stored at 5 and recorded in `add` as 5, but
        // reported as 4.
        newIndices.push_back(static_cast<int>(doc->m_figures.size()) - 2);
    }
    composite->add(add);
    // The pieces went to the end of the list, so `index` still names the cut figure here.
    composite->add(doc->EraseFigures({index}));
    return composite;
}

NaDocumentUpdate::NaDocumentUpdate(CTalvixDoc* document) : m_document(document) {
    if (m_document && m_document->getViewHooks()) m_document->getViewHooks()->beginUpdate();
}

// The hooks are looked up again here, so they must not be attached or detached during the object's
// lifetime if the two calls are to pair up.
NaDocumentUpdate::~NaDocumentUpdate() {
    if (m_document && m_document->getViewHooks()) m_document->getViewHooks()->endUpdate();
}

std::vector<Na3DPoint> naCutCrossings(const Na3DSegment& segment,
                                      const std::vector<Na3DSegment>& cutPath) {
    const Na3DPoint& s = segment.getPoint0();
    const Na3DPoint along = segment.getPoint1() - s;
    std::vector<Na3DPoint> kept;
    for (size_t k = 0; k + 1 < cutPath.size(); ++k) {
        const Na3DSegment& p = cutPath[k];
        const Na3DSegment& q = cutPath[k + 1];
        const Na3DTriangle a(p.getPoint0(), p.getPoint1(), q.getPoint0());
        const Na3DTriangle b(p.getPoint1(), q.getPoint0(), q.getPoint1());
        Na3DPoint x;
        if (!intersectSegmentInteriorTrianglePlane(x, segment, a)) continue;
        // a and b share the diagonal p1-q0; one joint test keeps a point lying on it from being
        // added twice.
        if (!isPointInTriangle(x, a) && !isPointInTriangle(x, b)) continue;
        // Not behind the segment's start: NaEpsilon on the projection onto `along` (an area) as
        // it stands for a segment of this length.
        if (dotProduct(x - s, along) < -naAreaTolerance(NaEpsilon, along.length())) continue;
        kept.push_back(x);
    }
    if (kept.empty()) return kept;
    std::vector<Na3DPoint*> pointers;
    // The pointers are taken only once `kept` is complete, since a later push_back could move its
    // elements.
    for (Na3DPoint& x : kept) pointers.push_back(&x);
    std::vector<int> order;
    if (!sortPointsAlongDirection(order, pointers, along)) return {};
    std::vector<Na3DPoint> sorted;
    for (int i : order) sorted.push_back(kept[i]);
    return sorted;
}

void naMoveByRule(const std::vector<Na3DPoint*>& points, std::vector<Na3DPoint>& displacements,
                  std::vector<int>& indices, NaPointTransfer& rule) {
    const size_t n = std::min(displacements.size(), indices.size());
    std::vector<Na3DPoint> origins(n);
    std::vector<bool> valid(n, false);
    // Origins are copied first because the listed points may themselves move in the loop below. An
    // index that names no point contributes nothing.
    for (size_t j = 0; j < n; ++j) {
        const int i = indices[j];
        if (i < 0 || static_cast<size_t>(i) >= points.size()) continue;
        origins[j] = *points[i];
        valid[j] = true;
    }
    NaPointBounds box;
    for (const Na3DPoint* p : points) box.add(*p);
    const double size = box.extent();
    std::vector<Na3DPoint> moves;
    std::vector<int> moved;
    for (size_t k = 0; k < points.size(); ++k) {
        Na3DPoint sum;
        for (size_t j = 0; j < n; ++j) {
            if (!valid[j]) continue;
            Na3DPoint c;
            rule.transferPoint(c, *points[k], displacements[j], origins[j]);
            sum += c;
        }
        // A sum too small for a figure of this size is neither applied nor recorded, so the
        // returned lists match the changes to the points.
        if (!naNoMove(sum, size)) {
            *points[k] += sum;
            moves.push_back(sum);
            moved.push_back(static_cast<int>(k));
        }
    }
    displacements = std::move(moves);
    indices = std::move(moved);
}
