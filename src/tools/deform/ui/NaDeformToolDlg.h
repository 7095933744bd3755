#pragma once

#include "navigation/ui/NaToolDialog.h"
#include "tools/deform/NaDeformPanelValues.h"
#include "tools/deform/NaDeformToolInfo.h"

class NaGlobalCPointMoveHandler;
class QComboBox;

// The modeless panel of a global deformation tool: the amount (degrees for twist and bend), the
// range (0..1) and, except for the bend, the profile; "適用" applies the typed values (repeating
// the last step when nothing was edited), "0" returns the figures to their starting shape,
// "閉じる", Enter and Escape end the tool. The profile is remembered for the tool's next use
// when the panel is closed with its close box.
//
// The values live in `values` (single precision, as shown); the rules of the buttons are
// NaDeformPanelValues'. A field that does not read as a number cancels the button with the
// usual message.
class NaDeformToolDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaDeformToolDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager,
                    const NaDeformToolInfo& info);

    // Reads the three fields into `values`; false (after the message, unless quietly) when one
    // does not read. Quietly, the fields that read are taken.
    bool readFields(bool quietly = false);
    void showFields();

    void onApply();
    void onZero();
    void onProfileChanged();
    // A left drag reached this amount; a right drag this range.
    void setAmount(double value);
    void setRange(double value);

    // The handler is going: the panel acts on nothing any more.
    void detach();

    Na3DViewInputEdit* amountEdit() const { return m_amount; }
    Na3DViewInputEdit* rangeEdit() const { return m_range; }
    QComboBox* profileBox() const { return m_profile; }
    const NaDeformToolInfo& info() const { return m_info; }

    // The profile each tool starts with, remembered while the program runs.
    static int& rememberedProfile(NaDeformKind kind);

    NaDeformPanelValues values;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const NaDeformToolInfo& m_info;
    NaGlobalCPointMoveHandler* m_handler;
    Na3DViewInputEdit* m_amount = nullptr;
    Na3DViewInputEdit* m_range = nullptr;
    QComboBox* m_profile = nullptr;
};

// The panels of the seven tools, each titled with the tool's name.
class NaTwistDlg : public NaDeformToolDlg {
public:
    NaTwistDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager);
};
class NaBendDlg : public NaDeformToolDlg {
public:
    NaBendDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager);
};
class NaTaperDlg : public NaDeformToolDlg {
public:
    NaTaperDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager);
};
class NaWringDlg : public NaDeformToolDlg {
public:
    NaWringDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager);
};
class NaShearDlg : public NaDeformToolDlg {
public:
    NaShearDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager);
};
class NaCrushDlg : public NaDeformToolDlg {
public:
    NaCrushDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager);
};
class NaPinchDlg : public NaDeformToolDlg {
public:
    NaPinchDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager);
};

// The panel of the tool `info` describes.
NaDeformToolDlg* naMakeDeformToolDlg(NaGlobalCPointMoveHandler* handler, Na3DViewManager* manager,
                                     const NaDeformToolInfo& info);
