#include "figures/nurbs/ui/NaNurbsDialogParts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/NaColorButton.h"

NaColorSwatch::NaColorSwatch(QWidget* parent) : QWidget(parent) {
    setMinimumSize(40, 18);
}

void NaColorSwatch::setColor(uint32_t color) {
    m_color = color;
    update();
}

void NaColorSwatch::setMixed(bool mixed) {
    m_mixed = mixed;
    update();
}

void NaColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_mixed) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("?"));
        return;
    }
    painter.fillRect(rect(), naColorFromRef(m_color));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

NaSpinButtons::NaSpinButtons(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setObjectName(QStringLiteral("up"));
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setObjectName(QStringLiteral("down"));
    for (QToolButton* b : {m_up, m_down}) {
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepped(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

namespace NaNurbsDialogParts {

namespace {
ColorPicker& picker() {
    static ColorPicker p;
    return p;
}
}  // namespace

void setCheckMixed(QCheckBox* box, bool mixed) {
    QPalette pal = box->palette();
    const QColor normal = box->parentWidget()
                              ? box->parentWidget()->palette().color(QPalette::WindowText)
                              : QColor(Qt::black);
    pal.setColor(QPalette::WindowText, mixed ? QColor(0x80, 0x80, 0x80) : normal);
    pal.setColor(QPalette::ButtonText, mixed ? QColor(0x80, 0x80, 0x80) : normal);
    box->setPalette(pal);
}

bool pickColor(uint32_t& color, QWidget* parent) {
    if (picker()) return picker()(color, parent);
    const QColor c = QColorDialog::getColor(naColorFromRef(color), parent);
    if (!c.isValid()) return false;
    color = naColorToRef(c);
    return true;
}

void setColorPicker(ColorPicker p) {
    picker() = std::move(p);
}

}  // namespace NaNurbsDialogParts
