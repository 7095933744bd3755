#pragma once

#include "tools/add/NaMeshPrimitiveFields.h"
#include "tools/add/ui/NaAddFieldsDialog.h"

class QComboBox;
class QLabel;

// The modal dialogs that add triangle-mesh primitives. Each binds its fields, takes the 3D cursor
// when it is shown, checks with the primitive's naCheck function and builds with its generator
// (tools/add/NaMeshPrimitives.h). Their titles are their undo names.

class NaAddSphereDlg : public NaAddFieldsDialog<NaSphereFields> {
    Q_OBJECT
public:
    NaAddSphereDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaSphereFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;

private:
    // The longitude count and its label show for type 0 only; the latitude label follows.
    void showType();
    void typeChanged();
    QLabel* m_verticalLabel;
    QLabel* m_horizontalLabel;
    QWidget* m_horizontalEdit;
};

class NaAddBoxDlg : public NaAddFieldsDialog<NaBoxFields> {
    Q_OBJECT
public:
    NaAddBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaBoxFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

class NaAddCylinderDlg : public NaAddFieldsDialog<NaCylinderFields> {
    Q_OBJECT
public:
    NaAddCylinderDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaCylinderFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

class NaAddConeDlg : public NaAddFieldsDialog<NaConeFields> {
    Q_OBJECT
public:
    NaAddConeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaConeFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

class NaAddConeStageDlg : public NaAddFieldsDialog<NaConeStageFields> {
    Q_OBJECT
public:
    NaAddConeStageDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaConeStageFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

class NaAddDiscDlg : public NaAddFieldsDialog<NaDiscFields> {
    Q_OBJECT
public:
    NaAddDiscDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaDiscFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

class NaAddRoundBoxDlg : public NaAddFieldsDialog<NaRoundBoxFields> {
    Q_OBJECT
public:
    NaAddRoundBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaRoundBoxFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

// The rounded cylinder (cone false) and the rounded cone share their controls.
class NaAddRoundRevolutionDlg : public NaAddFieldsDialog<NaRoundRevolutionFields> {
    Q_OBJECT
protected:
    NaAddRoundRevolutionDlg(CTalvixDoc& document, Na3DViewManager* manager, bool cone,
                            QWidget* parent);
    std::wstring check() override;
    bool build(std::wstring& message) override;

private:
    bool m_cone;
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
class NaAddTorusDlg : public NaAddFieldsDialog<NaTorusFields> {
    Q_OBJECT
public:
    NaAddTorusDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaTorusFields& rememberedFields();
    static float& rememberedRatio();

protected:
    std::wstring check() override;
    void remember() override;
    bool build(std::wstring& message) override;
};

class NaAddPipeDlg : public NaAddFieldsDialog<NaPipeFields> {
    Q_OBJECT
public:
    NaAddPipeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaPipeFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

class NaAddPlaneDlg : public NaAddFieldsDialog<NaPlaneFields> {
    Q_OBJECT
public:
    NaAddPlaneDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaPlaneFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};

// The pyramid's angles are not remembered: they open at 0 unless the 3D cursor gives them.
class NaAddPyramidDlg : public NaAddFieldsDialog<NaPyramidFields> {
    Q_OBJECT
public:
    NaAddPyramidDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaPyramidFields& rememberedFields();

protected:
    std::wstring check() override;
    void remember() override;
    bool build(std::wstring& message) override;
};

class NaAddRegularSolidDlg : public NaAddFieldsDialog<NaRegularSolidFields> {
    Q_OBJECT
public:
    NaAddRegularSolidDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaRegularSolidFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};
