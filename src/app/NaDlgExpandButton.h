#pragma once

#include <QToolButton>

// The icon button with which a dialog expands or collapses itself: an arrow up while expanded,
// down while collapsed. It never draws itself as focused.
class NaDlgExpandButton : public QToolButton {
    Q_OBJECT
public:
    explicit NaDlgExpandButton(QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }

private:
    bool expanded_ = true;
};
