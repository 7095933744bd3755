#pragma once

#include <QString>
#include <functional>
#include <string>

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"
#include "tools/transform/NaTransformMath.h"

class NaDlgExpandButton;
class QComboBox;

// Asks a name (the last one entered for this kind of result is offered) and puts the line that
// `text` makes of it on the clipboard. False when the user cancels.
bool naCopyMeasuredText(QWidget* parent, const QString& prompt, std::wstring& lastName,
                        const std::function<std::wstring(const std::wstring&)>& text);

// The panel of the position tool ("座標の測定"): the picked point in the current user coordinate
// system, and its copy to the clipboard.
class NaMeasurePositionDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaMeasurePositionDlg(Na3DViewManager* manager);
    void setPosition(const Na3DPoint& world);
    void copy();
    const Na3DPoint& position() const { return m_position; }
    Na3DViewInputEdit* edit(int axis) const { return m_edits[axis]; }

private:
    Na3DPoint m_position{0, 0, 0};
    Na3DViewInputEdit* m_edits[3];
};

// The panel of the length tool ("長さの測定"): both points, the length, and behind ">>" the
// differences and the distance within a chosen coordinate plane; the copy to the clipboard. The
// plane and the collapsed state carry over to the next use while the program runs (the first
// opens collapsed).
class NaMeasureLengthDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaMeasureLengthDlg(Na3DViewManager* manager);
    ~NaMeasureLengthDlg() override;
    void setStartPoint(const Na3DPoint& world);
    void setEndPoint(const Na3DPoint& world);
    const Na3DPoint& startPoint() const { return m_startWorld; }
    void setPlane(int plane);
    void copy();
    const NaTransformMath::Lengths& lengths() const { return m_lengths; }
    Na3DViewInputEdit* lengthEdit() const { return m_length; }
    Na3DViewInputEdit* planeEdit() const { return m_planeDistance; }
    bool collapsed() const { return m_collapsed; }
    void toggleCollapsed();

private:
    void updateDistances();
    void showFields();

    Na3DPoint m_startWorld{0, 0, 0};
    Na3DPoint m_first{0, 0, 0}, m_second{0, 0, 0};  // user system
    NaTransformMath::Lengths m_lengths;
    int m_plane = 0;
    Na3DViewInputEdit* m_points[6];
    Na3DViewInputEdit* m_diffs[3];
    Na3DViewInputEdit* m_length = nullptr;
    Na3DViewInputEdit* m_planeDistance = nullptr;
    QComboBox* m_planes = nullptr;
    QWidget* m_more = nullptr;
    NaDlgExpandButton* m_expand = nullptr;
    bool m_collapsed = true;
};

// The panel of the angle tool ("角度の測定"): the angle in degrees and radians, and its copy.
class NaMeasureAngleDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaMeasureAngleDlg(Na3DViewManager* manager);
    void setAngle(double radians);
    void copy();
    double degrees() const { return m_degrees; }
    double radians() const { return m_radians; }
    Na3DViewInputEdit* degreeEdit() const { return m_edits[0]; }

private:
    double m_degrees = 0, m_radians = 0;
    Na3DViewInputEdit* m_edits[2];
};

// The extent of the selected figures along each axis of the current user coordinate system
// ("座標範囲の測定"), shown modally; it changes nothing.
class NaMeasureCoordRangeDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaMeasureCoordRangeDlg(QWidget* parent = nullptr);
    void setRange(const double min[3], const double max[3]);
    Na3DViewInputEdit* minEdit(int axis) const { return m_edits[3 + axis]; }
    Na3DViewInputEdit* maxEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* widthEdit(int axis) const { return m_edits[6 + axis]; }

private:
    Na3DViewInputEdit* m_edits[9];
};
