#pragma once

#include <QPoint>
#include <QPointer>

#include "foundation/Na3DPoint.h"
#include "navigation/NaNavCursors.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// What the navigation tools that work through a modeless dialog share: the dialog (`Dialog`,
// made by the kind and shown with `showDialog`, detached and deleted by `closeDialog` when the
// tool ends), a double click with either button acting as the dialog's OK, the picking cursor,
// and undo and redo staying available (nothing they do is recorded).
template <class Dialog>
class NaDialogToolHandler : public Na3DViewHandler {
public:
    void onLButtonDblClk(const QPoint&, Na3DView*) override {
        if (m_dialog) m_dialog->accept();
    }
    void onRButtonDblClk(const QPoint&, Na3DView*) override {
        if (m_dialog) m_dialog->accept();
    }
    QCursor getCursor() override { return naNavigationCursor(461); }
    bool allowsHistory() override { return true; }

    Dialog* dialog() const { return m_dialog; }

protected:
    explicit NaDialogToolHandler(Na3DViewManager* manager) : m_manager(manager) {}

    void showDialog(Dialog* dialog) {
        m_dialog = dialog;
        m_dialog->placeAndShow();
    }
    void closeDialog() {
        if (!m_dialog) return;
        m_dialog->onOk = nullptr;
        m_dialog->onCancel = nullptr;
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    // The point of a figure under the mouse and the surface normal there; false without a
    // dialog or when no figure is under the mouse.
    bool pickPoint(const QPoint& point, Na3DView* view, Na3DPoint& p, Na3DPoint& normal) const {
        int figure = -1, element = -1;
        return m_dialog &&
               view->Get3DPointByMouse(p, normal, figure, element, static_cast<unsigned>(point.x()),
                                       static_cast<unsigned>(point.y()));
    }

    Na3DViewManager* m_manager;
    QPointer<Dialog> m_dialog;
};
