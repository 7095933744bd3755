/*
 * Keeps a metaball figure, its factor and the document's polygoniser consistent while the figure
 * is edited, copied, added or erased. Changes of group, material or weight take the factor out,
 * write the value and put it back; setGeometry and assign note whether it was registered and
 * register the new one afterwards. beginChange and endChange bracket a deferred edit whose
 * collected result reaches the factor in one step. The factor only borrows the figure's warp
 * chain, so a replaced chain is handed on at once.
 */
#include "figures/metaball/Na3DViewMetaFigure.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "implicit/Na3DVImplicitFactorBase.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaPotentialFunc.h"

Na3DViewMetaFigure::~Na3DViewMetaFigure() {
    delete m_warp;
}

double Na3DViewMetaFigure::halfValueRadius() const {
    const Na3DVImplicitFactorBase* f = factorBase();
    // The fallback profile lets visible sizes be worked out even before the figure has a factor.
    return f ? f->m_potential->getHalfValueRadius() : NaGWyvillPotFunc::kHalfValueRadius;
}

void Na3DViewMetaFigure::registerFactor(bool add) {
    if (m_batch) return;
    Na3DVImplicitFactorBase* f = factorBase();
    if (!f || !m_document) return;
    // Written before the call, so the polygoniser finds the group in the factor on removal as well
    // as on insertion.
    f->m_group = getGroup();
    m_document->AddImplicitFactor(f, add);
}

void Na3DViewMetaFigure::setGroup(Na3DViewFigureGroup* group) {
    // Must come before the base call: registerFactor copies getGroup() into the factor, so the
    // removal still runs under the old group and the insertion under the new one.
    takeOut();
    Na3DViewFigureBase::setGroup(group);
    putBack();
}

Na3DViewMaterial* Na3DViewMetaFigure::setMaterial(Na3DViewMaterial* material) {
    takeOut();
    Na3DViewMaterial* old = Na3DViewFigureBase::setMaterial(material);
    // A null material leaves the factor with its previous colour.
    if (material && factorBase()) factorBase()->setColourPacked(material->m_diffuseColor);
    putBack();
    return old;
}

void Na3DViewMetaFigure::setGeometry(Na3DFigure* geometry) {
    if (geometry == m_geometry) return;
    // Deleting a registered factor would leave the polygoniser a dangling pointer: a figure in
    // the document trades its factor out and the new one in.
    const bool registered = m_inDocument && !m_batch;
    if (registered) registerFactor(false);
    Na3DViewFigureBase::setGeometry(geometry);
    m_changing = false;
    m_batch = false;
    m_inDocument = registered;
    if (Na3DVImplicitFactorBase* f = factorBase()) {
        f->m_owner = this;
        // Here the factor is the source and the figure's copies follow, the reverse of endChange.
        fromFactor();
        // The factor always takes this figure's chain: one it brings from elsewhere may belong
        // to another figure and die with it.
        f->setWarp(m_warp);
    }
    if (registered) registerFactor(true);
}

void Na3DViewMetaFigure::beginChange() {
    // A figure that was never added has no document of its own, so the shared one supplies the
    // setting.
    CTalvixDoc* doc = m_document ? m_document : Na3DViewFigureGroup::s_document;
    if (doc && doc->m_updateFiguresAfterMove) m_changing = true;
}

void Na3DViewMetaFigure::endChange() {
    // If beginChange did not defer, each change() has already updated the factor and nothing is
    // left to do.
    if (!m_changing) return;
    m_changing = false;
    // The factor still has its shape from before the edit, so the removal covers the old region;
    // calling toFactor first would lose it.
    takeOut();
    toFactor();
    putBack();
}

void Na3DViewMetaFigure::onErased(CTalvixDoc* doc) {
    // registerFactor does nothing without a document, so the pointer has to be filled in before
    // the removal.
    if (!m_document) m_document = doc;
    if (!m_batch) registerFactor(false);
    m_inDocument = false;
}

void Na3DViewMetaFigure::onAdded(CTalvixDoc* doc) {
    m_document = doc;
    // The colour is set before registration, so the factor enters the polygoniser with it.
    if (m_material && factorBase()) factorBase()->setColourPacked(m_material->m_diffuseColor);
    m_inDocument = true;
    if (!m_batch) registerFactor(true);
}

void Na3DViewMetaFigure::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                              std::vector<int>& indices, NaPointTransfer&) {
    moveControlPoints(offsets, indices, true);
}

NaOpenGLFrame_DrawObject* Na3DViewMetaFigure::getDrawObject() {
    if (!m_drawObject) {
        m_drawObject = newDrawObject();
        // Mode 0 applies only on creation; an existing draw object keeps the mode last given by
        // getDrawObjectWithMode.
        m_drawObject->setMode(0);
    }
    return m_drawObject;
}

NaOpenGLFrame_DrawObject* Na3DViewMetaFigure::getDrawObjectWithMode(int mode, bool) {
    if (!m_drawObject) m_drawObject = newDrawObject();
    m_drawObject->setMode(mode);
    return m_drawObject;
}

Na3DViewFigureBase* Na3DViewMetaFigure::clone() {
    // newEmpty supplies the concrete kind. The copy starts outside the document, so assign
    // registers nothing for it.
    Na3DViewMetaFigure* copy = newEmpty();
    copy->assign(this);
    return copy;
}

void Na3DViewMetaFigure::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewMetaFigure*>(other);
    // The self test matters because the code below deletes this figure's chain before reading the
    // other's.
    if (!o || o == this) return;
    const bool registered = m_inDocument && !m_batch;
    if (registered) registerFactor(false);
    assignBase(other);
    m_changing = false;
    m_batch = false;
    m_inDocument = registered;
    delete m_warp;
    // The chain is cloned, not shared, since each figure deletes its own.
    m_warp = o->m_warp ? static_cast<Na3DVImplicitWarp*>(o->m_warp->clone()) : nullptr;
    if (Na3DVImplicitFactorBase* f = factorBase()) {
        f->m_owner = this;
        fromFactor();
        f->setWarp(m_warp);
    }
    if (registered) registerFactor(true);
}

void Na3DViewMetaFigure::turnOver() {
    takeOut();
    if (Na3DVImplicitFactorBase* f = factorBase()) f->m_weight = -f->m_weight;
    putBack();
}

void Na3DViewMetaFigure::setWarp(Na3DVImplicitWarp* warp) {
    // Passing the current chain again must not delete it, as it stays in use.
    if (warp != m_warp) delete m_warp;
    m_warp = warp;
    if (Na3DVImplicitFactorBase* f = factorBase()) f->setWarp(m_warp);
}

void Na3DViewMetaFigure::rescaleWarp() {
    if (!m_warp) return;
    float ex, ey, ez;
    warpExtent(ex, ey, ez);
    Na3DVImplicitWarp* before = m_warp;
    Na3DVImplicitWarp::rescale(m_warp, ex, ey, ez);
    // A chain rescaled back to identity is gone: the factor must not keep its pointer.
    if (m_warp != before)
        if (Na3DVImplicitFactorBase* f = factorBase()) f->setWarp(m_warp);
}

Na3DTMatrix Na3DViewMetaFigure::aboutPivot(const Na3DTMatrix& r, const Na3DPoint& pivot) {
    Na3DTMatrix p, pi;
    setTranslateMatrix(p, pivot.x, pivot.y, pivot.z);
    setTranslateMatrix(pi, -pivot.x, -pivot.y, -pivot.z);
    // Read from the right: move the pivot to the origin, turn, move back. The pivot itself
    // therefore stays where it is.
    return p * r * pi;
}
