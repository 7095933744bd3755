/*
 * Moves preferences between the settings record and the objects that use them at run time: the
 * view manager with its views, and the document. Applying pushes values out, either in full or as
 * the smaller environment set, and collecting reads the current ones back into the record. Both
 * view paths share one helper for colours and markers, which also writes the display settings
 * shared by the draw objects. Collecting overwrites just the fields it can read, so the caller's
 * record must already hold the rest.
 */
#include "app/NaWorkspaceSettings.h"

#include <algorithm>

#include "app/NaAppSettings.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaViewDisplaySettings.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The colours and marker options of the preferences that the views' own draw objects read (the
// grid of the drawing plane, the coordinate axes, control points), the five view colours, the
// rendering-range colour and the control-point size. Written while the scenes are locked, so a
// drawing thread never sees half of them.
void applyViewColours(Na3DViewManager* m, const NaAppSettings& s) {
    m->beginUpdate();
    // Has to stay a reference: the draw objects read this shared object, and a copy would lose the
    // writes below.
    NaViewDisplaySettings& d = naViewDisplaySettings();
    d.drawingPlaneColor = s.app.drawingPlaneColor;
    d.axisColors[0] = s.app.axisColorX;
    d.axisColors[1] = s.app.axisColorY;
    d.axisColors[2] = s.app.axisColorZ;
    d.controlPointAnimationColor = s.app.animatedControlPointColor;
    d.controlPointThisSide = s.app.controlPointThisSide;
    d.controlPointCube = s.app.controlPointCube;
    const NaViewEditSettings& e = s.edit;
    m->setControlPointSize(e.controlPointSize);
    m->setSelectionColor(e.selectionColor);
    m->setPartSelectionColor(e.partSelectionColor);
    m->setControlPointColor(e.controlPointColor);
    m->setSelectedControlPointColor(e.selectedControlPointColor);
    m->setFigureFrameColor(e.figureFrameColor);
    // This colour is a field of each view, so it is written view by view, while the colours above
    // go through the manager.
    for (int i = 0; i < m->viewCount(); ++i) m->getView(i)->renderRangeColor = e.renderingRectColor;
    if (CTalvixDoc* doc = m->document()) doc->m_sceneChanged = true;
    m->endUpdate();
}

}  // namespace

// Touches the colours and marker options alone, so display switches, constraints and layout stay
// as the user has them now. The redraw comes after the helper has ended its update.
void NaViewManagerSettings::applyEnvironmentSettings(const NaAppSettings& s) {
    Na3DViewManager* m = manager_;
    if (!m) return;
    applyViewColours(m, s);
    m->redrawViews(0);
}

void NaViewManagerSettings::applySettings(const NaAppSettings& s) {
    Na3DViewManager* m = manager_;
    if (!m) return;
    // The helper opens and closes its own update, so the setters below run outside that bracket.
    applyViewColours(m, s);
    const NaDisplaySettings& d = s.display;
    m->setDrawBackFaces(d.drawBackFace);
    m->setWireframe(d.wireFrame);
    m->setDrawFigureDirection(d.drawFigureDirection);
    m->setDrawTransparency(d.drawTransparency);
    m->setDrawTexture(d.drawTexture);
    m->setBackgroundColor(d.backgroundColor[0], d.backgroundColor[1], d.backgroundColor[2]);
    m->setDrawBackgroundImage(d.drawBackgroundImage);
    m->setFitBackgroundImage(d.fitBackgroundImage);
    m->setDrawCoordSystem(d.drawCoordSystem);
    m->setDraw3DCursor(d.draw3DCursor);
    m->setShowDrawingPlane(d.drawDrawingPlane);
    m->setDrawSelection(d.drawSelection);
    // Only a free view has a perspective; setting the angle alone would switch one on in a
    // fixed view.
    if (Na3DView* main = m->getMainView(); main && main->viewKind == 6) {
        main->setPerspectiveAngle(d.perspectiveAngle);
        // The angle is read back from the frame, so the switch gets the value the frame holds
        // after the line above, not the raw preference.
        main->setPerspective(d.perspective, main->frame->getPerspectiveAngle());
    }

    const NaViewEditSettings& e = s.edit;
    // The constraints as the menus share them out (a plane the main view's only, the others in
    // every view); the given direction is the main view's.
    m->setMoveMode(e.moveMode);
    m->setRotateMode(e.rotateMode);
    if (Na3DView* main = m->getMainView()) {
        const Na3DPoint direction(e.moveIndicateDirection.x, e.moveIndicateDirection.y,
                                  e.moveIndicateDirection.z);
        // A direction shorter than NaEpsilon, such as (0, 0, 0), points nowhere, so the view keeps
        // its present one. A longer one is stored as given, not normalised: (0, 0, 2) stays (0, 0,
        // 2).
        if (direction.length() >= NaEpsilon) main->moveDirection = direction;
    }
    m->setSynchronousDrawing(e.synchronousDrawing);
    m->setElementsPerPass(e.elementsPerPass);
    m->setMiniViewCount(e.miniViewCount);
    const double areaMin[3] = {s.app.drawingAreaMin[0], s.app.drawingAreaMin[1],
                               s.app.drawingAreaMin[2]};
    const double areaMax[3] = {s.app.drawingAreaMax[0], s.app.drawingAreaMax[1],
                               s.app.drawingAreaMax[2]};
    m->setInitialDrawingArea(areaMin, areaMax);

    // The layout last: a different one switches, the same one only redraws.
    if (d.viewMode != m->getLayout())
        m->setLayout(d.viewMode);
    else
        m->redrawViews(0);
}

// Fills display and edit fields only; the app group, with the axis colours and the drawing area,
// is left as passed in, as are elementsPerPass and miniViewCount.
void NaViewManagerSettings::collectSettings(NaAppSettings& s) const {
    const Na3DViewManager* m = manager_;
    if (!m) return;
    s.display.viewMode = m->getLayout();
    s.display.drawCoordSystem = m->isCoordSystemShown();
    s.display.draw3DCursor = m->is3DCursorShown();
    s.edit.synchronousDrawing = m->isSynchronousDrawing();
    // From here on the main view speaks for all views. Without one, the four values above are
    // still collected and the remaining fields keep what the caller had.
    const Na3DView* main = m->getMainView();
    if (!main) return;
    const NaOpenGLFrame* f = main->frame;
    s.display.wireFrame = f->m_wireframe;
    s.display.drawBackFace = f->m_drawBackFaces;
    s.display.drawFigureDirection = f->m_drawFigureDirection;
    s.display.drawTransparency = main->drawTransparency;
    s.display.drawTexture = main->showTextures;
    s.display.drawBackgroundImage = f->m_showBackgroundImage;
    s.display.fitBackgroundImage = f->m_stretchBackgroundImage;
    s.display.drawDrawingPlane = main->showDrawingPlane;
    s.display.drawSelection = f->m_showSelection;
    s.display.perspective = f->isPerspective();
    s.display.perspectiveAngle = f->getPerspectiveAngle();
    f->getBackgroundColor(s.display.backgroundColor[0], s.display.backgroundColor[1],
                          s.display.backgroundColor[2]);
    s.edit.moveMode = main->moveMode;
    s.edit.moveIndicateDirection = {main->moveDirection.x, main->moveDirection.y,
                                    main->moveDirection.z};
    s.edit.rotateMode = main->rotateMode;
    s.edit.selectionColor = f->m_selectionColor;
    s.edit.partSelectionColor = f->m_partSelectionColor;
    s.edit.controlPointColor = f->m_controlPointColor;
    s.edit.selectedControlPointColor = f->m_selectedControlPointColor;
    s.edit.figureFrameColor = f->m_figureFrameColor;
    // The cast cuts a fractional size towards zero, so 4.5 would be kept as 4.
    s.edit.controlPointSize = static_cast<int>(f->pointSize());
    s.edit.renderingRectColor = main->renderRangeColor;
}

void NaDocumentSettings::applySettings(const NaAppSettings& s) {
    // The lower bound is applied before the cast to unsigned: 0 becomes 1, and -1 also becomes 1
    // instead of wrapping round to 4294967295.
    document_.SetHistoryLimit(s.document.historyUnlimited,
                              static_cast<unsigned>(std::max(1, s.document.historyMax)));
    // Narrowed to float, so a cell size like 0.1 comes back from collectSettings as roughly
    // 0.100000001.
    document_.m_voxelSize = static_cast<float>(s.document.voxelSize);
    document_.m_savePreview = s.document.savePreview;
    document_.m_updateFiguresAfterMove = s.app.updateAfterMoving;
    document_.m_autoSaveFileCount = std::max(1, s.app.autoSaveFileCount);
}

// The part of applySettings that environment changes reach: cell size, preview switch and
// auto-save file count keep their current values in the document.
void NaDocumentSettings::applyEnvironmentSettings(const NaAppSettings& s) {
    document_.SetHistoryLimit(s.document.historyUnlimited,
                              static_cast<unsigned>(std::max(1, s.document.historyMax)));
    document_.m_updateFiguresAfterMove = s.app.updateAfterMoving;
}

void NaDocumentSettings::collectSettings(NaAppSettings& s) const {
    // Starting values for the two reference arguments; they are what gets stored if the call
    // leaves either one unwritten.
    bool unlimited = true;
    unsigned maximum = 20;
    document_.GetHistoryLimit(unlimited, maximum);
    s.document.historyUnlimited = unlimited;
    // A limit that applySettings set began as a positive int, so it survives the cast back
    // unchanged.
    s.document.historyMax = static_cast<int>(maximum);
    s.document.voxelSize = document_.m_voxelSize;
    s.document.savePreview = document_.m_savePreview;
}
