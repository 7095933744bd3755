/*
 * Keeps the state of a NURBS surface figure and rebuilds the data it is drawn from. Changes of
 * shape end in refreshDisplay, which renews the wire data each time but the triangles only while
 * surface display is on and no change is pending; endChange then catches up on what was put off.
 * Trim curves and texture mappings belong to the figure, so assign copies them deeply. Whether
 * trims exist decides how triangles, wires, boxes and the transform's undo record are made.
 */
#include "figures/nurbs/Na3DViewNurbsSurface.h"

#include <algorithm>
#include <cmath>

#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/nurbs/Na3DVNSurfaceDrawObject.h"
#include "figures/nurbs/NaNurbsFigureEnvironment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"

// ---- construction ---------------------------------------------------------------------------

Na3DViewNurbsSurface::Na3DViewNurbsSurface() = default;

Na3DViewNurbsSurface::Na3DViewNurbsSurface(Na3DNurbsSurface* surface, Na3DViewMaterial* material) {
    m_geometry = surface;
    m_material = material;
    updateCornerFlags();
    refreshDisplay();
}

Na3DViewNurbsSurface::Na3DViewNurbsSurface(Na3DViewNurbsSurface& other) {
    // The members start from their in-class defaults, so assign finds null channels and no trims
    // to delete.
    assign(&other);
}

Na3DViewNurbsSurface::~Na3DViewNurbsSurface() {
    clearTrimCurves();
    // Mappings stored through setTexture are deleted here, so nobody else may delete one while it
    // is still in a channel.
    for (NaSurfaceTexMapping*& m : m_channels) {
        delete m;
        m = nullptr;
    }
}

void Na3DViewNurbsSurface::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewNurbsSurface*>(other);
    // A figure of another type is ignored. Assigning to itself must stop here, because the trims
    // and mappings are deleted below before their copies are made.
    if (!o || o == this) return;
    assignBase(o);
    // A pending change would make refreshDisplay at the end skip the triangles, leaving those of
    // the old surface.
    m_changePending = false;
    m_divisions = o->m_divisions;
    m_wireframeDisplay = o->m_wireframeDisplay;
    m_surfaceDisplay = o->m_surfaceDisplay;
    m_controlPolygonDisplay = o->m_controlPolygonDisplay;
    for (int i = 0; i < kChannelCount; ++i) {
        delete m_channels[i];
        m_channels[i] = o->m_channels[i] ? new NaSurfaceTexMapping(*o->m_channels[i]) : nullptr;
    }
    clearTrimCurves();
    // addTrimCurve extends both lists, with null for a missing partner, so pair k stays pair k in
    // the copy.
    for (size_t k = 0; k < o->m_trims3D.size(); ++k)
        addTrimCurve(o->m_trims3D[k] ? new Na3DNurbsCurve(*o->m_trims3D[k]) : nullptr,
                     k < o->m_trims2D.size() && o->m_trims2D[k]
                         ? new Na2DNurbsCurve(*o->m_trims2D[k])
                         : nullptr);
    // The bits number the break lines of the former surface and mean nothing for the new one.
    m_breakSelection.clear();
    updateCornerFlags();
    refreshDisplay();
}

Na3DViewFigureBase* Na3DViewNurbsSurface::clone() {
    return new Na3DViewNurbsSurface(*this);
}

Na3DFigure* Na3DViewNurbsSurface::cloneGeometry() {
    // Copies the surface alone; the trims are not part of the geometry.
    return surface() ? new Na3DNurbsSurface(*surface()) : nullptr;
}

void Na3DViewNurbsSurface::copyDisplayAttributes(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewNurbsSurface*>(other);
    if (!o || o == this) return;
    m_wireframeDisplay = o->m_wireframeDisplay;
    m_surfaceDisplay = o->m_surfaceDisplay;
    m_controlPolygonDisplay = o->m_controlPolygonDisplay;
    m_divisions = o->m_divisions;
    // The trims count as display attributes here. Nothing is refreshed, so the cache keeps its old
    // data until the caller has it rebuilt.
    clearTrimCurves();
    for (size_t k = 0; k < o->m_trims3D.size(); ++k)
        addTrimCurve(o->m_trims3D[k] ? new Na3DNurbsCurve(*o->m_trims3D[k]) : nullptr,
                     k < o->m_trims2D.size() && o->m_trims2D[k]
                         ? new Na2DNurbsCurve(*o->m_trims2D[k])
                         : nullptr);
}

// ---- trims ----------------------------------------------------------------------------------

void Na3DViewNurbsSurface::addTrimCurve(Na3DNurbsCurve* model, Na2DNurbsCurve* parameter) {
    m_trims3D.push_back(model);
    m_trims2D.push_back(parameter);
}

void Na3DViewNurbsSurface::getTrimCurves(std::vector<Na3DNurbsCurve*>& model,
                                         std::vector<Na2DNurbsCurve*>& parameter) const {
    // Hands out the pointers, not copies: the curves stay the figure's and are gone after
    // clearTrimCurves.
    model = m_trims3D;
    parameter = m_trims2D;
}

void Na3DViewNurbsSurface::clearTrimCurves() {
    for (size_t k = 0; k < m_trims3D.size(); ++k) {
        delete m_trims3D[k];
        if (k < m_trims2D.size()) delete m_trims2D[k];
    }
    for (size_t k = m_trims3D.size(); k < m_trims2D.size(); ++k) delete m_trims2D[k];
    // isTrimmed goes by whether the lists are empty, so deleting the curves alone would leave the
    // figure trimmed, with dangling pointers.
    m_trims3D.clear();
    m_trims2D.clear();
}

std::vector<NaSurfaceDisplayCache::Trim> Na3DViewNurbsSurface::trimList() const {
    std::vector<NaSurfaceDisplayCache::Trim> trims;
    // The longer list sets the count and the missing partner becomes null: 2 model curves and 3
    // parameter curves give 3 entries, the last without a model curve. The entries only borrow the
    // curves.
    const size_t count = std::max(m_trims3D.size(), m_trims2D.size());
    for (size_t k = 0; k < count; ++k) {
        NaSurfaceDisplayCache::Trim t;
        t.model = k < m_trims3D.size() ? m_trims3D[k] : nullptr;
        t.parameter = k < m_trims2D.size() ? m_trims2D[k] : nullptr;
        trims.push_back(t);
    }
    return trims;
}

// ---- textures -------------------------------------------------------------------------------

NaSurfaceTexMapping* Na3DViewNurbsSurface::getTexture(int channel) const {
    return channel >= 0 && channel < kChannelCount ? m_channels[channel] : nullptr;
}

void Na3DViewNurbsSurface::setTexture(NaSurfaceTexMapping* mapping, int channel) {
    // An index outside 0 to 6 stores nothing, and the mapping then stays with the caller.
    if (channel >= 0 && channel < kChannelCount) m_channels[channel] = mapping;
}

bool Na3DViewNurbsSurface::hasTexture() const {
    for (const NaSurfaceTexMapping* m : m_channels)
        if (m) return true;
    return false;
}

NaSurfaceTexMapping* Na3DViewNurbsSurface::getCurrentChannelTexture() const {
    return getTexture(NaNurbsFigureEnvironment::displayedTextureChannel());
}

NaOpenGLTexture* Na3DViewNurbsSurface::getDisplayedTexture(int element) {
    (void)element;
    const NaSurfaceTexMapping* m = getCurrentChannelTexture();
    return m ? m->texture : nullptr;
}

void Na3DViewNurbsSurface::removeTexture(NaOpenGLTexture* texture) {
    // A null texture clears every channel. The loop takes references so that the slot itself
    // becomes null and the destructor does not delete the mapping again.
    for (NaSurfaceTexMapping*& m : m_channels) {
        if (m && (!texture || m->texture == texture)) {
            delete m;
            m = nullptr;
        }
    }
}

unsigned Na3DViewNurbsSurface::getTextureChannelMask(NaOpenGLTexture* texture) {
    // Bit i stands for channel i, and a null texture matches any mapping: with channels 0 and 2 in
    // use the mask is 1 + 4 = 5.
    unsigned mask = 0;
    for (int i = 0; i < kChannelCount; ++i)
        if (m_channels[i] && (!texture || m_channels[i]->texture == texture)) mask |= 1u << i;
    return mask;
}

// ---- display data ---------------------------------------------------------------------------

void Na3DViewNurbsSurface::updateTessellation() {
    // Builds without looking at m_surfaceDisplay or m_changePending; refreshDisplay and endChange
    // test them before calling.
    const Na3DNurbsSurface* s = surface();
    if (!s) return;
    if (isTrimmed())
        m_cache.updateTrimmed(*s, trimList(), m_divisions);
    else
        m_cache.updateGrid(*s, m_divisions);
}

void Na3DViewNurbsSurface::updateWireCache() {
    const Na3DNurbsSurface* s = surface();
    if (!s) return;
    if (isTrimmed())
        m_cache.updateOutlines(*s, trimList(), m_divisions);
    else
        m_cache.updateIsoLines(*s, m_divisions);
}

void Na3DViewNurbsSurface::refreshDisplay() {
    const Na3DNurbsSurface* s = surface();
    // Without control points in both directions there is nothing to evaluate, and the cache keeps
    // what it held.
    if (!s || s->getControlPointCount(1) == 0 || s->getControlPointCount(2) == 0) return;
    // While a change is pending only the wires follow. A drag of 50 steps then rebuilds them 50
    // times and the triangles once, in endChange.
    if (!m_changePending) {
        updateInterpolatedRows();
        if (m_surfaceDisplay) updateTessellation();
    }
    updateWireCache();
}

void Na3DViewNurbsSurface::updateDisplayData() {
    refreshDisplay();
}

bool Na3DViewNurbsSurface::getTriangle(Na3DPoint p[3], Na3DPoint n[3], int k) const {
    // The result is true for any k; whether the triangle counts is asked through isTriangleValid,
    // as widenByTriangles does.
    m_cache.getTriangle(p, n, k);
    return true;
}

// ---- boxes ----------------------------------------------------------------------------------

namespace {

// Grows the box by p, through m where given.
void addToBox(Na3DPoint p, const Na3DTMatrix* m, double& maxX, double& maxY, double& maxZ,
              double& minX, double& minY, double& minZ) {
    // p is a copy, so transforming it in place leaves the caller's point alone.
    if (m) m->transformPoint(p, p);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
    maxZ = std::max(maxZ, p.z);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    minZ = std::min(minZ, p.z);
}

void outlineBox(const std::vector<float>& pts, const Na3DTMatrix* m, double& maxX, double& maxY,
                double& maxZ, double& minX, double& minY, double& minZ) {
    // The limits start inverted so that the first point sets both: x values 1 and 3 give minX 1
    // and maxX 3. With no points the box stays inverted, its maxima below its minima.
    maxX = maxY = maxZ = -NaHugeValue;
    minX = minY = minZ = NaHugeValue;
    for (size_t i = 0; i + 2 < pts.size(); i += 3)
        addToBox(Na3DPoint(pts[i], pts[i + 1], pts[i + 2]), m, maxX, maxY, maxZ, minX, minY,
                 minZ);
}

// Widens the box by the triangles of the cache (valid ones), each corner through m where given:
// a trimmed face can bulge past its outlines (a sphere less a cap reaches beyond its rim).
void widenByTriangles(const NaSurfaceDisplayCache& cache, const Na3DTMatrix* m, double& maxX,
                      double& maxY, double& maxZ, double& minX, double& minY, double& minZ) {
    Na3DPoint p[3], n[3];
    for (int k = 0; k < cache.getTriangleCount(); ++k) {
        if (!cache.isTriangleValid(k)) continue;
        cache.getTriangle(p, n, k);
        for (const Na3DPoint& q : p) addToBox(q, m, maxX, maxY, maxZ, minX, minY, minZ);
    }
}

}  // namespace

void Na3DViewNurbsSurface::getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ,
                                               double& minX, double& minY, double& minZ,
                                               const Na3DTMatrix& m) {
    if (isTrimmed()) {
        // outlineBox resets the six values and widenByTriangles only grows them, so this order
        // must stay. Each point goes through m before it is measured, which gives a tighter box
        // than transforming a finished one.
        outlineBox(m_cache.outlinePoints(), &m, maxX, maxY, maxZ, minX, minY, minZ);
        if (hasCurrentTriangles())
            widenByTriangles(m_cache, &m, maxX, maxY, maxZ, minX, minY, minZ);
        return;
    }
    // Without a surface the six values stay as the caller passed them.
    if (surface()) surface()->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
}

void Na3DViewNurbsSurface::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                          double& minY, double& minZ) {
    if (isTrimmed()) {
        outlineBox(m_cache.outlinePoints(), nullptr, maxX, maxY, maxZ, minX, minY, minZ);
        if (hasCurrentTriangles())
            widenByTriangles(m_cache, nullptr, maxX, maxY, maxZ, minX, minY, minZ);
        return;
    }
    if (surface()) surface()->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

// ---- changes and transforms -----------------------------------------------------------------

void Na3DViewNurbsSurface::beginChange() {
    // When updates are not deferred the flag is left alone, each refresh does the full work, and
    // endChange has nothing to do.
    if (NaNurbsFigureEnvironment::deferShadedUpdates()) m_changePending = true;
}

void Na3DViewNurbsSurface::endChange() {
    if (!m_changePending) return;
    m_changePending = false;
    // Catches up on what refreshDisplay and afterMove put off: rows, triangles and box. The wires
    // are not rebuilt, as they followed each step.
    updateInterpolatedRows();
    if (m_surfaceDisplay) updateTessellation();
    if (surface()) surface()->recalcBoundingBox();
}

void Na3DViewNurbsSurface::afterMove() {
    refreshDisplay();
    if (!m_changePending && surface()) surface()->recalcBoundingBox();
}

void Na3DViewNurbsSurface::afterKnotChange() {
    // Break lines may have come or gone, so the old bits could point at other lines. Unlike
    // afterMove, the box is renewed here even while a change is pending.
    m_breakSelection.clear();
    updateCornerFlags();
    refreshDisplay();
    if (surface()) surface()->recalcBoundingBox();
}

void Na3DViewNurbsSurface::transformAll(const Na3DTMatrix& m) {
    if (!surface()) return;
    surface()->transform(m);
    // Only the model-space curves move. The parameter curves lie in the surface's u and v, which a
    // transform in space does not alter.
    for (Na3DNurbsCurve* c : m_trims3D)
        if (c) {
            c->transform(m);
            c->recalcBoundingBox();
        }
    afterMove();
}

void Na3DViewNurbsSurface::transform(const Na3DTMatrix& m) {
    transformAll(m);
}

NaCommandBase* Na3DViewNurbsSurface::makeTransformCommand(const Na3DTMatrix& m) {
    // The trims move with the surface, so a trimmed figure also records them: a geometry swap
    // alone would bring the surface back without its trims.
    NaCommandBase* command;
    // Either record is made before any point moves, while the figure still has its old shape.
    if (isTrimmed()) {
        auto* composite = new NaCommandComposite();
        composite->add(new Na3DVNSurfaceCPropCommand(this));
        composite->add(new NaChangeFigureCommand(this));
        command = composite;
    } else {
        command = new NaChangeFigureCommand(this);
    }
    // Moving the control points by an affine map moves the whole surface with them, so the knots
    // need no change.
    if (Na3DNurbsSurface* s = surface()) {
        const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
        for (int iv = 0; iv < nv; ++iv)
            for (int iu = 0; iu < nu; ++iu) {
                Na3DPoint p;
                if (!s->getControlPoint(p, iu, iv)) continue;
                m.transformPoint(p, p);
                s->setControlPoint(p, iu, iv);
            }
    }
    for (Na3DNurbsCurve* c : m_trims3D) {
        if (!c) continue;
        for (int i = 0; i < c->getControlPointCount(); ++i) {
            Na3DPoint p;
            if (!c->getControlPoint(p, i)) continue;
            m.transformPoint(p, p);
            c->setControlPoint(p, i);
        }
        c->recalcBoundingBox();
    }
    // Renews the display and, unless a change is pending, the surface's box; the boxes of the trim
    // curves were renewed in the loop above.
    afterMove();
    return command;
}

void Na3DViewNurbsSurface::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    const Na3DNurbsSurface* s = surface();
    if (!s) return;
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    // Points are appended with u running fastest, so point (iu, iv) lands at iv * nu + iu after
    // what out already held: with nu = 4, point (1, 2) is at 9.
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) {
            Na3DPoint p;
            // A point that cannot be read still takes its place, or all later ones would shift and
            // no longer match their index.
            if (!s->getControlPoint(p, iu, iv)) p = Na3DPoint();
            out.push_back(p);
        }
}

// ---- draw object ----------------------------------------------------------------------------

NaOpenGLFrame_DrawObject* Na3DViewNurbsSurface::getDrawObject() {
    // Made on first use and kept, so later calls return the same object.
    if (!m_drawObject) m_drawObject = new Na3DVNSurfaceDrawObject(0, this);
    return m_drawObject;
}

NaOpenGLFrame_DrawObject* Na3DViewNurbsSurface::getDrawObjectWithMode(int mode, bool textured) {
    // Sets up the one shared draw object rather than a new one: mode and texture flag stay set for
    // whoever fetches it next, and a second call changes what the first caller holds.
    auto* d = static_cast<Na3DVNSurfaceDrawObject*>(getDrawObject());
    d->setMode(mode);
    d->m_textured = textured;
    return d;
}
