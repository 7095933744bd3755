#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "render/ui/NaRenderSheetData.h"

class NaRenderWndSetupBkGroundPage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// "レンダリングの設定": the pages 視点, 光源, 環境, 影, 反射/透過, グローバルイルミネーション
// and その他 over a copy of the render settings. OK reads every page (a number that cannot be
// read keeps the sheet open with a message); the caller turns the data back into settings.
class NaRenderWndSetupSheet : public QDialog {
    Q_OBJECT
public:
    NaRenderWndSetupSheet(const NaRenderSheetData& data, QWidget* parent = nullptr);
    ~NaRenderWndSetupSheet() override;

    const NaRenderSheetData& data() const { return m_data; }
    QTabWidget* tabs() const { return m_tabs; }
    NaRenderWndSetupBkGroundPage* backgroundPage() const { return m_backgroundPage; }
    void accept() override;

    // The viewpoint page's present choice (kind, mini view index, eye position name), for the
    // environment page's preview before OK.
    void currentViewpoint(int& kind, int& miniView, std::wstring& eyeName) const;

    // The page the next sheet opens on: the one active when the last sheet closed.
    static int lastActivePage;

private:
    QWidget* viewpointPage();
    QWidget* lightPage();
    QWidget* environmentPage();
    QRadioButton* m_viewRadios[3] = {};
    QComboBox* m_miniViews = nullptr;
    QComboBox* m_eyePositions = nullptr;
    NaRenderWndSetupBkGroundPage* m_backgroundPage = nullptr;
    QWidget* shadowPage();
    QWidget* reflectionPage();
    QWidget* globalIlluminationPage();
    QWidget* otherPage();
    // Builds a page's controls over the data: each shown from it, read back on OK, and
    // enabled by the rules of the page's check boxes.
    struct Builder;

    NaRenderSheetData m_data;
    QTabWidget* m_tabs;
    // Each reads its control into the data; false with a message when the text is no number.
    std::vector<std::function<bool(QString&)>> m_readers;
    // Re-apply the enable rules after the controls were read.
    std::vector<std::function<void()>> m_rules;
};

// The number edits of the sheet's pages (digits, and one point for reals) and the text they
// show a value with: as the single-precision value it holds was typed, eight significant digits
// at most.
QLineEdit* naSheetNumberEdit(QWidget* parent, bool real);
QString naSheetRealText(double value);
