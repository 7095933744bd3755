#pragma once

#include <QDialog>
#include <QColor>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewMaterial;
class Na3DViewSDivSurf;
class NaCommandComposite;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class Na3DViewInputEdit;

// What dialog 402 shows and edits for a set of subdivision surfaces. A value whose figures
// differ starts "mixed": it shows empty and is applied only once the user touches it (the level
// never leaves the mixed state).
struct NaSDivSurfProperties {
    std::wstring statistics;
    bool smooth = true;
    int level = 2;
    bool controlPolygon = true;
    bool wireframe = false;
    bool surface = true;
    uint32_t color = 0xFFFFFF;
    Na3DViewMaterial* material = nullptr;
    bool materialMixed = false;
    bool smoothMixed = false;
    bool displayMixed = false;
    bool levelMixed = false;
};

// The values of the first figure and the mixed flags over all of them (none may be empty).
NaSDivSurfProperties naSDivSurfPropertiesOf(const std::vector<Na3DViewSDivSurf*>& figures);
// The statistics text: vertex, face and subdivided-face counts (CR LF lines), then per texture
// channel the names of the textures the display faces use.
std::wstring naSDivSurfStatistics(const std::vector<Na3DViewSDivSurf*>& figures);
// Applies the values to every figure, adding one record per figure to `composite`.
void naApplySDivSurfProperties(const NaSDivSurfProperties& p,
                               const std::vector<Na3DViewSDivSurf*>& figures,
                               NaCommandComposite* composite);

// Dialog 402 "細分割曲面". It edits a copy of the values; properties() holds them after OK.
class NaSDivSurfacePropertyDlg : public QDialog {
    Q_OBJECT
public:
    NaSDivSurfacePropertyDlg(const NaSDivSurfProperties& values, CTalvixDoc* document,
                             QWidget* parent = nullptr);

    const NaSDivSurfProperties& properties() const { return m_values; }

    // The colour dialog behind "変更..."; tests replace it. An invalid colour is Cancel.
    using Picker = std::function<QColor(const QColor& initial)>;
    static void setColorPicker(Picker picker);

    QCheckBox* smoothBox;
    QCheckBox* wireframeBox;
    QCheckBox* surfaceBox;
    QCheckBox* controlBox;
    Na3DViewInputEdit* levelEdit;
    QToolButton* levelUp;
    QToolButton* levelDown;
    QLabel* swatch;
    QPlainTextEdit* statistics;

private:
    void showValues();
    void displayClicked(QCheckBox* box);
    void stepLevel(int step);
    void chooseColor();
    void chooseMaterial();

    NaSDivSurfProperties m_values;
    CTalvixDoc* m_document;
};
