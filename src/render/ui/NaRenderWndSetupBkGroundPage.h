#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/NaPluginHostState.h"
#include "foundation/NaBmp.h"

class NaBqdManager;
class NaColorFrameCtrl;
class NaImagePreviewFrame;
class NaRenderWndSetupSheet;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct NaRenderSheetData;

// The page "環境" of the render settings: the background colour (frame, "設定...",
// "編集画面に合わせる"), fog, "天球画像の反射/透過" and the ordered list of functional backgrounds
// with "追加...", "設定..." and "削除", over a small preview of the background as the render
// camera (the viewpoint page's current choice) will see it. The effects are the sheet's copies:
// Cancel of the sheet leaves the render settings as they were. While the page exists the
// plug-ins' vfb_updatePreview draws into its preview.
class NaRenderWndSetupBkGroundPage : public QWidget, public NaBackgroundPreviewTarget {
    Q_OBJECT
public:
    NaRenderWndSetupBkGroundPage(NaRenderWndSetupSheet* sheet, NaRenderSheetData& data,
                                 std::vector<std::function<bool(QString&)>>& readers);
    ~NaRenderWndSetupBkGroundPage() override;

    // Renders the preview of the page's present state into the preview image and shows it.
    void updatePreview();
    // The preview of `effects` for a frame of w x h pixels, as the render camera sees the
    // background, into `target` (untouched when the camera has no viewport).
    void renderPreview(int w, int h, const std::vector<const NaBqdManager*>& effects,
                       NaBmp& target) const;

    // NaBackgroundPreviewTarget.
    int backgroundCount() const override;
    NaBqdManager* background(int index) override;
    void renderBackgroundPreview() override { updatePreview(); }

    // ---- handlers (the controls call them; tests too) ----
    void OnChooseColor();     // 1271
    void OnMatchEditView();   // 2128
    void OnColorFrameChanged();
    void OnAddEffect();       // 1839
    void OnSetupEffect();     // 1841, and a double click in the list
    void OnDeleteEffect();    // 1840

    // Controls, for tests.
    NaColorFrameCtrl* colorFrame() const { return m_color; }
    QPushButton* matchButton() const { return m_match; }
    QCheckBox* fogBox() const { return m_fog; }
    QLineEdit* fogEdit() const { return m_fogEdit; }
    QListWidget* effectList() const { return m_list; }
    QPushButton* setupButton() const { return m_setup; }
    QPushButton* deleteButton() const { return m_delete; }
    NaImagePreviewFrame* previewFrame() const { return m_frame; }
    const NaBmp& previewImage() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillList();
    void applyFogRule();
    void applyMatchRule();
    std::vector<const NaBqdManager*> effectPointers() const;

    NaRenderWndSetupSheet* m_sheet;
    NaRenderSheetData& m_data;
    NaBmp m_preview;
    bool m_started = false;

    NaColorFrameCtrl* m_color = nullptr;
    QPushButton* m_match = nullptr;
    QCheckBox* m_fog = nullptr;
    QLabel* m_fogLabel = nullptr;
    QLineEdit* m_fogEdit = nullptr;
    QCheckBox* m_skyInReflections = nullptr;
    NaImagePreviewFrame* m_frame = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_setup = nullptr;
    QPushButton* m_delete = nullptr;
};

// "背景効果の追加": the loaded background plug-ins by display name, with a preview of the page's
// effects followed by the chosen one.
class NaRenderWndSetupBkGroundPage_AddVfbDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaRenderWndSetupBkGroundPage_AddVfbDlg(NaRenderWndSetupBkGroundPage* page);
    ~NaRenderWndSetupBkGroundPage_AddVfbDlg() override;

    // False when no row was chosen.
    bool getSelectedKey(std::wstring& key) const;
    QListWidget* list() const { return m_list; }
    const NaBmp& previewImage() const { return m_preview; }
    void OnListSelChange();

private:
    NaRenderWndSetupBkGroundPage* m_page;
    std::vector<std::wstring> m_names, m_keys;
    int m_chosen = -1;
    NaBmp m_preview;
    QListWidget* m_list;
    NaImagePreviewFrame* m_frame;
    QPushButton* m_ok;
};
