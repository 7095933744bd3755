#pragma once

#include "tools/add/NaNurbsPrimitives.h"
#include "tools/add/ui/NaAddFieldsDialog.h"

// The modal dialogs that add NURBS primitives (tools/add/NaNurbsPrimitives.h): a circle as a
// closed curve, the other shapes as one surface each, selected, one undo step named like the
// dialog. They read the 3D cursor themselves, without rounding small values (only the box sets
// angles below 1e-9 to 0).

class NaAddNurbsCircleDlg : public NaAddFieldsDialog<NaNurbsCircleFields> {
    Q_OBJECT
public:
    NaAddNurbsCircleDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaNurbsCircleFields& rememberedFields();

protected:
    bool build(std::wstring& message) override;
};

class NaAddNurbsSphereDlg : public NaAddFieldsDialog<NaNurbsSphereFields> {
    Q_OBJECT
public:
    NaAddNurbsSphereDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaNurbsSphereFields& rememberedFields();

protected:
    bool build(std::wstring& message) override;
};

// The cylinder (cone false) and the cone share their controls.
class NaAddNurbsRevolutionDlg : public NaAddFieldsDialog<NaNurbsRevolutionFields> {
    Q_OBJECT
protected:
    NaAddNurbsRevolutionDlg(CTalvixDoc& document, Na3DViewManager* manager, bool cone,
                            QWidget* parent);
    bool build(std::wstring& message) override;

private:
    bool m_cone;
};

class NaAddNurbsCylinderDlg : public NaAddNurbsRevolutionDlg {
    Q_OBJECT
public:
    NaAddNurbsCylinderDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddNurbsRevolutionDlg(document, manager, false, parent) {}
    static NaNurbsRevolutionFields& rememberedFields();
};

class NaAddNurbsConeDlg : public NaAddNurbsRevolutionDlg {
    Q_OBJECT
public:
    NaAddNurbsConeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddNurbsRevolutionDlg(document, manager, true, parent) {}
    static NaNurbsRevolutionFields& rememberedFields();
};

// The torus remembers the ratio inner / outer instead of the inner radius.
class NaAddNurbsTorusDlg : public NaAddFieldsDialog<NaNurbsTorusFields> {
    Q_OBJECT
public:
    NaAddNurbsTorusDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaNurbsTorusFields& rememberedFields();
    static float& rememberedRatio();

protected:
    void remember() override;
    bool build(std::wstring& message) override;
};

class NaAddNurbsBoxDlg : public NaAddFieldsDialog<NaNurbsBoxFields> {
    Q_OBJECT
public:
    NaAddNurbsBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaNurbsBoxFields& rememberedFields();

protected:
    bool build(std::wstring& message) override;
};

// The pyramid's angles open at 0 every time unless the 3D cursor gives them.
class NaAddNurbsPyramidDlg : public NaAddFieldsDialog<NaNurbsPyramidFields> {
    Q_OBJECT
public:
    NaAddNurbsPyramidDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaNurbsPyramidFields& rememberedFields();

protected:
    void remember() override;
    bool build(std::wstring& message) override;
};

class NaAddNurbsPlaneDlg : public NaAddFieldsDialog<NaNurbsPlaneFields> {
    Q_OBJECT
public:
    NaAddNurbsPlaneDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    static NaNurbsPlaneFields& rememberedFields();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};
