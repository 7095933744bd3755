#pragma once

#include <functional>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

class NaDlgExpandButton;
class NaMoveCPointSession;
class QGridLayout;
class QVBoxLayout;

// What the two arrange panels of the control-point tool share: the points that define the
// line or plane, shown and typed in the current user coordinate system, picked one after the
// other in a view (the last completes the shape and shows it), a preview drawn as a temporary
// white marker, OK that arranges the selected points as one step of the tool, and Cancel. Neither
// closes the panel: both return the tool to picking points (`onLeave`), which hides it. The
// coordinates collapse behind ">>".
class NaMoveCPointArrangeDlg : public NaToolDialog {
    Q_OBJECT
public:
    // The number of defining points (2 for a line, 3 for a plane).
    int pointCount() const { return static_cast<int>(m_points.size()); }
    // How many points of the current pick sequence are in.
    int pickedCount() const { return m_picked; }
    void addPickedPoint(const Na3DPoint& world);
    void removePickedPoint();

    // The defining points in the user system as shown.
    const Na3DPoint& point(int k) const { return m_points[static_cast<size_t>(k)]; }
    void setPoints(const std::vector<Na3DPoint>& userSystem);
    // Reads the fields into the points and gives them in world coordinates; false with a
    // message when a field holds no number.
    bool readPoints(std::vector<Na3DPoint>& world);
    Na3DViewInputEdit* pointEdit(int point, int axis) const {
        return m_edits[static_cast<size_t>(3 * point + axis)];
    }
    bool collapsed() const { return m_collapsed; }
    void toggleCollapsed();

    // "適用": the line or plane as a white marker in the views.
    virtual void showPreview() = 0;
    // OK: arranges the selection; stays in the sub-mode when the points define nothing.
    virtual void arrange() = 0;
    void cancel();

    // The tool's state goes before the panel, which then acts on nothing.
    void detachSession() { m_session = nullptr; }

    std::function<void()> onLeave;
    std::function<void()> onRedraw;

protected:
    NaMoveCPointArrangeDlg(Na3DViewManager* manager, NaMoveCPointSession* session,
                           const QString& title, int points, bool collapsed);
    // The coordinates and the buttons below the panel's own buttons, which go into `top()`.
    void finishLayout(const std::vector<std::vector<int>>& ids);
    QGridLayout* top() const { return m_top; }
    void showFields();
    void clearPreview();
    // Leaves the sub-mode with no pick under way.
    void leave();
    Na3DPoint toUser(Na3DPoint world) const;
    Na3DPoint toWorld(Na3DPoint user) const;

    NaMoveCPointSession* m_session;
    std::vector<Na3DPoint> m_points;
    bool m_collapsed = true;

private:
    QVBoxLayout* m_outer = nullptr;
    QGridLayout* m_top = nullptr;
    QWidget* m_coordinates = nullptr;
    NaDlgExpandButton* m_expand = nullptr;
    std::vector<Na3DViewInputEdit*> m_edits;
    int m_picked = 0;
};
