#pragma once

#include <QCursor>
#include <QPoint>
#include <string>

class CTalvixDoc;
class Na3DCursorDObject;
class Na3DView;

// What a 3D view needs of the view manager that owns it. The view manager implements it; the
// views never reach the document, the tool handler or the panes in any other way.
class Na3DViewHost {
public:
    virtual ~Na3DViewHost() = default;

    // The document, or null while there is none.
    virtual CTalvixDoc* getDocument() = 0;
    // The one 3D cursor shared by the views, or null.
    virtual Na3DCursorDObject* get3DCursor() = 0;
    // The wireframe display of the main view (picking reads it for faces).
    virtual bool isWireFrame() = 0;

    // Mouse input, handed to the current tool handler with the window point and the view.
    virtual void forwardLButtonDown(const QPoint& p, Na3DView* view) = 0;
    virtual void forwardLButtonUp(const QPoint& p, Na3DView* view) = 0;
    virtual void forwardLButtonDblClk(const QPoint& p, Na3DView* view) = 0;
    virtual void forwardRButtonDown(const QPoint& p, Na3DView* view) = 0;
    virtual void forwardRButtonUp(const QPoint& p, Na3DView* view) = 0;
    virtual void forwardRButtonDblClk(const QPoint& p, Na3DView* view) = 0;
    virtual void forwardMouseMove(const QPoint& p, Na3DView* view) = 0;
    virtual void forwardCaptureChanged(Na3DView* view) = 0;
    virtual QCursor forwardSetCursor() = 0;
    // The tool's own feedback, drawn into the view after the scene (the view's GL context is
    // current; the widget's framebuffer is bound).
    virtual void forwardDrawOverlay(Na3DView* view) = 0;

    // Makes the view the focused one (repainting the manager when it changes).
    virtual void setFocusedView(Na3DView* view) = 0;
    // Middle-button rotation: angles in degrees for the main view and its angle panes.
    virtual void setViewAngles(double roll, double elevation, double azimuth) = 0;
    // Size of the render image, for the render-range frame.
    virtual void getRenderSize(int& width, int& height) = 0;
    // The paint-time refreshes of the document's change flags, in the order texture list,
    // groups, materials, coordinate systems, scene; each clears its flag.
    virtual void refreshChangedPanes() = 0;
    // The status bar's coordinate fields (empty texts clear them).
    virtual void setCoordinateTexts(const std::wstring& x, const std::wstring& y,
                                    const std::wstring& z) = 0;
    // A message box with the text (errors of creation and painting).
    virtual void showMessage(const std::wstring& text) = 0;
    // Dropped files: a yes/no question ("no" as default), then opening the first file in place
    // of the document and merging the others; false ends the drop.
    virtual bool askYesNo(const std::wstring& text) = 0;
    virtual bool openDroppedFile(const std::wstring& path) = 0;
    virtual bool insertFile(const std::wstring& path) = 0;
};
