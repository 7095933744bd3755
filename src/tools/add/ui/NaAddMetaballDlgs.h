#pragma once

#include "tools/add/NaMetaballAdd.h"
#include "tools/add/ui/NaAddFieldsDialog.h"

class QScrollBar;

// The modal dialogs that add one metaball figure each (tools/add/NaMetaballAdd.h). They show
// visible sizes, the weight "強度：" and the softness with its scroll bar from "硬い" to
// "柔らかい", and read the 3D cursor themselves. The new figure is selected and its factor joins
// the document's surface.
class NaAddMetaDlg : public NaAddFieldsDialog<NaMetaAddFields> {
    Q_OBJECT
public:
    QScrollBar* softnessBar() const { return m_softness; }
    // The scroll bar at `position` (0..100), as dragging its thumb sets it.
    void setSoftnessPosition(int position);

protected:
    NaAddMetaDlg(CTalvixDoc& document, Na3DViewManager* manager, NaMetaAddFields& remembered,
                 QWidget* parent);
    std::wstring check() override;
    bool build(std::wstring& message) override;

private:
    void prefillFromCursor();
    void scrollAction(int action);
    QScrollBar* m_softness;
};

// One class per kind, each with its own remembered fields.
class NaAddMetaBallDlg : public NaAddMetaDlg {
public:
    NaAddMetaBallDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddMetaDlg(document, manager, rememberedFields(), parent) {}
    static NaMetaAddFields& rememberedFields();
};

class NaAddSMetaBallDlg : public NaAddMetaDlg {
public:
    NaAddSMetaBallDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddMetaDlg(document, manager, rememberedFields(), parent) {}
    static NaMetaAddFields& rememberedFields();
};

class NaAddMetaLineDlg : public NaAddMetaDlg {
public:
    NaAddMetaLineDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddMetaDlg(document, manager, rememberedFields(), parent) {}
    static NaMetaAddFields& rememberedFields();
};

class NaAddMetaBoxDlg : public NaAddMetaDlg {
public:
    NaAddMetaBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddMetaDlg(document, manager, rememberedFields(), parent) {}
    static NaMetaAddFields& rememberedFields();
};

class NaAddMetaPyramidDlg : public NaAddMetaDlg {
public:
    NaAddMetaPyramidDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddMetaDlg(document, manager, rememberedFields(), parent) {}
    static NaMetaAddFields& rememberedFields();
};

class NaAddMetaConeDlg : public NaAddMetaDlg {
public:
    NaAddMetaConeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddMetaDlg(document, manager, rememberedFields(), parent) {}
    static NaMetaAddFields& rememberedFields();
};

class NaAddMetaCylinderDlg : public NaAddMetaDlg {
public:
    NaAddMetaCylinderDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddMetaDlg(document, manager, rememberedFields(), parent) {}
    static NaMetaAddFields& rememberedFields();
};

class NaAddMetaTorusDlg : public NaAddMetaDlg {
public:
    NaAddMetaTorusDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr)
        : NaAddMetaDlg(document, manager, rememberedFields(), parent) {}
    static NaMetaAddFields& rememberedFields();
};
