// Services of the view manager for tools, the document and the settings: update brackets,
// redraws, the scene rebuild at paint time, the view box and the display settings.
#include <QColorDialog>
#include <QInputDialog>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaMarkerDrawObject.h"
#include "viewmanager/NaMiniView.h"
#include "viewmanager/NaToolPaneHost.h"

// ---- locking and redrawing ----

std::vector<NaOpenGLFrame*> Na3DViewManager::allFrames() const {
    // Main views come first, then mini views. Setters that loop over this list reach both kinds,
    // while those that loop over m_views leave the mini views as they are.
    std::vector<NaOpenGLFrame*> frames;
    frames.reserve(m_views.size() + m_miniViews.size());
    for (Na3DView* v : m_views) frames.push_back(v->frame);
    for (NaMiniView* m : m_miniViews) frames.push_back(m->frame());
    return frames;
}

// Stops running drawing before taking each scene lock. Each call needs a matching endUpdate, which
// releases the locks again.
void Na3DViewManager::beginUpdate() {
    for (Na3DView* v : m_views) {
        v->abortDraw();
        v->lockScene();
    }
    for (NaMiniView* m : m_miniViews) m->beginUpdate();
}

void Na3DViewManager::endUpdate() {
    for (Na3DView* v : m_views) v->unlockScene();
    for (NaMiniView* m : m_miniViews) m->endUpdate();
}

void Na3DViewManager::abortDrawing() {
    for (Na3DView* v : m_views) v->abortDraw();
    for (NaMiniView* m : m_miniViews) m->frame()->abortDraw();
}

void Na3DViewManager::waitForDrawing() {
    // Frames that are not initialised or are locked are skipped, so only views that are free to
    // draw are waited for.
    for (Na3DView* v : m_views)
        if (v->frame->isInitialised() && v->frame->lockCount() == 0) v->frame->waitForDraw();
}

void Na3DViewManager::redrawViews(int onlyFlagged) {
    (void)onlyFlagged;  // the views keep no redraw request of their own: all are repainted
    for (Na3DView* v : m_views)
        if (v->isVisible()) v->update();
    for (NaMiniView* m : m_miniViews)
        if (m->isPaneVisible()) m->redraw();
}

void Na3DViewManager::clearViewDrawLists() {
    for (Na3DView* v : m_views) v->frame->clearAll();
    // A mini view keeps its own camera: only its lists go.
    for (NaMiniView* m : m_miniViews) {
        m->frame()->clearFigureObjects();
        m->frame()->clearSceneObjects();
    }
}

void Na3DViewManager::freezeViews() {
    // Calls nest through m_frozen, and only the outermost one locks the scenes and stores the
    // bitmaps. A second call would otherwise take locks that unfreezeViews, which unlocks once,
    // never gives back.
    if (m_frozen++ > 0) return;
    for (Na3DView* v : m_views) {
        v->lockScene();
        v->updateCachedBitmap();
        v->frozen = true;
    }
    for (NaMiniView* m : m_miniViews) m->freeze();
}

void Na3DViewManager::unfreezeViews() {
    // A call without a matching freeze does nothing, and inner calls only lower the count. With
    // two freezes the first unfreeze takes m_frozen from 2 to 1 and returns; the second restores
    // the views.
    if (m_frozen == 0 || --m_frozen > 0) return;
    for (Na3DView* v : m_views) {
        v->frozen = false;
        v->releaseCachedBitmap();
        v->unlockScene();
    }
    for (NaMiniView* m : m_miniViews) m->unfreeze();
    // The scene is marked as changed so that the repaint after a freeze works from freshly built
    // lists.
    if (m_document) m_document->m_sceneChanged = true;
    redrawViews(0);
}

void Na3DViewManager::addToolDrawObject(NaOpenGLFrame_DrawObject* object) {
    for (Na3DView* v : m_views) v->frame->addToolObject(object);
}

void Na3DViewManager::clearToolDrawObjects() {
    for (Na3DView* v : m_views) v->frame->clearToolObjects();
}

void Na3DViewManager::redrawToolObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects) {
    (void)objects;
    // A full repaint shows the new selection colours of the objects.
    redrawViews(0);
}

// ---- paint-time refresh ----

void Na3DViewManager::refreshChangedPanes() {
    // Brings the panes up to date first, then clears the list flags, and rebuilds the scene last.
    // The panes read the flags and m_materialToSelect, so clearing them earlier would lose the
    // refresh.
    if (!m_document) return;
    if (m_paneHost) {
        if (m_document->m_textureListChanged) m_paneHost->refreshTextureListPane();
        if (m_document->m_materialsChanged)
            m_paneHost->refreshMaterialPanes(m_document->m_materialToSelect);
        if (m_document->m_sceneChanged) m_paneHost->refreshMaterialUsedMarks();
        if (m_document->m_groupsChanged && isToolPaneVisible(3)) m_paneHost->refreshToolPane(3);
        // The key-frame window rebuilds its tree (and follows the time) when the groups changed.
        if (m_document->m_groupsChanged && isToolPaneVisible(7)) m_paneHost->refreshToolPane(7);
    }
    m_document->m_textureListChanged = false;
    m_document->m_groupsChanged = false;
    m_document->m_materialsChanged = false;
    m_document->m_materialToSelect = nullptr;
    // The flag is copied and cleared before the signal goes out, so a listener that changes the
    // list during the signal can raise it again without having it wiped here.
    const bool ucsChanged = m_document->m_ucsListChanged;
    m_document->m_ucsListChanged = false;
    if (ucsChanged) emit userCoordSystemsChanged();
    // This flag is not cleared here but at the end of rebuildScene. When that returns early
    // because there are no views, the change stays pending.
    if (m_document->m_sceneChanged) {
        rebuildScene();
        emit documentViewsUpdated();
    }
}

int Na3DViewManager::materialListPaneIndex() {
    return m_paneHost && isToolPaneVisible(5) ? m_paneHost->materialListIndex() : -1;
}

void Na3DViewManager::rebuildScene() {
    // Builds one object list and one element order from the document and gives the same pair to
    // all main and mini views. The old lists go first, then come collection, ordering, fitting and
    // the scene objects. The m_views check also matters further down, where getMainView and
    // m_views[0] are used without a test.
    if (!m_document || m_views.empty()) return;
    using Entry = NaOpenGLFrame::FigureEntry;
    for (Na3DView* v : m_views) {
        v->frame->clearSceneObjects();
        v->frame->clearFigureObjects();
    }

    // Figures grouped by material, document order within one material.
    std::multimap<Na3DViewMaterial*, int> byMaterial;
    // Hidden figures are left out, and figures without a material share the null key. The multimap
    // keeps insertion order among equal keys, which preserves document order within a material.
    for (int i = 0; i < static_cast<int>(m_document->m_figures.size()); ++i) {
        Na3DViewFigureBase* f = m_document->m_figures[i];
        if (f->isShown()) byMaterial.emplace(f->getMaterial(), i);
    }
    // The main view's setting decides for all views, since they share the same draw objects.
    const bool textures = getMainView()->showTextures;
    std::vector<NaOpenGLFrame_DrawObject*> objects;
    std::vector<Entry> plain;
    std::multimap<NaOpenGLTexture*, Entry> textured;
    for (const auto& [material, index] : byMaterial) {
        (void)material;
        Na3DViewFigureBase* f = m_document->m_figures[index];
        NaOpenGLFrame_DrawObject* d = f->getDrawObjectWithMode(index, textures);
        if (!d) continue;
        // The object's position in objects is what its entries refer to. Figures without a draw
        // object are skipped before this point, so the positions stay without gaps.
        const int object = static_cast<int>(objects.size());
        objects.push_back(d);
        const int n = d->getElementCount();
        for (int e = 0; e < n; ++e) {
            // Texture is decided per element, so one figure can have entries in both the plain
            // list and several texture groups.
            NaOpenGLTexture* t = f->getDisplayedTexture(e);
            if (t)
                textured.emplace(t, Entry(object, e));
            else
                plain.emplace_back(object, e);
        }
    }
    // The polygonised metaball surface, one element per polygon. Its selection name follows the
    // figure indices, which is how a pick tells the surface from the figures.
    if (getMainView()->showMetaballShapes && m_document->GetImplicitPolygonCount() > 0) {
        // With 12 figures the indices run from 0 to 11 and the surface gets the name 12.
        const int name = static_cast<int>(m_document->m_figures.size());
        if (NaOpenGLFrame_DrawObject* d = m_document->GetImplicitSurfaceDrawObject(name)) {
            const int object = static_cast<int>(objects.size());
            objects.push_back(d);
            const int n = d->getElementCount();
            for (int e = 0; e < n; ++e) plain.emplace_back(object, e);
        }
    }
    // Progressive drawing looks better when each group's elements come in random order.
    std::mt19937 random(std::random_device{}());
    if (!m_synchronousDrawing) std::shuffle(plain.begin(), plain.end(), random);
    // Untextured elements come first, followed by one unbroken run for each texture.
    std::vector<Entry> order = plain;
    for (auto it = textured.begin(); it != textured.end();) {
        const auto end = textured.upper_bound(it->first);
        const size_t first = order.size();
        // Shuffling starts at first, so elements mix only within their own texture's run. With 4
        // plain entries and a group of 3, first is 4 and only positions 4 to 6 are shuffled.
        for (; it != end; ++it) order.push_back(it->second);
        if (!m_synchronousDrawing) std::shuffle(order.begin() + first, order.end(), random);
    }
    for (Na3DView* v : m_views) {
        v->frame->addFigureObjects(objects);
        v->frame->setFigureEntries(order);
    }
    // Mini views show the figures only, with cameras of their own (no auto-fit).
    for (NaMiniView* m : m_miniViews) {
        NaOpenGLFrame* f = m->frame();
        f->clearSceneObjects();
        f->clearFigureObjects();
        f->addFigureObjects(objects);
        f->setFigureEntries(order);
    }

    // Fitting: to the requested box once, else keep the cameras; an empty scene gets the
    // initial drawing area around its centre in the current coordinate system.
    if (m_viewBoxSet) {
        // The box layout is maximum before minimum for each axis: x max, x min, y max, y min, z
        // max, z min. The other boxes passed to fitToBox here follow the same order.
        const double box[6] = {m_viewBoxMax[0], m_viewBoxMin[0], m_viewBoxMax[1],
                               m_viewBoxMin[1], m_viewBoxMax[2], m_viewBoxMin[2]};
        Na3DView* main = getMainView();
        for (size_t i = 0; i < m_views.size(); ++i) {
            Na3DView* v = m_views[i];
            // m_pendingFramings runs parallel to m_views by index. The main view always takes the
            // common box, as does a view without a framing or one whose own box fitToBox refuses.
            if (v != main && i < m_pendingFramings.size()) {
                const Na3DViewEyePosition::ViewFraming& f = m_pendingFramings[i];
                if (v->frame->fitToBox(f.box)) {
                    v->frame->setScaleAndShift(f.scale, f.shiftX, f.shiftY);
                    continue;
                }
            }
            v->frame->fitToBox(box);
        }
        // The request is used up here, so later rebuilds keep the cameras until setViewBox is
        // called again.
        m_viewBoxSet = false;
        m_pendingFramings.clear();
    } else {
        for (Na3DView* v : m_views) v->frame->setAutoFit(false);
        double box[6];
        m_views[0]->frame->getViewBox(box);
        // A maximum below its minimum on any axis marks a box that holds nothing. Only the first
        // view is asked, because all main views received the same figure objects above.
        if (box[0] < box[1] || box[2] < box[3] || box[4] < box[5]) {
            Na3DPoint c(0, 0, 0);
            m_document->PointUCSToWorld(c);
            // The area limits are offsets from the centre. With the centre at x = 10 and limits of
            // -50 and 50, the x range passed on is 60 down to -40.
            const double area[6] = {c.x + m_areaMax[0], c.x + m_areaMin[0], c.y + m_areaMax[1],
                                    c.y + m_areaMin[1], c.z + m_areaMax[2], c.z + m_areaMin[2]};
            for (Na3DView* v : m_views) v->frame->fitToBox(area);
        }
    }

    // clearSceneObjects removed these helpers at the start, so they are added again on each
    // rebuild. The drawing plane follows each view's own switch, while the cursor and the axes
    // follow the manager's.
    for (Na3DView* v : m_views) {
        if (v->showDrawingPlane) v->frame->addSceneObject(v->planeDrawObject, false);
        if (m_show3DCursor && m_cursor) v->frame->addSceneObject(m_cursor, false);
        if (m_showAxes && m_axes) v->frame->addSceneObject(m_axes, false);
    }
    m_document->RecountFigureTypes();
    m_document->m_sceneChanged = false;
    ++m_sceneBuilds;
    // A mini view painted only its background while the change was pending.
    for (NaMiniView* m : m_miniViews)
        if (m->isPaneVisible()) m->redraw();
}

// All three axes are checked before anything is stored, so a bad range on one axis leaves the old
// area whole. The negated comparison also turns away equal limits and NaN.
void Na3DViewManager::setInitialDrawingArea(const double min[3], const double max[3]) {
    for (int k = 0; k < 3; ++k) {
        if (!(min[k] < max[k])) return;
    }
    for (int k = 0; k < 3; ++k) {
        m_areaMin[k] = min[k];
        m_areaMax[k] = max[k];
    }
}

// ---- view box and cameras ----

void Na3DViewManager::setViewBox(const double max[3], const double min[3]) {
    for (int k = 0; k < 3; ++k) {
        m_viewBoxMax[k] = max[k];
        m_viewBoxMin[k] = min[k];
    }
    // The box is only noted here; the next rebuildScene does the fitting. Framings from an earlier
    // request are dropped because they belonged to the old box.
    m_viewBoxSet = true;
    m_pendingFramings.clear();
    for (Na3DView* v : m_views) v->frame->setScaleAndShift(1.0, 0, 0);
    if (m_document) m_document->m_sceneChanged = true;
}

void Na3DViewManager::setOtherViewsFraming(
    const std::vector<Na3DViewEyePosition::ViewFraming>& framings) {
    // Takes effect only between setViewBox and the next rebuild. Called before setViewBox, the
    // framings are ignored, and setViewBox would clear them in any case.
    if (m_viewBoxSet) m_pendingFramings = framings;
}

bool Na3DViewManager::fitViewsToBox(double maxX, double minX, double maxY, double minY, double maxZ,
                                    double minZ) {
    const double box[6] = {maxX, minX, maxY, minY, maxZ, minZ};
    bool r = false;
    for (Na3DView* v : m_views) r = v->frame->fitToBox(box);
    return r;
}

void Na3DViewManager::resetViewCameras(bool keepViews) {
    if (!keepViews)
        for (Na3DView* v : m_views) v->frame->setAutoFit(true);
}

namespace {
double wrapAngle(double v) {
    // Angles within 180 degrees, both ends included, pass unchanged. Others are shifted by half a
    // turn, reduced by fmod and shifted back: 270 becomes 450, then 90, then -90. The negative
    // branch mirrors this because fmod keeps the sign of its first argument, so -270 gives 90.
    if (std::fabs(v) <= 180.0) return v;
    return v < 0 ? std::fmod(v - 180.0, -360.0) + 180.0 : std::fmod(v + 180.0, 360.0) - 180.0;
}
}  // namespace

void Na3DViewManager::setViewAngles(double a0, double a1, double a2) {
    Na3DView* v = getMainView();
    if (!v) return;
    v->setViewAngles(wrapAngle(a0), wrapAngle(a1), wrapAngle(a2));
    emit mainViewAnglesChanged();
}

void Na3DViewManager::storeMainViewInto(Na3DViewUserCoordSystemData& ucs) {
    Na3DView* v = getMainView();
    if (!v) return;
    // Saves the main view's camera and drawing plane in the coordinate system. eyePositionSet must
    // be raised along with them, since applyEyePositionToViews skips a stored camera without it.
    ucs.eyePosition.setFromCamera(*v->frame->getCamera());
    ucs.eyePositionSet = true;
    ucs.drawingPlane = v->drawingPlane;
}

void Na3DViewManager::setViewsUserMatrix(const Na3DTMatrix& ucsToWorld) {
    for (Na3DView* v : m_views) v->frame->setUserMatrix(ucsToWorld);
}

void Na3DViewManager::applyEyePositionToViews(const Na3DViewUserCoordSystemData& ucs) {
    Na3DView* v = getMainView();
    if (!v) return;
    // Only the main view takes over the stored camera and angles; the stored box is fitted in all
    // views. Without a stored eye position the cameras stay, but the drawing plane is still
    // replaced.
    if (ucs.eyePositionSet) {
        ucs.eyePosition.applyToCamera(*v->frame->getCamera());
        double a0, a1, a2;
        ucs.eyePosition.getAngles(a0, a1, a2);
        v->setViewAngles(a0, a1, a2);
        for (Na3DView* w : m_views) w->frame->fitToBox(ucs.eyePosition.viewBox);
    }
    v->drawingPlane = ucs.drawingPlane;
    redrawViews(0);
}

void Na3DViewManager::applyOpeningEyePosition(const Na3DViewEyePosition& eye, bool full) {
    Na3DView* v = getMainView();
    if (!v) return;
    // Without full, only the viewing angles of the main view change and the boxes and the camera
    // stay as they are.
    if (full) {
        for (Na3DView* w : m_views) w->frame->fitToBox(eye.viewBox);
        eye.applyToCamera(*v->frame->getCamera());
    }
    double a0, a1, a2;
    eye.getAngles(a0, a1, a2);
    v->setViewAngles(a0, a1, a2);
}

void Na3DViewManager::getInitial3DCursor(Na3DPoint& centre, double sizes[3]) {
    centre = Na3DPoint(0, 0, 0);
    sizes[0] = sizes[1] = sizes[2] = 20;
}

void Na3DViewManager::set3DCursor(const Na3DPoint& centre, const double anglesDeg[3],
                                  const double sizes[3]) {
    if (!m_cursor) return;
    m_cursor->m_center = centre;
    m_cursor->setAnglesDeg(anglesDeg[0], anglesDeg[1], anglesDeg[2]);
    m_cursor->m_sizeX = sizes[0];
    m_cursor->m_sizeY = sizes[1];
    m_cursor->m_sizeZ = sizes[2];
    // The cursor is a scene object that rebuildScene adds, so the change is marked here and shows
    // after the next rebuild. Nothing is repainted from this method.
    if (m_document) m_document->m_sceneChanged = true;
}

// ---- images ----

void Na3DViewManager::updateBackgroundImages() {
    // Copies the document's image and its options to the main views. It asks for no repaint, so
    // the caller has to see to that.
    if (!m_document) return;
    for (Na3DView* v : m_views) {
        v->setBackgroundImage(m_document->m_backgroundImage);
        v->setBackgroundImageOptions(m_document->m_backgroundInterpolate,
                                     m_document->m_backgroundFitAspect);
    }
}

void Na3DViewManager::updateSkyImages() {
    if (!m_document) return;
    for (Na3DView* v : m_views) {
        v->setSkyImage(m_document->m_skyImage);
        v->frame->m_showSkyImage = m_document->m_skyShow;
        v->frame->setSkyImageOptions(m_document->m_skyInterpolate, m_document->m_skyStart,
                                     m_document->m_skyCount);
    }
}

// ---- panes (the shell hosts them; the manager keeps their visibility) ----

void Na3DViewManager::selectGroupInPanes(Na3DViewFigureGroup* group, bool state) {
    if (m_paneHost) m_paneHost->selectGroup(group, state);
}

void Na3DViewManager::clearGroupSelectionInPanes() {
    if (m_paneHost) m_paneHost->clearGroupSelection();
}

void Na3DViewManager::synchronizeMaterialPanes(bool includeEditor) {
    if (!m_document || !m_paneHost) return;
    const bool materials = isToolPaneVisible(5), textures = isToolPaneVisible(6);
    const bool editor = includeEditor && isToolPaneVisible(4);
    if (!materials && !textures && !editor) return;
    // The selected figures that can carry a material.
    std::vector<Na3DViewFigureBase*> s;
    // Lights, camera paths and joints are passed over, so selecting one of them beside a mesh does
    // not disturb the mesh's material entry.
    for (Na3DViewFigureBase* f : m_document->m_figures) {
        const int t = f->getType();
        if (f->isSelected() && t != kFigLight && t != kFigCameraPath && t != kFigJoint)
            s.push_back(f);
    }
    // With nothing suitable selected the lists get -1, while the editor keeps the material it
    // shows.
    if (s.empty()) {
        if (materials) m_paneHost->selectMaterialEntry(-1);
        if (textures) m_paneHost->selectTextureEntry(-1);
        return;
    }
    std::vector<Na3DViewMaterial*> distinct;
    for (Na3DViewFigureBase* f : s) {
        Na3DViewMaterial* m = f->getMaterial();
        if (m && std::find(distinct.begin(), distinct.end(), m) == distinct.end())
            distinct.push_back(m);
    }
    if (materials) {
        int index = -1;
        if (distinct.size() == 1) {
            const auto& list = m_document->m_materials;
            const auto it = std::find(list.begin(), list.end(), distinct.front());
            if (it != list.end()) index = static_cast<int>(it - list.begin());
        }
        m_paneHost->selectMaterialEntry(index);
    }
    // The lists need one common material, but the editor takes the first one found, in document
    // order, even when several are selected.
    if (editor && !distinct.empty()) m_paneHost->showMaterialInEditor(distinct.front());
    if (textures) {
        int found = -1, count = 0;
        const auto& list = m_document->m_textures;
        // Counts textures, not figures: the break leaves the figure loop once one figure uses the
        // texture, and the search ends at the second texture in use. One texture shared by five
        // figures gives count 1 and is selected.
        for (int i = 0; i < static_cast<int>(list.size()) && count < 2; ++i)
            for (Na3DViewFigureBase* f : s)
                if (f->getTextureChannelMask(list[i]) != 0) {
                    found = i;
                    ++count;
                    break;
                }
        m_paneHost->selectTextureEntry(count == 1 ? found : -1);
    }
}

bool Na3DViewManager::isToolPaneVisible(int i) const {
    // Valid pane numbers are 0 to 8. A missing host or a number outside that range gives false, so
    // callers can ask without checking first.
    return m_paneHost && i >= 0 && i < 9 && m_paneHost->isToolPaneVisible(i);
}

bool Na3DViewManager::isToolPaneInSight(int i) const {
    return m_paneHost && i >= 0 && i < 9 && m_paneHost->isToolPaneInSight(i);
}

void Na3DViewManager::showToolPane(int i, bool show) {
    if (!m_paneHost || i < 0) return;
    if (i <= 8) {
        // The contents are refreshed before the pane is shown, except for pane 1. Hiding pane 7
        // stops the animation playback first.
        if (show && i != 1) m_paneHost->refreshToolPane(i);
        if (!show && i == 7) m_paneHost->stopAnimationPlayback();
    }
    if (i <= 8) m_paneHost->setToolPaneVisible(i, show);
}

void Na3DViewManager::dropMissingCameraPath(const std::vector<Na3DViewFigureBase*>& figures) {
    if (m_paneHost) m_paneHost->dropMissingCameraPath(figures);
}

bool Na3DViewManager::runPaneCommand(unsigned id) {
    int pane = -1;
    switch (id) {
        case 32772:
            pane = 0;
            break;
        case 32861:
            pane = 1;
            break;
        case 33068:
            pane = 2;
            break;
        case 32965:
        case 33171:
            pane = 3;
            break;
        case 33575:
            pane = 4;
            break;
        case 32997:
            pane = 5;
            break;
        case 32998:
            pane = 6;
            break;
        case 33223:
            pane = 7;
            break;
        case 33563:
        case 33565:
            pane = 8;
            break;
        default:
            return false;
    }
    // The test is whether the pane is in front, not whether it is visible: a pane that is open
    // behind another is shown, and only the front one is hidden.
    showToolPane(pane, !(m_paneHost && m_paneHost->isToolPaneInFront(pane)));
    return true;
}

// ---- dialogs the document asks for ----

bool Na3DViewManager::inputString(const std::wstring& title, const std::wstring& prompt,
                                  std::wstring& text) {
    bool ok = false;
    const QString r = QInputDialog::getText(window(), QString::fromStdWString(title),
                                            QString::fromStdWString(prompt), QLineEdit::Normal,
                                            QString::fromStdWString(text), &ok);
    // text changes only on acceptance. An accepted empty entry still returns true and empties
    // text, so callers must not take an empty string for a cancel.
    if (ok) text = r.toStdWString();
    return ok;
}

bool Na3DViewManager::chooseColor(uint32_t& color) {
    const QColor c = QColorDialog::getColor(Qt::black, window());
    if (!c.isValid()) return false;
    // Packs red into the lowest byte, then green, then blue. Red 255, green 128, blue 0 gives 255
    // + 128 * 256 = 33023. On a cancel, color keeps its old value.
    color = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
            (static_cast<uint32_t>(c.blue()) << 16);
    return true;
}

bool Na3DViewManager::selectMaterial(int& index) {
    // Without a hook installed this returns false and leaves index alone, just like chooseGroup.
    return selectMaterialHook && selectMaterialHook(index);
}
bool Na3DViewManager::chooseGroup(const std::vector<int>& expanded, int& index) {
    return chooseGroupHook ? chooseGroupHook(expanded, index) : false;
}

void Na3DViewManager::refreshGroupPane() {
    if (m_paneHost) m_paneHost->refreshToolPane(3);
}

void Na3DViewManager::onJointsChanged(const std::vector<Na3DViewFigureGroup*>& joints) {
    // A listener may start or end a tool: the list is copied first.
    const auto listeners = jointsChangedListeners;
    for (const auto& l : listeners) l(joints);
}

void Na3DViewManager::onGroupCurvesChanged(Na3DViewFigureGroup* joint) {
    // Copied for the same reason as in onJointsChanged: a listener may change the list while it is
    // being walked.
    const auto listeners = groupCurvesChangedListeners;
    for (const auto& l : listeners) l(joint);
}

// ---- display settings ----

void Na3DViewManager::setSynchronousDrawing(bool on) {
    m_synchronousDrawing = on;
    for (Na3DView* v : m_views) v->synchronousDrawing = on;
}

void Na3DViewManager::setWireframe(bool on) {
    for (Na3DView* v : m_views) v->frame->setWireframe(on);
}

void Na3DViewManager::setDrawBackFaces(bool on) {
    for (NaOpenGLFrame* f : allFrames()) f->setDrawBackFaces(on);
}

void Na3DViewManager::setDrawFigureDirection(bool on) {
    for (NaOpenGLFrame* f : allFrames()) f->m_drawFigureDirection = on;
}

void Na3DViewManager::setDrawTransparency(bool on) {
    for (Na3DView* v : m_views) v->setDrawTransparency(on);
    for (NaMiniView* m : m_miniViews) m->frame()->setDrawTransparency(on);
    if (m_document) m_document->m_sceneChanged = true;
}

void Na3DViewManager::setDrawTexture(bool on) {
    for (Na3DView* v : m_views) v->showTextures = on;
}

void Na3DViewManager::setDrawSelection(bool on) {
    for (Na3DView* v : m_views) v->frame->m_showSelection = on;
}

void Na3DViewManager::setTextureKind(int kind) {
    for (Na3DView* v : m_views) v->setTextureChannel(kind);
}

int Na3DViewManager::getTextureKind() const {
    Na3DView* v = getMainView();
    return v ? v->textureChannel : 0;
}

void Na3DViewManager::setShowDrawingPlane(bool on) {
    for (Na3DView* v : m_views) v->setShowDrawingPlane(on);
    if (m_document) m_document->m_sceneChanged = true;
}

void Na3DViewManager::setDraw3DCursor(bool on) {
    // The scene is marked only when the state really changes, so setting the same value again
    // costs no rebuild. The mark is needed because rebuildScene decides whether the cursor is in
    // the views.
    if (on && !m_show3DCursor && m_document) m_document->m_sceneChanged = true;
    if (!on && m_show3DCursor && m_document) m_document->m_sceneChanged = true;
    m_show3DCursor = on;
}

void Na3DViewManager::setBackgroundColor(float r, float g, float b) {
    for (NaOpenGLFrame* f : allFrames()) f->setBackgroundColor(r, g, b);
}

void Na3DViewManager::setMoveMode(int mode) {
    if (mode < 0 || mode > 15) return;
    // A plane constraint gives a drag in the main view its plane. A fixed view keeps the plane it
    // looks at, which is what a drag on its screen means there; every other constraint holds in
    // every view.
    const bool plane = mode <= 2;
    const Na3DView* main = getMainView();
    for (Na3DView* v : m_views) {
        const int own = v->ownPlaneMoveMode();
        // ownPlaneMoveMode is negative for a view without a plane of its own. With mode 1, another
        // view whose own mode is 2 keeps 2 and the rest get 1; with mode 5 all views get 5.
        v->moveMode = plane && v != main && own >= 0 ? own : mode;
    }
}

void Na3DViewManager::setRotateMode(int mode) {
    if (mode < 0 || mode > 13) return;
    for (Na3DView* v : m_views) v->rotateMode = mode;
}

// ---- temporary markers ----

namespace {
NaMarkerDrawObject* makeMarker(std::initializer_list<Na3DPoint> points, uint32_t color) {
    // The number of points, one to three in the callers below, sets the marker's shape. The caller
    // owns the returned object.
    const std::vector<Na3DPoint> p(points);
    return new NaMarkerDrawObject(static_cast<int>(p.size()), p.data(), color);
}
}  // namespace

void Na3DViewManager::addMarkerPoint(const Na3DPoint& p, uint32_t color) {
    // Without views no marker is created or recorded. Otherwise m_markers owns the object and the
    // frames only refer to it, which holds for segments and triangles too.
    if (m_views.empty()) return;
    m_markers.push_back(makeMarker({p}, color));
    addToolDrawObject(m_markers.back());
}

void Na3DViewManager::addMarkerSegment(const Na3DPoint& a, const Na3DPoint& b, uint32_t color) {
    if (m_views.empty()) return;
    m_markers.push_back(makeMarker({a, b}, color));
    addToolDrawObject(m_markers.back());
}

void Na3DViewManager::addMarkerTriangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
                                        uint32_t color) {
    if (m_views.empty()) return;
    m_markers.push_back(makeMarker({a, b, c}, color));
    addToolDrawObject(m_markers.back());
}

void Na3DViewManager::removeLastMarker() {
    if (m_markers.empty()) return;
    // Takes the newest tool object out of each frame before deleting the marker, so no frame is
    // left with a dangling pointer. This relies on the marker being the last tool object added;
    // anything added after it would be removed in its place.
    for (Na3DView* v : m_views) v->frame->removeLastToolObject();
    delete m_markers.back();
    m_markers.pop_back();
}

void Na3DViewManager::redrawMarkers() {
    redrawViews(0);
}

void Na3DViewManager::clearMarkers() {
    // The frames let go of the objects before they are deleted. This empties the whole tool list,
    // including objects that came in through addToolDrawObject.
    for (Na3DView* v : m_views) v->frame->clearToolObjects();
    for (NaMarkerDrawObject* m : m_markers) delete m;
    m_markers.clear();
}

void Na3DViewManager::setDrawBackgroundImage(bool on) {
    for (Na3DView* v : m_views) v->frame->m_showBackgroundImage = on;
}

void Na3DViewManager::setFitBackgroundImage(bool on) {
    for (NaOpenGLFrame* f : allFrames()) f->m_stretchBackgroundImage = on;
}

void Na3DViewManager::setElementsPerPass(int count) {
    // A pass of less than one element could never finish a drawing, so such a count is ignored and
    // the old one stays.
    if (count < 1) return;
    m_elementsPerPass = count;
    for (NaOpenGLFrame* f : allFrames()) f->setElementsPerPass(count);
}

void Na3DViewManager::setControlPointSize(int pixels) {
    for (NaOpenGLFrame* f : allFrames()) f->setPointSize(static_cast<float>(pixels));
}

void Na3DViewManager::setSelectionColor(uint32_t color) {
    for (NaOpenGLFrame* f : allFrames()) f->m_selectionColor = color;
}

void Na3DViewManager::setPartSelectionColor(uint32_t color) {
    for (NaOpenGLFrame* f : allFrames()) f->m_partSelectionColor = color;
}

void Na3DViewManager::setControlPointColor(uint32_t color) {
    for (NaOpenGLFrame* f : allFrames()) f->m_controlPointColor = color;
}

void Na3DViewManager::setSelectedControlPointColor(uint32_t color) {
    for (NaOpenGLFrame* f : allFrames()) f->m_selectedControlPointColor = color;
}

void Na3DViewManager::setFigureFrameColor(uint32_t color) {
    for (NaOpenGLFrame* f : allFrames()) f->m_figureFrameColor = color;
}

void Na3DViewManager::drawElementsNow(const std::vector<NaOpenGLFrame_DrawObject*>& objects,
                                      const std::vector<int>& elements) {
    (void)objects;
    (void)elements;
    // The lists of objects and elements are not used: the views are repainted in full, as in
    // drawObjectsNow.
    redrawViews(0);
}

void Na3DViewManager::drawObjectsNow(const std::vector<NaOpenGLFrame_DrawObject*>& objects) {
    (void)objects;
    redrawViews(0);
}

void Na3DViewManager::clearAllDrawObjects() {
    // Goes further than clearViewDrawLists does for mini views, because their tool objects are
    // removed as well.
    for (NaOpenGLFrame* f : allFrames()) {
        f->clearFigureObjects();
        f->clearSceneObjects();
        f->clearToolObjects();
    }
}

void Na3DViewManager::invalidateTexture(NaOpenGLTexture* texture) {
    for (NaOpenGLFrame* f : allFrames()) f->invalidateTexture(texture);
}

bool Na3DViewManager::updateTextureRect(NaOpenGLTexture* texture, int x, int y, int width,
                                        int height, const uint8_t* bgr) {
    // A failure in one frame does not end the loop; the remaining frames still get the new pixels.
    // The result is true only if all frames accepted them, and also when there are no frames.
    bool all = true;
    for (NaOpenGLFrame* f : allFrames())
        if (!f->updateTextureRect(texture, x, y, width, height, bgr)) all = false;
    return all;
}
