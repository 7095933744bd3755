#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "materials/material/NaMaterialWorkingValues.h"
#include "materials/plugins/NaPluginCallbacks.h"
#include "viewmanager/NaToolPaneContent.h"

class CTalvixDoc;
class Na3DViewInputEdit;
class Na3DViewManager;
class Na3DViewMaterial;
class NaBmp;
class NaBmpFrame;
class NaDlgExpandButton;
class NaSelectMaterialDlg;
class NaSetupMaterialDlg_ColorPickerCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

// The material editor ("材質設定"): one material of the document at a time, with its name, five
// colours, six values, the shadow flag and its functional effects, a preview of the material
// and one with its effects. Every control change updates the working values and the previews;
// each complete action (a slider released, an edit left, a colour chosen, an effect added,
// removed or set up, a file loaded) commits them with applyToMaterial, which records one
// "材質を編集" step when anything differs.
//
// Two forms: the pane editor (tool pane 4, bound with setDocument) and an editor owned by a
// modal material list (`ownerList`), which floats over it. The open editor is the one the
// plug-ins' live preview (vfm_updatePreview) draws into.
class NaSetupMaterialDlg : public QDialog, public NaToolPaneContent, public NaEffectPreviewTarget {
    Q_OBJECT
public:
    NaSetupMaterialDlg(NaSelectMaterialDlg* ownerList, QWidget* parent = nullptr,
                       CTalvixDoc* document = nullptr, Na3DViewManager* manager = nullptr);
    ~NaSetupMaterialDlg() override;

    void setDocument(CTalvixDoc* document, Na3DViewManager* manager);
    CTalvixDoc* document() const { return m_document; }
    void setMaterial(Na3DViewMaterial* material);
    Na3DViewMaterial* editedMaterial() const { return m_edited; }
    void refreshFromMaterial();
    // Commits the working values; true when a step was recorded.
    bool applyToMaterial();
    void renderPreview();
    void renderEffectPreview() override;
    void paintPreview();
    void paintEffectPreview() override;
    void updateColorSwatches(bool resetPickers);
    void setExpanded(bool expanded, bool tellPane);
    void setExpandedIfChanged(bool expanded, bool tellPane);
    bool isExpanded() const { return m_expanded; }

    // The editor of tool pane 4, null before the main frame made it.
    static NaSetupMaterialDlg* paneEditor();

    // The expand state the next editor starts with; stored when an editor's window goes.
    static bool lastExpanded;

    // ---- the plug-ins' live preview ----
    int effectCount() const override { return static_cast<int>(values.effects.size()); }
    NaBqmManager* effect(int index) override;

    // ---- tool pane ----
    void refreshPane() override { refreshFromMaterial(); }
    void showMaterial(Na3DViewMaterial* material) override { setMaterial(material); }
    void materialsChanged(Na3DViewMaterial* changed) override;

    // ---- handlers (the controls call them; tests too) ----
    // 0 ambient, 1 diffuse, 2 specular, 3 emission, 4 reflection.
    void OnColorButton(int which);
    void OnSetAmbient();
    void OnColorTarget(int target);
    void OnSliderChanged(NaMaterialSlider slider, int position, bool complete);
    void OnEditFinished(NaMaterialSlider slider);
    void OnNameKillFocus();
    void OnNameSelChange(int row);
    void OnAddEffect();
    void OnDeleteEffect();
    void OnSetupEffect();
    void OnPreviewRadius();
    void OnApplyPreviewRadius(float radius);
    void OnSave();
    void OnLoad();
    void OnExpand();
    void OnPickerChanged();
    void OnLuminanceChanged();
    void OnPickerReleased();

    // How the colour buttons choose a colour (0x00BBGGRR in, out); tests replace it.
    using ColorChooser = std::function<bool(uint32_t& color, QWidget* parent)>;
    static ColorChooser& colorChooser();

    // The working values (public for the plug-in preview and the tests).
    NaMaterialWorkingValues values;
    int setAmbient = 0;
    int colourTarget = 0;

    // Controls, for tests.
    QScrollBar* slider(NaMaterialSlider s) const { return m_sliders[s]; }
    Na3DViewInputEdit* edit(NaMaterialSlider s) const { return m_edits[s]; }
    QComboBox* nameBox() const { return m_name; }
    QListWidget* effectList() const { return m_effects; }
    NaBmpFrame* previewFrame() const { return m_previewFrame; }
    NaBmpFrame* effectPreviewFrame() const { return m_effectFrame; }
    const NaBmp* previewImage() const { return m_previewImage.get(); }
    const NaBmp* effectPreviewImage() const { return m_effectImage.get(); }
    QCheckBox* shadowBox() const { return m_castsShadows; }
    QCheckBox* ambientBox() const { return m_setAmbient; }
    QPushButton* radiusButton() const { return m_radiusButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build();
    bool readControls();
    void showValues();
    // After the working values were read from a material: the ambient choice, the effects, the
    // controls, the previews and the colour swatches follow them.
    void showReadValues();
    void showSliders();
    uint32_t& targetColor(int target);
    void setTargetColor(uint32_t color);
    // A colour from the picker or the luminance bar: shown everywhere, and given to the material
    // unless the user is still dragging.
    void takePickedColor(const QColor& c, bool dragging);
    void fillEffectList();
    bool inDocument(Na3DViewMaterial* material) const;
    QWidget* mainWindow() const;

    NaSelectMaterialDlg* m_ownerList;
    CTalvixDoc* m_document = nullptr;
    QPointer<Na3DViewManager> m_manager;
    Na3DViewMaterial* m_edited = nullptr;
    bool m_expanded = true;
    bool m_refreshing = false;
    std::unique_ptr<NaBmp> m_previewImage;
    std::unique_ptr<NaBmp> m_effectImage;

    QComboBox* m_name = nullptr;
    QCheckBox* m_setAmbient = nullptr;
    QCheckBox* m_castsShadows = nullptr;
    std::array<QPushButton*, 5> m_colorButtons{};
    std::array<NaBmpFrame*, 5> m_swatches{};
    std::array<QScrollBar*, kSliderCount> m_sliders{};
    std::array<Na3DViewInputEdit*, kSliderCount> m_edits{};
    std::array<QRadioButton*, 4> m_targets{};
    NaSetupMaterialDlg_ColorPickerCtrl* m_picker = nullptr;
    NaSetupMaterialDlg_ColorPickerCtrl* m_luminance = nullptr;
    NaBmpFrame* m_previewFrame = nullptr;
    NaBmpFrame* m_effectFrame = nullptr;
    QListWidget* m_effects = nullptr;
    QPushButton* m_deleteEffect = nullptr;
    QPushButton* m_setupEffect = nullptr;
    QPushButton* m_radiusButton = nullptr;
    NaDlgExpandButton* m_expandButton = nullptr;
    QWidget* m_extension = nullptr;
};

// The add-effect dialog ("材質効果の追加"): the loaded material plug-ins by display name, and a
// preview of the base material with the chosen effect.
class NaSetupMaterialDlg_AddVfmDlg : public QDialog {
    Q_OBJECT
public:
    NaSetupMaterialDlg_AddVfmDlg(const Na3DViewMaterial* baseMaterial, QWidget* parent = nullptr);
    ~NaSetupMaterialDlg_AddVfmDlg() override;

    // False when no row was chosen.
    bool getSelectedKey(std::wstring& key) const;
    QListWidget* list() const { return m_list; }
    const NaBmp* previewImage() const { return m_preview.get(); }
    void OnListSelChange();

private:
    void renderPreview();

    const Na3DViewMaterial* m_base;
    std::vector<std::wstring> m_names, m_keys;
    int m_chosen = -1;
    std::unique_ptr<NaBmp> m_preview;
    QListWidget* m_list;
    NaBmpFrame* m_frame;
    QPushButton* m_ok;
};
