#pragma once

#include "document/Na3DViewEyePosition.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"
#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DViewManager;

// The preview of the sphere tool: three great circles of the sphere in XOR white, drawn in the
// axes of the current user coordinate system and in front of the figures.
class NaExpandBySphereHandler_DObject : public NaOpenGLFrame_DrawObject {
public:
    explicit NaExpandBySphereHandler_DObject(Na3DViewManager* manager) : m_manager(manager) {}

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // Centre +- radius in the coordinates of the centre (the current user system).
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    Na3DPoint m_center{0, 0, 0};  // in the current user coordinate system
    double m_radius = 0;

private:
    Na3DViewManager* m_manager;
};

// Tool mode 3: a left drag picks a point and draws a sphere around it; on release every view
// looks at the sphere so that it fills the view. A right click returns, once, to the viewpoint
// the last sphere zoom left. Nothing is recorded for undo.
class NaExpandBySphereHandler : public Na3DViewHandler {
public:
    explicit NaExpandBySphereHandler(Na3DViewManager* manager);
    // The preview leaves the views' tool lists before it is deleted, also when the tool ends in
    // the middle of a drag.
    ~NaExpandBySphereHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    const NaExpandBySphereHandler_DObject& preview() const { return *m_preview; }
    bool hasSavedViewpoint() const { return m_saved; }

private:
    Na3DViewManager* m_manager;
    NaDragGesture m_gesture{m_manager};
    NaExpandBySphereHandler_DObject* m_preview;
    bool m_previewShown = false;
    Na3DPoint m_center{0, 0, 0};
    Na3DViewEyePosition m_savedViewpoint{std::wstring()};
    bool m_saved = false;
};
