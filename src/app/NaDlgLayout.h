#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <vector>

class QWidget;

// Keeps the controls of a resizable dialog (a tool pane's dialog) attached to its edges. Each
// registered control has four anchors; an anchored edge keeps its distance to the same edge of
// the dialog, a control anchored on both sides stretches, one anchored on neither side keeps its
// place on the screen. The layout follows the dialog's size changes by itself.
class NaDlgLayout : public QObject {
public:
    explicit NaDlgLayout(QWidget* dialog);

    // Registers a control by its identifier (the "controlId" property, or the object name when it
    // is the number). An identifier the dialog does not hold is ignored.
    void addControl(int id, bool left, bool top, bool right, bool bottom);
    void addControl(QWidget* control, bool left, bool top, bool right, bool bottom);

    // The layout treats a smaller dialog as if it had this size.
    void setMinWidth(int w);
    void setMinHeight(int h);

    // Moves and stretches every registered control for the dialog's current size.
    void relayout();

    int controlCount() const { return static_cast<int>(entries_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* control;
        bool anchor[4];  // left, top, right, bottom
        int offset[4];   // control edge minus the dialog's same edge
    };
    QWidget* dialog_;
    std::vector<Entry> entries_;
    bool hasMinWidth_ = false, hasMinHeight_ = false;
    int minWidth_ = 0, minHeight_ = 0;
    QPoint lastDialogPos_;
    QSize lastSize_;
};
