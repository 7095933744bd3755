#pragma once

#include <QPoint>
#include <memory>
#include <vector>

#include "materials/texture/NaTextureCoordinates.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
class NaCommandBase;
class NaOpenGLTexture;
class NaSetTextureDlg;
class NaSetTextureIndicatorDObject;

// The texture placement tool (mode 29): puts a texture of the document on the figures chosen at
// its start and lays it out from its dialog and by dragging in the views. Everything from start
// to OK is one undoable step "テクスチャの設定" (削除: "テクスチャの設定削除"); any other end
// restores the figures as they were at the start.
class NaSetTextureHandler : public Na3DViewHandler {
public:
    NaSetTextureHandler(Na3DViewManager* manager, bool surfacesOnly);
    ~NaSetTextureHandler() override;

    // The figures (triangles, meshes, NURBS surfaces, subdivision surfaces, height fields) and
    // whether each is wholly selected; part-selected ones keep their selected parts.
    void start(const std::vector<Na3DViewFigureBase*>& figures, const std::vector<bool>& whole);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    // Writes the placement of the dialog's values into the figures.
    void applyTexture();
    void applyAndRedraw();
    // The centre of the figures' extent in the texture frame, in world coordinates.
    Na3DPoint getDefaultReferencePoint();
    void finish();
    void cancel();
    void removeTextures();
    void setTexture(NaOpenGLTexture* texture) { m_texture = texture; }
    NaOpenGLTexture* texture() const { return m_texture; }
    void clearApplied() { m_applied = false; }
    Na3DViewManager* manager() const { return m_manager; }
    NaSetTextureDlg* dialog() const { return m_dialog; }
    bool surfacesOnly() const { return m_surfacesOnly; }
    NaSetTextureIndicatorDObject* indicator() const { return m_indicator.get(); }

private:
    // Files the pending edits as one step named `name` (dropped without a document).
    void filePending(const std::wstring& name);
    NaTextureFrame frame() const;
    void endDrags();
    void undoPending();

    Na3DViewManager* m_manager;
    bool m_surfacesOnly;
    bool m_leftDrag = false, m_rightDrag = false;
    QPoint m_last;
    NaTextureTargets m_targets;
    std::vector<NaCommandBase*> m_pending;
    NaSetTextureDlg* m_dialog = nullptr;
    double m_savedVStart = 0, m_savedHStart = 0, m_savedVCount = 1, m_savedHCount = 1;
    double m_savedAngle = 0;
    Na3DPoint m_savedReference;
    bool m_referenceDrag = false;
    NaOpenGLTexture* m_texture = nullptr;
    bool m_applied = false;
    std::unique_ptr<NaSetTextureIndicatorDObject> m_indicator;
};
