#pragma once

#include <functional>
#include <string>

#include "foundation/Na3DPoint.h"

#include "tools/generate/ui/NaGenerateToolDlg.h"

class CTalvixDoc;
class NaDlgExpandButton;
class Na3DViewInputEdit;
class QCheckBox;
class QPushButton;
class QWidget;

// What the linear extrusion dialog holds: the vector in the user coordinate system, divisions
// (1 at every start), rotation (degrees) and scale reached at the far end, the two faces, drag
// mode and the compact layout. The process keeps one copy between uses: OK stores the vector,
// scale, rotation, faces and layout; closing stores drag mode and layout.
struct NaLinearSweepValues {
    int divisions = 1;
    bool topFace = true;
    bool bottomFace = true;
    float scale = 1.0f;
    float vector[3] = {0, 0, 0};
    float rotation = 0.0f;
    bool dragMode = false;
    bool compact = true;

    static NaLinearSweepValues& remembered();
};

// The modeless dialog of the linear extrusion tool ("直線押し出し").
class NaLinearSweepDlg : public NaGenerateToolDlg {
    Q_OBJECT
public:
    NaLinearSweepDlg(CTalvixDoc* document, bool disableFaces, const Na3DPoint& startPointUcs);
    ~NaLinearSweepDlg() override;

    bool readFields(NaLinearSweepValues& out, std::wstring& message) const;
    void writeFields();
    NaLinearSweepValues& values() { return m_values; }

    // The two-click input in world coordinates: the first click sets the start, the second the
    // vector from it. True when the vector was completed.
    bool addPickedPoint(const Na3DPoint& world);
    void setStartPoint(const Na3DPoint& ucs) { m_start = ucs; }
    void clearStartPoint() { m_startSet = false; }
    bool waitsForEndPoint() const { return m_startSet; }
    Na3DPoint getStartPointWorld() const;
    Na3DPoint getEndPointWorld() const;
    Na3DPoint getVectorWorld() const;
    void setVectorFromWorld(const Na3DPoint& v);
    void setCompact(bool compact);

    std::function<void()> build;
    std::function<void()> axisFromCursor;
    std::function<void()> modeChanged;

    Na3DViewInputEdit* divisionsEdit;
    QCheckBox* dragCheck;
    NaDlgExpandButton* expandButton;
    Na3DViewInputEdit* vectorEdits[3];
    QPushButton* cursorButton;
    QCheckBox* topCheck;
    QCheckBox* bottomCheck;
    Na3DViewInputEdit* rotationEdit;
    Na3DViewInputEdit* scaleEdit;

public slots:
    void accept() override;

private:
    CTalvixDoc* m_document;
    QWidget* m_lower = nullptr;
    NaLinearSweepValues m_values;
    Na3DPoint m_start;
    bool m_startSet = false;
};
