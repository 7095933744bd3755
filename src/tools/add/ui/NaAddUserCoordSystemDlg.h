#pragma once

#include <string>

#include "foundation/Na3DPoint.h"
#include "tools/add/ui/NaAddToolDialog.h"

// "ユーザー座標系の追加", the dialog of the add-coordinate-system tool: the name, the origin,
// the directions of the new X and Y axes (all in the current user coordinate system) and the two
// points they come from (a point on the X axis, a point in the XY plane). Picks set the origin,
// then the X-axis point, then the XY-plane point; typed directions count as well. The folded
// state is remembered across uses.
class NaAddUserCoordSystemDlg : public NaAddToolDialog {
    Q_OBJECT

public:
    static bool& rememberedCollapsed();

    // s: half the edge of the main view's box; the fields start with the current system again.
    NaAddUserCoordSystemDlg(CTalvixDoc& document, Na3DViewManager* manager, double s);

    // World points.
    void setOrigin(const Na3DPoint& world);
    void setXAxisPoint(const Na3DPoint& world);
    void setYAxisPoint(const Na3DPoint& world);
    void pickPoint(const Na3DPoint& world);
    void stepBack();
    void storeRemembered();
    // The origin and the two points in world coordinates.
    Na3DPoint originWorld() const;
    Na3DPoint xAxisPointWorld() const;
    Na3DPoint yAxisPointWorld() const;

    std::wstring name;
    double origin[3] = {0, 0, 0};
    double xDirection[3] = {0, 0, 0};
    double yDirection[3] = {0, 0, 0};
    Na3DPoint xAxisPoint, yAxisPoint;  // current user coordinate system
    int nextPoint = 0;
    bool accepted = false;

public slots:
    void cursorInput();
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activate(int id);
    // The axis points follow the direction fields: a typed direction turns its axis, the
    // point's distance from the origin stays.
    void takeTypedDirections();
    bool m_activating = false;
};
