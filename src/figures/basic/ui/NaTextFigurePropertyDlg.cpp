/*
 * Lets the user edit text figures through one gathered set of values, applied to the selection
 * after OK. Text, font and alignment go into that set the moment they change, whereas position,
 * rotation and size are number fields read by the base dialog. Each of these settings keeps its
 * mixed flag until the user touches it. Width and height are linked by their automatic boxes, of
 * which updateAutomatic() keeps at least one ticked.
 */
#include "figures/basic/ui/NaTextFigurePropertyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "figures/basic/Na3DViewTextFigure.h"

NaTextFigurePropertyDlg::FontChooser& NaTextFigurePropertyDlg::fontChooser() {
    static FontChooser chooser = [](NaLogFont& font, QWidget* parent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, naFontFromLogFont(font), parent, QString(),
                                                  QFontDialog::ScalableFonts);
        if (!ok) return false;
        // Starts from the current font so that members not set below keep their values; the
        // caller's font is replaced in one step at the end.
        NaLogFont lf = font;
        lf.setFaceName(chosen.family().toStdWString());
        // A negative height follows the LOGFONT convention for character height without internal
        // leading, so a 16 pixel font gives -16. QFontInfo supplies the pixel size even when the
        // font was chosen in points, where QFont::pixelSize() would return -1.
        lf.lfHeight = -QFontInfo(chosen).pixelSize();
        // By the same convention a width of 0 lets the width follow from the height.
        lf.lfWidth = 0;
        lf.lfWeight = chosen.weight();
        lf.lfItalic = chosen.italic() ? 1 : 0;
        lf.lfUnderline = chosen.underline() ? 1 : 0;
        lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
        font = lf;
        return true;
    };
    return chooser;
}

NaTextFigurePropertyDlg::NaTextFigurePropertyDlg(NaTextProperties& values, CTalvixDoc* document,
                                                 QWidget* parent)
    : NaPropertyDialog(QStringLiteral("文字列の属性"), document, parent), m_values(values) {
    addColourRow(values.material);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(QStringLiteral("文字列："), this));
    auto* fontButton = new QPushButton(QStringLiteral("フォント..."), this);
    textRow->addWidget(fontButton);
    textRow->addStretch(1);
    body()->addLayout(textRow);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    // Differing texts leave the box empty, and textMixed stays set unless the user edits it.
    if (!values.textMixed) {
        QString shown = QString::fromStdWString(values.text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_text->setPlainText(shown);
    }
    m_text->setMaximumHeight(90);
    body()->addWidget(m_text);
    // Connected after the initial fill on purpose: textChanged also fires for setPlainText(),
    // which would clear textMixed before the user did anything.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        QString t = m_text->toPlainText();
        // The box uses plain line breaks and the stored text CR LF, so "a\nb" is kept as "a\r\nb".
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        m_values.text = t.toStdWString();
        m_values.textMixed = false;
    });
    connect(fontButton, &QPushButton::clicked, this, [this] {
        // The chooser gets a copy, so cancelling keeps both the font and fontMixed.
        NaLogFont lf = m_values.font;
        if (!fontChooser() || !fontChooser()(lf, this)) return;
        m_values.font = lf;
        m_values.fontMixed = false;
    });

    coordinateGroup(QStringLiteral("原点"), values.position[0], values.position[1],
                    values.position[2]);
    coordinateGroup(QStringLiteral("傾き（回転角度）"), values.rotation[0], values.rotation[1],
                    values.rotation[2], 3,
                    {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："), QStringLiteral("Ｚ軸：")});

    auto* size = new QGroupBox(QStringLiteral("大きさ"), this);
    auto* sizeGrid = new QGridLayout(size);
    sizeGrid->addWidget(new QLabel(QStringLiteral("横："), size), 0, 0);
    // Made through numberEdit() so that readFields() covers it; adding it to the grid moves it
    // into the group box.
    m_widthEdit = numberEdit(values.width, 4);
    sizeGrid->addWidget(m_widthEdit, 0, 1);
    m_widthAuto = new QCheckBox(QStringLiteral("自動計算"), size);
    sizeGrid->addWidget(m_widthAuto, 0, 2);
    sizeGrid->addWidget(new QLabel(QStringLiteral("縦："), size), 1, 0);
    m_heightEdit = numberEdit(values.height, 4);
    sizeGrid->addWidget(m_heightEdit, 1, 1);
    m_heightAuto = new QCheckBox(QStringLiteral("自動計算"), size);
    sizeGrid->addWidget(m_heightAuto, 1, 2);
    body()->addWidget(size);
    m_widthAuto->setChecked(values.widthAutomatic);
    m_heightAuto->setChecked(values.heightAutomatic);
    m_widthEdit->setEnabled(!values.widthAutomatic);
    m_heightEdit->setEnabled(!values.heightAutomatic);
    // clicked reacts to the user but not to setChecked(), so the correction inside
    // updateAutomatic() does not call it again.
    connect(m_widthAuto, &QCheckBox::clicked, this, [this] { updateAutomatic(true); });
    connect(m_heightAuto, &QCheckBox::clicked, this, [this] { updateAutomatic(false); });

    auto* anchor = new QGroupBox(QStringLiteral("基準位置"), this);
    auto* anchorGrid = new QGridLayout(anchor);
    auto* horizontal = new QComboBox(anchor);
    horizontal->addItems({QStringLiteral("左"), QStringLiteral("中心"), QStringLiteral("右")});
    auto* vertical = new QComboBox(anchor);
    vertical->addItems({QStringLiteral("下"), QStringLiteral("中心"), QStringLiteral("上")});
    // Index -1 shows no selection when the figures differ. Otherwise the stored number is the list
    // position, for example 0 for left and 2 for right.
    horizontal->setCurrentIndex(values.horizontalMixed ? -1 : values.horizontal);
    vertical->setCurrentIndex(values.verticalMixed ? -1 : values.vertical);
    anchorGrid->addWidget(new QLabel(QStringLiteral("横："), anchor), 0, 0);
    anchorGrid->addWidget(horizontal, 0, 1);
    anchorGrid->addWidget(new QLabel(QStringLiteral("縦："), anchor), 1, 0);
    anchorGrid->addWidget(vertical, 1, 1);
    body()->addWidget(anchor);
    // activated also fires when the user picks the entry already shown, and stays silent for
    // setCurrentIndex() calls.
    connect(horizontal, &QComboBox::activated, this, [this](int i) {
        m_values.horizontal = i;
        m_values.horizontalMixed = false;
    });
    connect(vertical, &QComboBox::activated, this, [this](int i) {
        m_values.vertical = i;
        m_values.verticalMixed = false;
    });
    check = [&values] { return naCheckTextProperties(values); };
}

// Unticking the last automatic side switches the other one on. With width automatic and height
// manual, unticking width clears both, so height becomes automatic: the width field opens and the
// height field is disabled. Both sides may be automatic together.
void NaTextFigurePropertyDlg::updateAutomatic(bool widthClicked) {
    // Brings typed sizes into the values before the fields change state.
    readFields();
    m_values.widthAutomatic = m_widthAuto->isChecked();
    m_values.heightAutomatic = m_heightAuto->isChecked();
    if (!m_values.widthAutomatic && !m_values.heightAutomatic) {
        // One of the two sides always follows the text.
        if (widthClicked)
            m_values.heightAutomatic = true;
        else
            m_values.widthAutomatic = true;
        m_widthAuto->setChecked(m_values.widthAutomatic);
        m_heightAuto->setChecked(m_values.heightAutomatic);
    }
    m_widthEdit->setEnabled(!m_values.widthAutomatic);
    m_heightEdit->setEnabled(!m_values.heightAutomatic);
}

bool Na3DViewTextFigure::editProperties(NaCommandComposite* composite,
                                        const std::vector<Na3DViewFigureBase*>& figures,
                                        CTalvixDoc* document) {
    if (figures.empty()) return false;
    NaTextProperties values = naGatherTextProperties(figures, document);
    NaTextFigurePropertyDlg dlg(values, document, QApplication::activeWindow());
    // Without OK the gathered values are dropped and the figures are not passed to the apply step.
    if (dlg.exec() != QDialog::Accepted) return false;
    naApplyTextProperties(values, figures, document, composite);
    return true;
}
