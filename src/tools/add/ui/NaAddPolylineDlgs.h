#pragma once

#include "tools/add/NaPolylineShapes.h"
#include "tools/add/ui/NaAddPrimitiveDialog.h"

// The modal dialogs that add planar polyline shapes (tools/add/NaPolylineShapes.h): the figure
// is a polyline with the dialog's material, selected, one undo step named like the dialog.

class NaAddCircleDlg : public NaAddPrimitiveDialog<NaCircleFields> {
    Q_OBJECT
public:
    NaAddCircleDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

// Plain edits: only the number conversion guards them.
class NaAddRectangleDlg : public NaAddPrimitiveDialog<NaRectangleFields> {
    Q_OBJECT
public:
    NaAddRectangleDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

class NaAddSpiralDlg : public NaAddPrimitiveDialog<NaSpiralFields> {
    Q_OBJECT
public:
    NaAddSpiralDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

// The inner radius is always recalculated when the dialog opens; "内径の\n再計算" does it again
// for the typed outer radius and point count.
class NaAddStarDlg : public NaAddPrimitiveDialog<NaStarFields> {
    Q_OBJECT
public:
    NaAddStarDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    void recalcInnerRadius();
};
