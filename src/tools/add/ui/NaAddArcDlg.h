#pragma once

#include <functional>

#include "tools/add/NaArcTool.h"
#include "tools/add/ui/NaAddToolDialog.h"

class QLabel;

// "円/円弧の追加", the dialog of the arc-and-circle tool: the arc's fields (NaArcToolState),
// the input mode and the output kind, "円" (a full circle), "補角" (the other part of the
// circle), "適用" (take typed values), and the material (the current material at every start).
// The mode, the output, the divisions and the folded state are remembered across uses.
class NaAddArcDlg : public NaAddToolDialog {
    Q_OBJECT

public:
    struct Remembered {
        int mode = 0;
        int output = 0;
        int divisions = 10;
        bool collapsed = true;
    };
    static Remembered& remembered();

    NaAddArcDlg(CTalvixDoc& document, Na3DViewManager* manager);

    // A picked world point; true when it was taken.
    bool addArcPoint(const Na3DPoint& world);
    void storeRemembered();

    NaArcToolState state;
    // Rebuilds the preview (set by the tool's handler).
    std::function<void()> onPreview;

public slots:
    void circle();
    void complement();
    void apply();
    void accept() override;
    void reject() override;

protected:
    void colourChanged() override { preview(); }

private:
    void preview() {
        if (onPreview) onPreview();
    }
    void modeChanged();
    void outputChanged();
    void enableDivisions();

    QLabel* m_divisionsLabel;
    QWidget* m_divisions;
};
