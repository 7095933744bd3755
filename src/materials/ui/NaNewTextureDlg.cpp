/*
 * Asks for the name, colour and size of a new texture. The controls start from static members that
 * hold the last confirmed colour and size, while the name comes from setName(). OK runs accept(),
 * which collects the controls through values(), has naCheckNewTexture() judge them, and stores and
 * closes only when no refusal comes back.
 */
#include "materials/ui/NaNewTextureDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <limits>

#include "app/NaColorFrameCtrl.h"
#include "app/NaMessageBox.h"

namespace {

// A size box whose arrows double and halve; typing takes any number, which OK then checks.
class NaPowerOfTwoSpinBox : public QSpinBox {
public:
    explicit NaPowerOfTwoSpinBox(QWidget* parent) : QSpinBox(parent) {
        // The full int range keeps the box from limiting what is typed: 5000 stays 5000 and
        // reaches the check as entered.
        setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    void stepBy(int steps) override {
        int v = value();
        // Applies the step function once per requested step, each time to the previous result.
        // Where a step doubles, two steps up from 256 give 1024.
        for (int i = 0; i < std::abs(steps); ++i) v = naNewTextureSizeStep(v, steps > 0);
        setValue(v);
    }

protected:
    // The base class disables an arrow at the end of the range; here both stay enabled and
    // naNewTextureSizeStep() decides what a step does.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

}  // namespace

// Shared by all instances of the dialog; within this class only a successful accept() writes these
// three.
int NaNewTextureDlg::lastWidth = 256;
int NaNewTextureDlg::lastHeight = 256;
uint32_t NaNewTextureDlg::lastColor = 0xFFFFFF;

NaNewTextureDlg::NaNewTextureDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NaNewTextureDlg"));
    setWindowTitle(QStringLiteral("新しいテクスチャ"));
    auto* form = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("textureName"));
    form->addRow(QStringLiteral("名前："), m_name);
    m_color = new NaColorFrameCtrl(this);
    m_color->setColor(lastColor);
    m_color->setFixedSize(40, 20);
    form->addRow(QStringLiteral("色："), m_color);
    // Builds one labelled row with its unit text and returns the box, so that the width and the
    // height differ only in label, start value and object name.
    auto sizeRow = [this, form](const QString& label, int value, const QString& name) {
        auto* box = new NaPowerOfTwoSpinBox(this);
        box->setObjectName(name);
        box->setValue(value);
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(new QLabel(QStringLiteral("ピクセル"), this));
        form->addRow(label, row);
        return box;
    };
    m_width = sizeRow(QStringLiteral("横："), lastWidth, QStringLiteral("textureWidth"));
    m_height = sizeRow(QStringLiteral("縦："), lastHeight, QStringLiteral("textureHeight"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &NaNewTextureDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NaNewTextureDlg::reject);
    form->addRow(buttons);
}

void NaNewTextureDlg::setName(const std::wstring& name) {
    m_name->setText(QString::fromStdWString(name));
}

NaNewTextureValues NaNewTextureDlg::values() const {
    // Makes the boxes take in text that is still being edited, so value() matches what the user
    // sees.
    m_width->interpretText();
    m_height->interpretText();
    return {m_name->text().toStdWString(), m_width->value(), m_height->value(), m_color->color()};
}

void NaNewTextureDlg::accept() {
    const NaNewTextureValues v = values();
    const std::wstring refusal = naCheckNewTexture(v);
    // An empty refusal means the values are good. Otherwise its text is shown, and the dialog
    // stays open with the remembered values untouched.
    if (!refusal.empty()) {
        naMessage(QString::fromStdWString(refusal), QMessageBox::Information, this);
        return;
    }
    lastWidth = v.width;
    lastHeight = v.height;
    lastColor = v.color;
    QDialog::accept();
}
