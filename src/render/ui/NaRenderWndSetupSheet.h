#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "render/ui/NaRenderSheetData.h"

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
    void accept() override;

    // The page the next sheet opens on: the one active when the last sheet closed.
    static int lastActivePage;

private:
    QWidget* viewpointPage();
    QWidget* lightPage();
    QWidget* environmentPage();
    QWidget* shadowPage();
    QWidget* reflectionPage();
    QWidget* globalIlluminationPage();
    QWidget* otherPage();

    NaRenderSheetData m_data;
    QTabWidget* m_tabs;
    // Each reads its control into the data; false with a message when the text is no number.
    std::vector<std::function<bool(QString&)>> m_readers;
    // Re-apply the enable rules after the controls were read.
    std::vector<std::function<void()>> m_rules;
};
