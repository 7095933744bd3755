/*
 * Provides what figures have in common: ownership of geometry and draw object, selection, material
 * and bounding boxes, along with neutral defaults for textures and cutting. Vertex queries and
 * control point moves go through the markers that appendVertexDrawObjects supplies, so their order
 * and indices decide which point is meant. Material and group are merely referred to and outlive
 * the figure.
 */
#include "document/Na3DViewFigureBase.h"

#include <memory>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaObjectTransferInterface.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "document/NaVertexMarker.h"
#include "foundation/Na3DFigure.h"
#include "foundation/Na3DTMatrix.h"

std::wstring figureTypeName(int type) {
    static constexpr auto kNames = figureTypeTable<const wchar_t*>(
        L"点", L"線分", L"三角形", L"三角形メッシュ", L"ポリライン", L"光源", L"メタボール",
        L"楕球メタボール", L"線分メタボール", L"カメラ経路", L"直方体メタボール",
        L"トーラスメタボール", L"曲線", L"曲面", L"円柱メタボール", L"細分割曲面", L"高さマップ",
        L"関節図形", L"四角錐メタボール", L"円錐メタボール", L"パーツ図形", L"円弧", L"文字列");
    // Types outside the table give an empty name instead of reading past its end.
    if (type < 0 || type >= NaFigureTypeCount) return std::wstring();
    return kNames[type];
}

Na3DViewFigureBase::~Na3DViewFigureBase() {
    delete m_geometry;
    delete m_drawObject;
}

void Na3DViewFigureBase::setSelected(bool flag) {
    // A hidden figure keeps its state in both directions, while a locked group blocks selecting
    // but still lets a figure be deselected.
    if (!m_shown) return;
    if (flag && m_group && m_group->isSelectionLocked()) return;
    m_selected = flag;
}

NaOpenGLTexture* Na3DViewFigureBase::getDisplayedTexture(int element) {
    (void)element;
    return nullptr;
}

void Na3DViewFigureBase::removeTexture(NaOpenGLTexture* texture) {
    (void)texture;
}

unsigned Na3DViewFigureBase::getTextureChannelMask(NaOpenGLTexture* texture) {
    (void)texture;
    return 0;
}

bool Na3DViewFigureBase::canHaveMaterial() {
    const int t = getType();
    return t != kFigLight && t != kFigCameraPath && t != kFigJoint;
}

// Hands back the former material without deleting it, since other figures may use it too.
Na3DViewMaterial* Na3DViewFigureBase::setMaterial(Na3DViewMaterial* material) {
    Na3DViewMaterial* old = m_material;
    m_material = material;
    return old;
}

void Na3DViewFigureBase::replaceMaterial(Na3DViewMaterial* oldMaterial,
                                         Na3DViewMaterial* newMaterial) {
    if (getMaterial() == oldMaterial) setMaterial(newMaterial);
}

bool Na3DViewFigureBase::usesMaterial(Na3DViewMaterial* material) {
    return getMaterial() == material;
}

void Na3DViewFigureBase::setGeometry(Na3DFigure* geometry) {
    // Takes ownership of the geometry. Without this test, setting the same object again would
    // delete it and keep a dangling pointer.
    if (geometry == m_geometry) return;
    delete m_geometry;
    m_geometry = geometry;
}

void Na3DViewFigureBase::transform(const Na3DTMatrix& m) {
    if (m_geometry) m_geometry->transform(m);
}

void Na3DViewFigureBase::getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX,
                                             double& minY, double& minZ, const Na3DTMatrix& m) {
    if (m_geometry) m_geometry->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
}

void Na3DViewFigureBase::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ) {
    // Without geometry the six values stay untouched, so callers should set them beforehand.
    // getSelectedBoundingBox returns true even then.
    if (m_geometry) m_geometry->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

bool Na3DViewFigureBase::getSelectedBoundingBoxUnder(double max[3], double min[3],
                                                     const Na3DTMatrix& m) {
    if (!isSelected()) return false;
    getBoundingBoxUnder(max[0], max[1], max[2], min[0], min[1], min[2], m);
    return true;
}

bool Na3DViewFigureBase::getSelectedBoundingBox(double max[3], double min[3]) {
    if (!isSelected()) return false;
    getBoundingBox(max[0], max[1], max[2], min[0], min[1], min[2]);
    return true;
}

void Na3DViewFigureBase::appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool flag) {
    if (isSelected()) appendVertexDrawObjects(list, flag);
}

void Na3DViewFigureBase::appendVertexDrawObjects(NaVertexMarkerList& list) {
    appendVertexDrawObjects(list, false);
}

void Na3DViewFigureBase::getVertices(std::vector<Na3DPoint>& out) {
    // The markers are made for this call and belong to the caller of appendVertexDrawObjects, so
    // they are deleted once read. Points are added to out, which is not cleared first.
    NaVertexMarkerList list;
    appendVertexDrawObjects(list, false);
    for (NaVertexMarker* m : list) {
        out.push_back(m->getPosition());
        delete m;
    }
}

// Builds and deletes the whole marker list just to count it, so keep the result rather than
// calling this in a loop.
int Na3DViewFigureBase::getVertexCount() {
    NaVertexMarkerList list;
    appendVertexDrawObjects(list, false);
    const int n = static_cast<int>(list.size());
    for (NaVertexMarker* m : list) delete m;
    return n;
}

bool Na3DViewFigureBase::areAllPartsSelected() {
    const int n = getPartCount();
    // A figure without parts answers false; otherwise the loop would find nothing unselected and
    // report true.
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i)
        if (!isPartSelected(i)) return false;
    return true;
}

NaCommandBase* Na3DViewFigureBase::cut(std::vector<int>& newIndices, int index,
                                       const std::vector<Na3DSegment>& cutPath,
                                       unsigned char option1, unsigned char option2, Na3DView* view,
                                       CTalvixDoc* doc) {
    (void)newIndices;
    (void)index;
    (void)cutPath;
    (void)option1;
    (void)option2;
    (void)view;
    (void)doc;
    // No record by default; AddCommand ignores null, so such a result leaves no history entry.
    return nullptr;
}

// Moves the control points and returns the record of it unfiled. The positions before and after
// are stored along with the offsets, so the command has the exact points and need not add and
// subtract.
NaMoveCPointCommand* Na3DViewFigureBase::makeMoveCPointCommand(
    NaObjectTransferInterface& transfer) {
    auto* command = new NaMoveCPointCommand();
    NaVertexMarkerList list;
    appendVertexDrawObjects(list, false);
    std::vector<Na3DPoint> before, moved, offsets;
    std::vector<int> indices;
    before.reserve(list.size());
    indices.reserve(list.size());
    for (NaVertexMarker* marker : list) {
        before.push_back(marker->getPosition());
        indices.push_back(marker->getVertexIndex());
        delete marker;
    }
    // Has to deliver a point for each entry of before, in the same order, as the offsets are
    // formed pairwise.
    transfer.transferPoints(before, moved);
    offsets.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i) offsets.push_back(moved[i] - before[i]);
    moveControlPoints(offsets, indices, false);
    std::vector<Na3DPoint> now, after;
    // Read back after the move, since the figure may not have put a point exactly at its old
    // position plus offset. The lookup goes by vertex index, so markers must come in index order;
    // an index outside the list yields a default point.
    getVertices(now);
    after.reserve(indices.size());
    for (int v : indices)
        after.push_back(v >= 0 && static_cast<size_t>(v) < now.size() ? now[v] : Na3DPoint());
    command->addExactMove(this, offsets, indices, std::move(before), std::move(after));
    return command;
}

// Copies the pointers to material and group but neither geometry nor draw object, and does not
// enter the other figure in the group's own list.
void Na3DViewFigureBase::copyBaseTo(Na3DViewFigureBase* other) const {
    other->m_material = m_material;
    other->m_group = m_group;
    other->m_shown = m_shown;
    other->m_selected = m_selected;
}

void Na3DViewFigureBase::assignBase(Na3DViewFigureBase* other) {
    // Set before setSelected, which asks the group whether selecting is locked.
    m_group = other->getGroup();
    delete m_drawObject;
    m_drawObject = nullptr;
    setSelected(other->isSelected());
    m_shown = other->m_shown;
    // Cloned before the old geometry is deleted, so that assigning a figure to itself does not
    // copy from freed memory.
    Na3DFigure* copy = other->cloneGeometry();
    delete m_geometry;
    m_geometry = copy;
    m_material = other->m_material;
}

void Na3DViewFigureBase::rebindToBone() {
    Na3DViewFigureGroup* g = getGroup();
    // Does nothing for a figure without a group or in a group that is not a bone.
    if (g && g->isBone()) g->rebuildBoneData(this);
}
