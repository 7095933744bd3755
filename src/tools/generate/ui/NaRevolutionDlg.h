#pragma once

#include <functional>
#include <string>

#include "tools/generate/NaRevolutionValues.h"

#include "tools/generate/ui/NaGenerateToolDlg.h"

class NaDlgExpandButton;
class Na3DViewInputEdit;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// The modeless dialog of the revolution tool ("回転押し出し"): angle, divisions and end faces
// above, and, when expanded (">>"), the axis point and direction, the axis from the 3D cursor,
// and the shifts, twist and scale that grow along the revolution. It starts from the remembered
// values; the tool owns it.
class NaRevolutionDlg : public NaGenerateToolDlg {
    Q_OBJECT
public:
    NaRevolutionDlg(bool disableDivisions, bool disableEndFaces);
    ~NaRevolutionDlg() override;

    // Reads every field into `values`; false with the parse message when one is not a number.
    bool readFields(NaRevolutionValues& out, std::wstring& message) const;
    void writeFields(const NaRevolutionValues& in);
    const NaRevolutionValues& values() const { return m_values; }
    NaRevolutionValues& values() { return m_values; }
    // The two-click input: 1 after the axis point, 0 otherwise.
    int twoClickState() const { return m_state; }
    // One click of the two-click axis input at a point in the user system (fields read first;
    // a field that does not parse keeps its previous value).
    void inputAxisPoint(const Na3DPoint& ucsPoint);
    void cancelAxisInput() { m_state = 0; }
    bool isCollapsed() const { return m_values.collapsed; }
    void setCollapsed(bool collapsed);

    // OK: fields read, axis checked, values remembered, then `build` runs (the tool ends there).
    std::function<void()> build;
    std::function<void()> axisFromCursor;

    Na3DViewInputEdit* angleEdit;
    Na3DViewInputEdit* divisionsEdit;
    QCheckBox* endFacesCheck;
    NaDlgExpandButton* expandButton;
    QPushButton* cursorButton;
    Na3DViewInputEdit* pointEdits[3];
    Na3DViewInputEdit* directionEdits[3];
    Na3DViewInputEdit* axialEdit;
    Na3DViewInputEdit* radialEdit;
    Na3DViewInputEdit* twistEdit;
    Na3DViewInputEdit* scaleEdit;

public slots:
    void accept() override;

private:
    QWidget* m_lower = nullptr;
    NaRevolutionValues m_values;
    int m_state = 0;
};
