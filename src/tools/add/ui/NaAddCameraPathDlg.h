#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/add/ui/NaFieldDialog.h"

class QGroupBox;

// What the dialog asks of the tool that turns selected polylines into camera paths (the camera
// path family's tool implements it): abandon a half-made two-click direction pick, and build the
// paths with the dialog's name and look settings as one undo step.
class NaCameraPathTool {
public:
    virtual ~NaCameraPathTool() = default;
    virtual void cancelDirectionPick() = 0;
    virtual void makeCameraPaths() = 0;
};

// The default name of a new camera path: "カメラ経路" and the number of camera paths plus one.
std::wstring naDefaultCameraPathName(const CTalvixDoc& document);
// OK's checks: a name, and a direction that is not the zero vector in look mode 1.
std::wstring naCheckCameraPathOptions(const std::wstring& name, int lookMode, const float look[3]);

// "ポリラインからカメラ経路の作成": the modeless options of the camera-path tool, open while it
// runs at the top-left of the views. The camera looks along the path (mode 0), in a direction
// (1) or at a point (2); the direction or point is typed in the current user coordinate system
// or clicked in the views by the tool. OK builds the paths and ends the tool, Cancel only ends
// it. The look mode and values are remembered at every accepted OK; the name is not.
class NaAddCameraPathDlg : public NaFieldDialog {
    Q_OBJECT
public:
    NaAddCameraPathDlg(NaCameraPathTool* tool, Na3DViewManager* manager, CTalvixDoc& document);

    std::wstring name;
    int lookMode;
    float look[3];

    // The look values as typed (user coordinates; the tool converts them).
    Na3DPoint getLookValues() const;
    // A clicked world direction (mode 1) or point, shown in user coordinates.
    void setLookValuesFromWorld(const Na3DPoint& world);

    struct Remembered {
        int lookMode = 0;
        float look[3] = {1, 0, 0};
    };
    static Remembered& remembered();

public slots:
    void accept() override;
    void reject() override;

private:
    void modeClicked();
    void updateEnabling();

    NaCameraPathTool* m_tool;
    QGroupBox* m_group;
    std::vector<QWidget*> m_lookControls;
};
