#pragma once

#include <functional>
#include <string>

#include "tools/generate/ui/NaGenerateToolDlg.h"

class Na3DViewInputEdit;
class QCheckBox;
class QPushButton;

// What the sweep dialog gathers: align centre and end faces (remembered for the rest of the
// run), the scale and rotation (degrees) reached at the end of the path (1 and 0 at every start).
struct NaSweepValues {
    bool alignCentre = false;
    bool endFaces = false;
    float scale = 1.0f;
    float rotation = 0.0f;

    // The two check boxes' states between uses of the tool.
    static NaSweepValues& remembered();
};

// The modeless dialog of the sweep tool ("経路に沿った押し出し"). The tool owns it; OK asks the
// tool to build (which ends it, or keeps it with a message), Cancel ends it.
class NaSweepDlg : public NaGenerateToolDlg {
    Q_OBJECT
public:
    explicit NaSweepDlg(bool disableEndFaces);
    ~NaSweepDlg() override;

    // Reads the fields; false with the parse message when one is not a number.
    bool readFields(NaSweepValues& out, std::wstring& message) const;
    const NaSweepValues& values() const { return m_values; }

    std::function<void()> build;

    QCheckBox* alignCheck;
    QCheckBox* endFacesCheck;
    Na3DViewInputEdit* rotationEdit;
    Na3DViewInputEdit* scaleEdit;

public slots:
    void accept() override;

private:
    NaSweepValues m_values;
};
