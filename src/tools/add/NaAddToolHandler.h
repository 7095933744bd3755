#pragma once

#include <QPoint>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class QDialog;

// What the interactive add tools share: the point under the mouse, the rubber band in the view
// the mouse is in, and the end of their modeless dialog.
//
// The rubber band is an overlay line of one view's frame, in whole window pixels. A repaint of
// that view drops it (drawOverlay); the next mouse move draws it again. A tool commits in its
// destructor, through one explicit finish step of its own.
class NaAddToolHandler : public Na3DViewHandler {
public:
    ~NaAddToolHandler() override;

    void drawOverlay(Na3DView* view) override;
    // The cursor of every tool that picks points.
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }

    Na3DViewManager& manager() const { return m_manager; }

protected:
    explicit NaAddToolHandler(Na3DViewManager& manager) : m_manager(manager) {}

    // The point under the mouse with the view's snap settings; false when there is none.
    bool pickPoint(const QPoint& point, Na3DView* view, Na3DPoint& out,
                   Na3DPoint* normal = nullptr);
    // A world point in a view's window pixels, truncated.
    static QPoint toWindow(Na3DView* view, const Na3DPoint& p);
    // Replaces the rubber band by a polyline through the window points in `view`.
    void setRubberBand(Na3DView* view, const std::vector<QPoint>& points);
    // Appends a window point to the rubber band; false without one.
    bool appendRubberBandPoint(const QPoint& point);

    // A dialog whose tool ends goes out of sight at once and is deleted once the event that
    // ended the tool (perhaps one of its own buttons) has been handled.
    static void retireDialog(QDialog* dialog);

    Na3DViewManager& m_manager;
    NaXorOverlay m_rubberBand;
};
