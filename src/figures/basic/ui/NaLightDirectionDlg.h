#pragma once

#include <QDialog>
#include <functional>

class Na3DViewManager;
class Na3DViewInputEdit;

// "編集用光源の方向", the modeless dialog of the editing-light tool: the angles about Y and Z in
// degrees (relative to the current user coordinate system while the light keeps its direction
// in the world, relative to the eye while it rotates with the viewpoint), "適用" (take the typed
// angles, or turn on by the last step), "0" (back to the start), the 3D cursor's Z axis, the
// line of sight, OK and Cancel.
class NaLightDirectionDlg : public QDialog {
    Q_OBJECT

public:
    explicit NaLightDirectionDlg(Na3DViewManager& manager, QWidget* parent = nullptr);

    // Remembers the start direction and shows it.
    void init(double y, double z);
    // Points every view's editing light at the angles (world or eye angles, degrees) and shows
    // them; with remember, they become the current and the step angles.
    void setDirection(double y, double z, bool remember);
    // Whether the editing light rotates with the viewpoint (the main view's option).
    bool rotatesWithView() const;

    // The buttons' work, also reached by tests.
    void apply();
    void backToStart();
    void cursorZAxis();
    void lineOfSight();

    Na3DViewInputEdit* yEdit() const { return m_yEdit; }
    Na3DViewInputEdit* zEdit() const { return m_zEdit; }

    bool accepted = true;
    double startY = 0, startZ = 0;
    double currentY = 0, currentZ = 0;
    double stepY = 0, stepZ = 0;
    // Ends the tool (set by the tool's handler).
    std::function<void()> onEnd;

public slots:
    void accept() override;
    void reject() override;

private:
    bool readFields(double& y, double& z) const;
    void showAngles(double y, double z);
    void fillFromMainView();
    void toWorld(double& y, double& z) const;

    Na3DViewManager& m_manager;
    Na3DViewInputEdit* m_yEdit;
    Na3DViewInputEdit* m_zEdit;
};
