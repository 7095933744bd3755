/*
 * Shows one joint and turns slider and button input into callbacks. setJoint, setValueText and
 * setSliderPositions bring state in; sliderMoved, sliderReleased and reset report what the user
 * does, and firstPosition and secondPosition give the sliders' values. m_quiet keeps the two
 * directions apart, so that positions set by code are not reported as movement.
 */
#include "groups/ui/NaMoveJointDlg.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
QSlider* makeSlider(const char* name) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(QString::fromLatin1(name));
    // Positions are degrees plus 180, so -90 degrees sits at 90 and 0 degrees in the middle at
    // 180.
    s->setRange(0, 360);
    s->setTickInterval(45);
    s->setTickPosition(QSlider::TicksBelow);
    s->setSingleStep(1);
    s->setPageStep(10);
    return s;
}
}  // namespace

NaMoveJointDlg::NaMoveJointDlg()
    : NaJointToolDlg(QStringLiteral("関節"), QStringLiteral("NaMoveJointDlg")) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    nameEdit = new QLineEdit();
    typeEdit = new QLineEdit();
    valueEdit = new QLineEdit();
    for (QLineEdit* e : {nameEdit, typeEdit, valueEdit}) e->setReadOnly(true);
    valueEdit->setObjectName(QStringLiteral("value"));
    form->addRow(QStringLiteral("名前："), nameEdit);
    form->addRow(QStringLiteral("タイプ："), typeEdit);
    form->addRow(QStringLiteral("位置："), valueEdit);
    layout->addLayout(form);
    slider1 = makeSlider("slider1");
    slider2 = makeSlider("slider2");
    layout->addWidget(slider1);
    layout->addWidget(slider2);
    auto* buttons = new QHBoxLayout();
    resetButton = new QPushButton(QStringLiteral("0"));
    resetButton->setObjectName(QStringLiteral("reset"));
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"));
    buttons->addWidget(resetButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    for (QSlider* s : {slider1, slider2}) {
        connect(s, &QSlider::valueChanged, this, [this] {
            if (!m_quiet && sliderMoved) sliderMoved();
        });
        connect(s, &QSlider::sliderReleased, this, [this] {
            if (sliderReleased) sliderReleased();
        });
        // Keyboard and page steps end their movement at once.
        connect(s, &QSlider::actionTriggered, this, [this, s](int action) {
            // Qt emits this signal before the new position has become the slider's value. The end
            // of the movement is therefore queued, so that valueChanged and sliderMoved come
            // first. Drags are left out because they end with their own release signal.
            if (action != QAbstractSlider::SliderMove && !s->isSliderDown() && sliderReleased)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Tested again because the callback may have been cleared while the call
                        // was waiting. Qt drops the call if the dialog is gone by then.
                        if (sliderReleased) sliderReleased();
                    },
                    Qt::QueuedConnection);
        });
    }
    connect(resetButton, &QPushButton::clicked, this, [this] {
        if (reset) reset();
    });
    connect(closeButton, &QPushButton::clicked, this, &NaMoveJointDlg::accept);
}

void NaMoveJointDlg::setJoint(const QString& name, const QString& type, int sliders) {
    nameEdit->setText(name);
    typeEdit->setText(type);
    // With 0 both sliders are hidden, with 1 only the second, and adjustSize then fits the window
    // to what is left.
    slider1->setVisible(sliders >= 1);
    slider2->setVisible(sliders >= 2);
    adjustSize();
}

void NaMoveJointDlg::setValueText(const QString& text) {
    valueEdit->setText(text);
}

void NaMoveJointDlg::setSliderPositions(int first, int second) {
    // setValue emits valueChanged before it returns, so holding the flag across both calls is
    // enough to silence them. Values outside 0 to 360 are clamped by the slider.
    m_quiet = true;
    slider1->setValue(first);
    slider2->setValue(second);
    m_quiet = false;
}

int NaMoveJointDlg::firstPosition() const {
    return slider1->value();
}

int NaMoveJointDlg::secondPosition() const {
    return slider2->value();
}
