#pragma once

#include <QCursor>

#include "navigation/mini/NaMouseEvent.h"

class NaEventListener {
public:
    virtual ~NaEventListener() = default;
};

// What takes the mouse messages of a mini view. The base does nothing and answers true; the view
// ignores the answers.
class NaMouseListener : public NaEventListener {
public:
    virtual bool mousePressed(const NaMouseEvent& e) {
        (void)e;
        return true;
    }
    virtual bool mouseReleased(const NaMouseEvent& e) {
        (void)e;
        return true;
    }
    virtual bool mouseMoved(const NaMouseEvent& e) {
        (void)e;
        return true;
    }
    virtual bool mouseDoubleClicked(const NaMouseEvent& e) {
        (void)e;
        return true;
    }
    virtual bool captureChanged() { return true; }
};

// A mouse tool of a mini view: a listener with the cursor shown over the view while it is
// current. Each tool is made for one view and lives until the next tool is chosen.
class NaCameraViewHandler : public NaMouseListener {
public:
    virtual QCursor getCursor() { return QCursor(Qt::ArrowCursor); }
};
