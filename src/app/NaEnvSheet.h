#pragma once

#include <QDialog>
#include <array>

#include "app/NaEnvFields.h"

class NaColorFrameCtrl;
class Na3DViewInputEdit;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

// The environment settings sheet "編集画面の設定": six pages (保存, 編集履歴, 表示, 初期状態, 色,
// ウインドウ) over NaEnvFields. It opens on the page that was active when the last sheet closed.
class NaEnvSheet : public QDialog {
    Q_OBJECT
public:
    explicit NaEnvSheet(const NaEnvFields& fields, QWidget* parent = nullptr);
    ~NaEnvSheet() override;

    // The fields as the pages hold them (after OK: the values to apply).
    const NaEnvFields& fields() const { return fields_; }

    // Reads the controls into the fields; false (with the message shown) when a value is refused.
    bool exchange();

    void accept() override;

    // The current cursor and the scene extent for the two "現在の状態" buttons (the view manager
    // supplies them); without a source the buttons do nothing.
    void setCurrentCursorSource(std::function<bool(float out[6])> source) {
        cursorSource_ = source;
    }
    void setSceneExtentSource(std::function<bool(float out[6])> source) { extentSource_ = source; }

    // ---- for the tests: the controls ----
    QTabWidget* tabs() const { return tabs_; }
    QCheckBox* autoSaveBox() const { return autoSave_; }
    Na3DViewInputEdit* intervalEdit() const { return interval_; }
    Na3DViewInputEdit* fileCountEdit() const { return fileCount_; }
    QRadioButton* historyAllRadio() const { return historyAll_; }
    QRadioButton* historyCountRadio() const { return historyCountRadio_; }
    Na3DViewInputEdit* historyCountEdit() const { return historyCount_; }
    Na3DViewInputEdit* controlPointSizeEdit() const { return cpSize_; }
    Na3DViewInputEdit* pointSizeEdit() const { return pointSize_; }
    QSlider* pointSizeSlider() const { return pointSlider_; }
    QSpinBox* miniViewSpin() const { return miniViews_; }
    NaColorFrameCtrl* colorFrame(int index) const {
        return colors_[static_cast<std::size_t>(index)];
    }
    std::array<QLabel*, 12> axisLabels() const { return axisLabels_; }

    // The page index a new sheet opens on.
    static int rememberedPage();

private:
    void buildSavePage();
    void buildHistoryPage();
    void buildDrawPage();
    void buildInitPage();
    void buildColorPage();
    void buildWindowPage();
    void updateEnabling();
    void showFields();

    NaEnvFields fields_;
    QTabWidget* tabs_;
    QCheckBox* autoSave_ = nullptr;
    Na3DViewInputEdit* interval_ = nullptr;
    Na3DViewInputEdit* fileCount_ = nullptr;
    QList<QWidget*> saveDependents_;
    QRadioButton* historyAll_ = nullptr;
    QRadioButton* historyCountRadio_ = nullptr;
    Na3DViewInputEdit* historyCount_ = nullptr;
    QList<QWidget*> historyDependents_;
    Na3DViewInputEdit* cpSize_ = nullptr;
    QCheckBox* cube_ = nullptr;
    QCheckBox* cpThisSide_ = nullptr;
    QCheckBox* jointThisSide_ = nullptr;
    QCheckBox* pointRect_ = nullptr;
    Na3DViewInputEdit* pointSize_ = nullptr;
    QSlider* pointSlider_ = nullptr;
    Na3DViewInputEdit* arcAngle_ = nullptr;
    QCheckBox* updateAfterMoving_ = nullptr;
    QCheckBox* doubleBuffer_ = nullptr;
    std::array<Na3DViewInputEdit*, 6> cursor_{};
    std::array<Na3DViewInputEdit*, 6> area_{};
    std::array<QLabel*, 12> axisLabels_{};
    std::array<NaColorFrameCtrl*, 12> colors_{};
    QSpinBox* miniViews_ = nullptr;
    std::function<bool(float[6])> cursorSource_;
    std::function<bool(float[6])> extentSource_;
};
