#pragma once

#include <functional>

#include "figures/basic/NaTextProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

// "文字列の属性": colour or material, the text with "フォント...", "原点", "傾き（回転角度）",
// "大きさ" (width and height, each with "自動計算"; at least one of the two boxes stays ticked)
// and "基準位置" (horizontal and vertical alignment) of the selected texts.
class NaTextFigurePropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaTextFigurePropertyDlg(NaTextProperties& values, CTalvixDoc* document,
                            QWidget* parent = nullptr);

    // How the dialog chooses a font (scalable fonts only): the font dialog by default.
    using FontChooser = std::function<bool(NaLogFont& font, QWidget* parent)>;
    static FontChooser& fontChooser();

    QPlainTextEdit* textEdit() const { return m_text; }
    QCheckBox* widthAutomatic() const { return m_widthAuto; }
    QCheckBox* heightAutomatic() const { return m_heightAuto; }

private:
    void updateAutomatic(bool widthClicked);

    NaTextProperties& m_values;
    QPlainTextEdit* m_text;
    QCheckBox* m_widthAuto;
    QCheckBox* m_heightAuto;
    Na3DViewInputEdit* m_widthEdit;
    Na3DViewInputEdit* m_heightEdit;
};
