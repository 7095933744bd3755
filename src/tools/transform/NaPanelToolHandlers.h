#pragma once

// What the transform tools that work through a panel share. Each opens its panel (`Panel`, made
// for the view manager and shown when the tool starts) and detaches and deletes it when the tool
// ends; the kinds differ in when they change the figures.

#include <QPoint>
#include <QPointer>
#include <vector>

#include "navigation/NaNavCursors.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/Na3DViewManager.h"

class Na3DView;

// A tool that changes the figures while the mouse drags, through its panel's state: either
// button presses, both buttons release, and losing the capture releases as well. Ending the tool
// clears the markers, commits the panel's use as one step and redraws; a kind still dragging
// releases the capture in its own destructor first.
template <class Panel>
class NaPanelDragHandler : public Na3DViewHandler {
public:
    ~NaPanelDragHandler() override {
        m_manager->beginUpdate();
        m_manager->clearMarkers();
        m_manager->endUpdate();
        if (m_panel) {
            m_panel->commit();
            m_panel->onOk = nullptr;
            m_panel->onCancel = nullptr;
            m_panel->hide();
            m_panel->deleteLater();
        }
        m_manager->redrawViews(0);
    }

    void setFigures(const std::vector<int>& indices) {
        if (m_panel) m_panel->setFigures(indices);
    }
    Panel* panel() const { return m_panel; }

    void onLButtonDown(const QPoint& point, Na3DView* view) override { press(point, view, true); }
    void onRButtonDown(const QPoint& point, Na3DView* view) override { press(point, view, false); }
    void onLButtonUp(const QPoint&, Na3DView* view) override { release(view); }
    void onRButtonUp(const QPoint&, Na3DView* view) override { release(view); }
    void onCaptureChanged(Na3DView* view) override { release(view); }
    void onAnimationTimeChanging() override { m_manager->endTool(); }

protected:
    explicit NaPanelDragHandler(Na3DViewManager* manager) : m_manager(manager) {
        m_panel = new Panel(manager);
        m_panel->placeAndShow();
    }

    virtual void press(const QPoint& point, Na3DView* view, bool left) = 0;
    // Ends a drag (nothing when none runs).
    virtual void release(Na3DView* view) = 0;
    // The end of a drag every kind makes: the figures' change bracket closed, the views redrawn,
    // the capture released.
    void endFiguresDrag() {
        m_manager->beginUpdate();
        if (m_panel) m_panel->state().endFiguresChange();
        m_manager->endUpdate();
        m_manager->redrawViews(0);
        m_manager->releaseMouseCapture();
    }

    Na3DViewManager* m_manager;
    QPointer<Panel> m_panel;
    QPoint m_press;
};

// A tool that takes points by clicks and changes the figures only at its end (`commit`), once,
// when the panel was accepted. A double click with either button ends the input as the panel's
// OK does; the rubber band follows the mouse from the last point.
template <class Panel>
class NaPanelPointsHandler : public Na3DViewHandler {
public:
    ~NaPanelPointsHandler() override {
        if (m_panel) {
            m_panel->onOk = m_panel->onCancel = nullptr;
            m_panel->hide();
            m_panel->deleteLater();
        }
    }

    void setFigures(const std::vector<int>& indices) { m_figures = indices; }
    Panel* panel() const { return m_panel; }

    void drawOverlay(Na3DView* view) override { m_band.viewPainted(view); }
    void onLButtonDblClk(const QPoint&, Na3DView*) override {
        if (m_panel) m_panel->ok();
    }
    void onRButtonDblClk(const QPoint&, Na3DView*) override {
        if (m_panel) m_panel->ok();
    }
    QCursor getCursor() override { return naNavigationCursor(461); }

    // Changes the figures by the panel's points and files the step; false when nothing changed.
    virtual bool commit() = 0;

protected:
    explicit NaPanelPointsHandler(Na3DViewManager* manager) : m_manager(manager) {
        m_panel = new Panel(manager);
        m_panel->placeAndShow();
    }

    // True the first time it is asked after the panel was accepted (the commit goes ahead).
    bool beginCommit() {
        if (m_committed || !m_panel || !m_panel->accepted) return false;
        m_committed = true;
        return true;
    }

    Na3DViewManager* m_manager;
    QPointer<Panel> m_panel;
    std::vector<int> m_figures;
    NaXorOverlay m_band;

private:
    bool m_committed = false;
};
