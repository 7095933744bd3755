#pragma once

#include "tools/add/NaMeshPrimitiveFields.h"
#include "tools/add/ui/NaAddPrimitiveDialog.h"

class QComboBox;
class QLabel;

// The modal dialogs that add triangle-mesh primitives. Each binds its fields, takes the 3D cursor
// when it is shown, checks with the primitive's naCheck function and builds with its generator
// (tools/add/NaMeshPrimitives.h). Their titles are their undo names.

class NaAddSphereDlg : public NaAddPrimitiveDialog<NaSphereFields> {
    Q_OBJECT
public:
    NaAddSphereDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);

private:
    // The longitude count and its label show for type 0 only; the latitude label follows.
    void showType();
    void typeChanged();
    QLabel* m_verticalLabel;
    QLabel* m_horizontalLabel;
    QWidget* m_horizontalEdit;
};

class NaAddBoxDlg : public NaAddPrimitiveDialog<NaBoxFields> {
    Q_OBJECT
public:
    NaAddBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

class NaAddCylinderDlg : public NaAddPrimitiveDialog<NaCylinderFields> {
    Q_OBJECT
public:
    NaAddCylinderDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

class NaAddConeDlg : public NaAddPrimitiveDialog<NaConeFields> {
    Q_OBJECT
public:
    NaAddConeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

class NaAddConeStageDlg : public NaAddPrimitiveDialog<NaConeStageFields> {
    Q_OBJECT
public:
    NaAddConeStageDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

class NaAddDiscDlg : public NaAddPrimitiveDialog<NaDiscFields> {
    Q_OBJECT
public:
    NaAddDiscDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

class NaAddRoundBoxDlg : public NaAddPrimitiveDialog<NaRoundBoxFields> {
    Q_OBJECT
public:
    NaAddRoundBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

// The rounded cylinder (cone false) and the rounded cone share their controls.
class NaAddRoundRevolutionDlg : public NaAddPrimitiveDialog<NaRoundRevolutionFields> {
    Q_OBJECT
protected:
    NaAddRoundRevolutionDlg(CTalvixDoc& document, Na3DViewManager* manager, bool cone,
                            QWidget* parent);
};

class NaAddRoundCylinderDlg : public NaAddRoundRevolutionDlg {
    Q_OBJECT
public:
    NaAddRoundCylinderDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddRoundRevolutionDlg(document, manager, false, parent) {}
    static NaRoundRevolutionFields& rememberedFields();
};

class NaAddRoundConeDlg : public NaAddRoundRevolutionDlg {
    Q_OBJECT
public:
    NaAddRoundConeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddRoundRevolutionDlg(document, manager, true, parent) {}
    static NaRoundRevolutionFields& rememberedFields();
};

// The torus remembers the ratio inner / outer instead of the inner radius.
class NaAddTorusDlg : public NaAddPrimitiveDialog<NaTorusFields> {
    Q_OBJECT
public:
    NaAddTorusDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static float& rememberedRatio();

protected:
    void remember() override;
};

class NaAddPipeDlg : public NaAddPrimitiveDialog<NaPipeFields> {
    Q_OBJECT
public:
    NaAddPipeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

class NaAddPlaneDlg : public NaAddPrimitiveDialog<NaPlaneFields> {
    Q_OBJECT
public:
    NaAddPlaneDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};

// The pyramid's angles are not remembered: they open at 0 unless the 3D cursor gives them.
class NaAddPyramidDlg : public NaAddPrimitiveDialog<NaPyramidFields> {
    Q_OBJECT
public:
    NaAddPyramidDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);

protected:
    void remember() override;
};

class NaAddRegularSolidDlg : public NaAddPrimitiveDialog<NaRegularSolidFields> {
    Q_OBJECT
public:
    NaAddRegularSolidDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
};
