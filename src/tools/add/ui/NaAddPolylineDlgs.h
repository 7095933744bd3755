#pragma once

#include "tools/add/NaPolylineShapes.h"
#include "tools/add/ui/NaAddFieldsDialog.h"

// The modal dialogs that add planar polyline shapes (tools/add/NaPolylineShapes.h): the figure
// is a polyline with the dialog's material, selected, one undo step named like the dialog.

class NaAddCircleDlg : public NaAddFieldsDialog<NaCircleFields> {
    Q_OBJECT
public:
    NaAddCircleDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaCircleFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

// Plain edits: only the number conversion guards them.
class NaAddRectangleDlg : public NaAddFieldsDialog<NaRectangleFields> {
    Q_OBJECT
public:
    NaAddRectangleDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaRectangleFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

class NaAddSpiralDlg : public NaAddFieldsDialog<NaSpiralFields> {
    Q_OBJECT
public:
    NaAddSpiralDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaSpiralFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

// The inner radius is always recalculated when the dialog opens; "内径の\n再計算" does it again
// for the typed outer radius and point count.
class NaAddStarDlg : public NaAddFieldsDialog<NaStarFields> {
    Q_OBJECT
public:
    NaAddStarDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaStarFields& rememberedFields();
    void recalcInnerRadius();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};
