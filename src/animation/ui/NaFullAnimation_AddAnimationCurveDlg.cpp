/*
 * Asks for the shape and the end values of a new animation curve. The caller sets start and end
 * and calls begin(), which remembers the end value and fills the controls. Each click on a shape
 * reads the controls into the fields, adjusts the end value to the shape and writes the fields
 * back. OK reads the controls once more and keeps the shape for the next dialog.
 */
#include "animation/ui/NaFullAnimation_AddAnimationCurveDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "animation/ui/NaOkCancelRow.h"
#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "foundation/NaReadableNumber.h"

namespace {

// The pictures of the three shapes: the curve over the time.
QIcon shapeIcon(int shape) {
    QPixmap pixmap(32, 24);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    QPainterPath path;
    switch (shape) {
        case 0:
            path.moveTo(3, 12);
            path.lineTo(29, 12);
            break;
        case 1:
            // Pixmap y grows downwards, so going from y 20 to y 4 draws a rising line.
            path.moveTo(3, 20);
            path.lineTo(29, 4);
            break;
        default:
            path.moveTo(3, 20);
            path.cubicTo(16, 20, 16, 4, 29, 4);
            break;
    }
    p.drawPath(path);
    return QIcon(pixmap);
}

const char* const kShapeNames[3] = {"水平", "斜め", "滑らか"};

}  // namespace

// Returned by reference so that accept() can write it. The static lives as long as the program and
// is shared by all instances of the dialog.
int& NaFullAnimation_AddAnimationCurveDlg::rememberedShape() {
    static int shape = 0;
    return shape;
}

NaFullAnimation_AddAnimationCurveDlg::NaFullAnimation_AddAnimationCurveDlg(QWidget* parent)
    : QDialog(parent), shape(rememberedShape()) {
    setWindowTitle(QStringLiteral("アニメーション曲線の追加"));
    auto* layout = new QVBoxLayout(this);
    auto* shapes = new QHBoxLayout;
    const int ids[3] = {1305, 1915, 1303};
    for (int k = 0; k < 3; ++k) {
        m_shapes[k] = new QToolButton(this);
        m_shapes[k]->setObjectName(QString::number(ids[k]));
        m_shapes[k]->setCheckable(true);
        // Checking one button releases the others of the same parent, so readControls() finds a
        // single checked shape.
        m_shapes[k]->setAutoExclusive(true);
        m_shapes[k]->setIcon(shapeIcon(k));
        m_shapes[k]->setIconSize(QSize(32, 24));
        m_shapes[k]->setToolTip(QString::fromUtf8(kShapeNames[k]));
        shapes->addWidget(m_shapes[k]);
        connect(m_shapes[k], &QToolButton::clicked, this, [this, k] { onShapeClicked(k); });
    }
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("1916"));
    shapes->addWidget(m_name, 1);
    layout->addLayout(shapes);
    auto* values = new QGridLayout;
    m_start = new Na3DViewInputEdit(this);
    m_start->setObjectName(QStringLiteral("1917"));
    m_start->setValueKind(3);
    m_end = new Na3DViewInputEdit(this);
    m_end->setObjectName(QStringLiteral("1918"));
    m_end->setValueKind(3);
    values->addWidget(new QLabel(QStringLiteral("開始："), this), 0, 0);
    values->addWidget(m_start, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("終了："), this), 1, 0);
    values->addWidget(m_end, 1, 1);
    layout->addLayout(values);
    naAddOkCancelRow(this, layout);
}

QString NaFullAnimation_AddAnimationCurveDlg::shapeName() const {
    return m_name->text();
}

// The end value must be saved before updateShapeControls() runs, because that either overwrites
// end with start (shape 0) or reloads it from m_savedEnd.
void NaFullAnimation_AddAnimationCurveDlg::begin() {
    m_savedEnd = end;
    updateShapeControls();
    showControls();
}

bool NaFullAnimation_AddAnimationCurveDlg::readControls() {
    for (int k = 0; k < 3; ++k)
        if (m_shapes[k]->isChecked()) shape = k;
    bool ok1 = false, ok2 = false;
    m_start->normalizeText();
    m_end->normalizeText();
    const double s = m_start->text().toDouble(&ok1);
    const double e = m_end->text().toDouble(&ok2);
    // Both numbers must parse before either is stored, so start and end are never updated by
    // halves.
    if (!ok1 || !ok2) return false;
    start = static_cast<float>(s);
    end = static_cast<float>(e);
    return true;
}

void NaFullAnimation_AddAnimationCurveDlg::showControls() {
    // setChecked() does not emit clicked, so showing the fields does not lead back into
    // onShapeClicked().
    m_shapes[shape]->setChecked(true);
    m_start->setText(QString::fromStdString(naReadableFloat(start)));
    m_end->setText(QString::fromStdString(naReadableFloat(end)));
}

void NaFullAnimation_AddAnimationCurveDlg::updateShapeControls() {
    m_name->setText(QString::fromUtf8(kShapeNames[shape]));
    if (shape == 0) {
        end = start;
        m_end->setEnabled(false);
    } else {
        end = m_savedEnd;
        m_end->setEnabled(true);
    }
}

// Example: with start 2 and end 5 on the slanted shape, choosing the horizontal one saves 5 and
// shows 2 as the end. Going back to a sloped shape brings the 5 back.
void NaFullAnimation_AddAnimationCurveDlg::onShapeClicked(int) {
    const int previous = shape;
    if (!readControls()) return;
    // On the horizontal shape the end field only mirrors the start, so its value must not replace
    // the saved one.
    if (previous != 0) m_savedEnd = end;
    updateShapeControls();
    showControls();
}

void NaFullAnimation_AddAnimationCurveDlg::accept() {
    if (!readControls()) return;
    // Reached only after the controls were read, so a cancelled or unreadable dialog leaves the
    // remembered shape alone.
    rememberedShape() = shape;
    QDialog::accept();
}
