#pragma once

#include <memory>
#include <string>
#include <vector>

#include "materials/paint/Na3DPaintPicker.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DPaintConsoleDlg;
class Na3DView;
class Na3DViewManager;
class NaOpenGLTexture;

// The 3D paint tool (mode 62): paints with the console's pen, spray or colour pick on the
// textures of the figures chosen at its start, straight in the views. The texture list pane is
// hidden and its command disabled while the tool runs.
class Na3DPaintHandler : public Na3DViewHandler {
public:
    explicit Na3DPaintHandler(Na3DViewManager* manager);
    ~Na3DPaintHandler() override;

    void start(const std::vector<Na3DViewFigureBase*>& figures);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    // The texture and texture coordinates (not reduced) under a point of a view.
    bool pickTexel(Na3DView* view, const QPoint& point, Na3DPaintPicker::Hit& hit) const;
    // The draw elements that show pixels x0..x1, y0..y1 of a texture.
    std::vector<Na3DPaintPicker::DrawElement> collectElementsForTexels(NaOpenGLTexture* texture,
                                                                       int x0, int y0, int x1,
                                                                       int y1) const {
        return m_picker.collectElementsForTexels(texture, x0, y0, x1, y1);
    }
    // The name of a texture the tool paints on; false (empty name) for any other texture.
    bool getTextureName(NaOpenGLTexture* texture, std::wstring& name) const;
    // After an undo or redo of a texture change: the paint window shows its texture again.
    void refreshPaintFrame();
    const Na3DPaintPicker& picker() const { return m_picker; }
    Na3DPaintConsoleDlg* console() const { return m_console; }
    Na3DViewManager* manager() const { return m_manager; }

private:
    Na3DViewManager* m_manager;
    Na3DPaintPicker m_picker;
    Na3DPaintConsoleDlg* m_console = nullptr;
};
