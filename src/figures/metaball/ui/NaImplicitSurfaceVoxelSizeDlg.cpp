/*
 * Asks for the polygoniser's cell edge in a text field with two arrow buttons. The arrows rewrite
 * the text, and accept parses it, has the size judged against that of the metaballs and stores it
 * only when nothing is refused. After a cancel, value() still returns the number the dialog was
 * opened with.
 */
#include "figures/metaball/ui/NaImplicitSurfaceVoxelSizeDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "figures/metaball/NaMetaballFigures.h"
#include "figures/metaball/ui/NaMetaDialogButtons.h"
#include "foundation/NaReadableNumber.h"

NaImplicitSurfaceVoxelSizeDlg::NaImplicitSurfaceVoxelSizeDlg(float value, double metaballsSize,
                                                             QWidget* parent)
    : QDialog(parent), m_value(value), m_metaballsSize(metaballsSize) {
    setWindowTitle(QStringLiteral("メタボール形状の近似の度合い"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("近似の度合い："), this));
    m_edit = new Na3DViewInputEdit(this);
    m_edit->setObjectName(QStringLiteral("edit1398"));
    m_edit->setValueKind(4);
    // Only a lower bound is set, so sizes beyond the arrows' 10 can be typed.
    m_edit->setRealRange(0, true, 0, false);
    m_edit->setText(QString::fromStdString(naReadableFloat(value)));
    m_edit->normalizeText();
    row->addWidget(m_edit);
    auto* arrows = new QVBoxLayout;
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QStringLiteral("spin1399up"));
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QStringLiteral("spin1399down"));
    arrows->addWidget(up);
    arrows->addWidget(down);
    row->addLayout(arrows);
    top->addLayout(row);
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    naAddMetaOkCancel(this, buttons);
    top->addLayout(buttons);
}

float NaImplicitSurfaceVoxelSizeDlg::stepped(float value, int direction) {
    // A value below 1 stays as it is, 0.5 for example. From 1 on the result is clamped: 9.5 up
    // gives 10, and 25 gives 10 in either direction.
    if (value < 1) return value;
    return std::clamp(value + direction, 1.0f, 10.0f);
}

void NaImplicitSurfaceVoxelSizeDlg::step(int direction) {
    bool ok = false;
    const float v = m_edit->text().trimmed().toFloat(&ok);
    // Text that is no number is left for accept to report.
    if (!ok) return;
    m_edit->setText(QString::fromStdString(naReadableFloat(stepped(v, direction))));
    m_edit->normalizeText();
}

void NaImplicitSurfaceVoxelSizeDlg::accept() {
    bool ok = false;
    // This first parse only rejects text; the value is read again after normalizeText, so that it
    // matches what the edit shows.
    m_edit->text().trimmed().toDouble(&ok);
    if (!ok) {
        naMessage(QStringLiteral("数字を入力してください。"), QMessageBox::Warning, this);
        return;
    }
    m_edit->normalizeText();
    const float value = static_cast<float>(m_edit->text().toDouble());
    // Judges the number already narrowed to float, which is the one stored.
    const std::wstring refusal = NaMetaballCommands::cellSizeRefusal(value, m_metaballsSize);
    if (!refusal.empty()) {
        naMessage(QString::fromStdWString(refusal), QMessageBox::Warning, this);
        return;
    }
    m_value = value;
    QDialog::accept();
}
