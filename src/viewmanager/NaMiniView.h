#pragma once

#include <functional>

class NaOpenGLFrame;
class Na3DViewManager;

// A mini 3D view as the view manager sees it: one more OpenGL frame that shows the document's
// figures with a camera of its own, hosted in a camera pane of the main frame. A higher folder
// implements it and registers the factory that makes one; the manager keeps the list in pane
// order, gives every mini frame the scene it builds for the views, brackets document changes on
// it and shows or hides its pane.
//
// Ownership: the manager deletes the mini views it still holds when it goes; a mini view that
// goes first (its pane was destroyed) tells the manager through `removeMiniView`.
class NaMiniView {
public:
    virtual ~NaMiniView() = default;

    virtual NaOpenGLFrame* frame() = 0;
    // The camera pane's number n >= 1 (its control identifier is kCameraPaneIdBase + n).
    virtual int paneNumber() const = 0;
    virtual bool isPaneVisible() const = 0;
    // Shows the pane (activated) or hides it.
    virtual void setPaneVisible(bool visible) = 0;
    // Around a document change: the running pass is aborted and the scene locked, then unlocked.
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    // Asks for a repaint.
    virtual void redraw() = 0;
    // Keeps showing the current picture until unfrozen (modal dialogs, long changes).
    virtual void freeze() = 0;
    virtual void unfreeze() = 0;
    // Takes the main view's perspective, angles, zoom and view box.
    virtual void matchEditingView() = 0;

    static constexpr int kCameraPaneIdBase = 268434454;
};

// Makes the mini view of pane number n with its pane (hidden), or null when it cannot be made.
using NaMiniViewFactory = std::function<NaMiniView*(Na3DViewManager&, int paneNumber)>;
