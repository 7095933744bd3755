/*
 * Implements the small dialogs opened from the light property dialog. Their widgets write into
 * m_copy, and done() assigns that copy to the caller's struct when the result is Accepted, so
 * Cancel drops the changes. The whole struct is assigned, so the caller must have read its own
 * fields into it before opening one of these dialogs, and must not change it while the dialog is
 * open.
 */
#include "figures/basic/ui/NaLightDetailsDlgs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"

namespace {
// Binds a check box directly to a bool, which must live as long as the box. The state is set
// before the connection, so building the box does not write to the value.
QCheckBox* squareBox(QWidget* parent, bool& value) {
    auto* box = new QCheckBox(QStringLiteral("四角"), parent);
    box->setChecked(value);
    QObject::connect(box, &QCheckBox::toggled, parent, [&value](bool on) { value = on; });
    return box;
}
}  // namespace

NaLightDetailsSpotDlg::NaLightDetailsSpotDlg(NaLightProperties& values, QWidget* parent)
    : NaPropertyDialog(QStringLiteral("スポットライトの詳細"), nullptr, parent),
      m_target(values),
      m_copy(values) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("拡がり："), this));
    Na3DViewInputEdit* e = numberEdit(m_copy.spreadDegrees, 4);
    e->setRealRange(0, true, 180, true);
    row->addWidget(e);
    row->addWidget(new QLabel(QStringLiteral("度"), this));
    body()->addLayout(row);
    body()->addWidget(squareBox(this, m_copy.square));
}

// QDialog routes both accept() and reject() through done(), so this one place decides whether the
// copy is kept.
void NaLightDetailsSpotDlg::done(int r) {
    if (r == QDialog::Accepted) m_target = m_copy;
    NaPropertyDialog::done(r);
}

NaLightDetailsBeamDlg::NaLightDetailsBeamDlg(NaLightProperties& values, QWidget* parent)
    : NaPropertyDialog(QStringLiteral("ビーム光源の詳細"), nullptr, parent),
      m_target(values),
      m_copy(values) {
    auto* row = new QHBoxLayout;
    auto* label =
        new QLabel(m_copy.square ? QStringLiteral("長さ：") : QStringLiteral("半径："), this);
    row->addWidget(label);
    row->addWidget(numberEdit(m_copy.size, 4));
    body()->addLayout(row);
    QCheckBox* box = squareBox(this, m_copy.square);
    // squareBox() has already connected its own handler to the same signal, so the copy is up to
    // date when the label changes. The caption follows the box while the dialog is open.
    connect(box, &QCheckBox::toggled, this, [label](bool on) {
        label->setText(on ? QStringLiteral("長さ：") : QStringLiteral("半径："));
    });
    body()->addWidget(box);
    // Tests the copy, since the caller's struct still holds the old size at this point.
    check = [this] { return naCheckBeamSize(m_copy.size.value, m_copy.square); };
}

void NaLightDetailsBeamDlg::done(int r) {
    if (r == QDialog::Accepted) m_target = m_copy;
    NaPropertyDialog::done(r);
}

NaLightDetailsLineDlg::NaLightDetailsLineDlg(NaLightProperties& values, QWidget* parent)
    : NaPropertyDialog(QStringLiteral("線光源の詳細"), nullptr, parent),
      m_target(values),
      m_copy(values) {
    // Raises a precision of 0 to 1, the lower end of the field's range. This changes the copy, so
    // Cancel leaves the light's own number as it was.
    if (m_copy.precision.value < 1) m_copy.precision.value = 1;
    labelledNumber(QStringLiteral("計算の精度："), m_copy.precision, 2)
        ->setIntRange(1, true, 100000000, true);
}

void NaLightDetailsLineDlg::done(int r) {
    if (r == QDialog::Accepted) m_target = m_copy;
    NaPropertyDialog::done(r);
}

NaLightDetailsAreaDlg::NaLightDetailsAreaDlg(NaLightProperties& values, QWidget* parent)
    : NaPropertyDialog(QStringLiteral("面光源の詳細"), nullptr, parent),
      m_target(values),
      m_copy(values) {
    // As for the line light, the first number shown must lie in the field's range of 1 or more.
    if (m_copy.precision.value < 1) m_copy.precision.value = 1;
    labelledNumber(QStringLiteral("一辺の長さ："), m_copy.size, 4);
    labelledNumber(QStringLiteral("計算精度："), m_copy.precision, 2)
        ->setIntRange(1, true, 100000000, true);
}

void NaLightDetailsAreaDlg::done(int r) {
    if (r == QDialog::Accepted) m_target = m_copy;
    NaPropertyDialog::done(r);
}

NaLightDetailsDlg::NaLightDetailsDlg(NaLightProperties& values, QWidget* parent)
    : NaPropertyDialog(QStringLiteral("光源の減衰の詳細"), nullptr, parent),
      m_target(values),
      m_copy(values) {
    // The kind is looked up once, because it cannot change while this dialog is open.
    const int kind = naLightKindOf(values.kindName);
    m_spotOrBeam = kind == 1 || kind == 3;
    body()->addWidget(new QLabel(QStringLiteral("光の減衰の仕方"), this));
    labelledNumber(QStringLiteral("定数減衰："), m_copy.constantAttenuation, 4);
    labelledNumber(QStringLiteral("一次減衰："), m_copy.linearAttenuation, 4);
    labelledNumber(QStringLiteral("二次減衰："), m_copy.quadraticAttenuation, 4);
    m_offCentre = new QCheckBox(QStringLiteral("中心からずれるに従って減衰"), this);
    m_offCentre->setChecked(m_copy.offCentreAttenuation);
    body()->addWidget(m_offCentre);
    auto* note = new QLabel(QStringLiteral("（スポットライトおよびビーム光源）"), this);
    body()->addWidget(note);
    // The light stores a fraction and the dialog shows a whole percentage: 0.375 becomes 37.5 and
    // is shown as 37.
    m_percent.value = std::trunc(m_copy.offCentreStart * 100);
    auto* row = new QHBoxLayout;
    m_startLabel = new QLabel(QStringLiteral("減衰の始まる割合："), this);
    row->addWidget(m_startLabel);
    m_percentEdit = numberEdit(m_percent, 4);
    m_percentEdit->setRealRange(0, true, 100, true);
    row->addWidget(m_percentEdit);
    m_percentSign = new QLabel(QStringLiteral("％"), this);
    row->addWidget(m_percentSign);
    body()->addLayout(row);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    // The range comes before the value because a Qt scroll bar clamps to its current range: with
    // the default upper end of 99, a start of 100 percent would be cut.
    m_scroll->setRange(0, 100);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(10);
    m_scroll->setValue(static_cast<int>(m_percent.value));
    body()->addWidget(m_scroll);
    // Connected after the first setValue(), so opening the dialog does not rewrite the field.
    // Moving the bar updates both the number and its text.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        m_percent.value = v;
        m_percentEdit->setText(QString::number(v));
    });
    connect(m_offCentre, &QCheckBox::toggled, this, [this](bool on) {
        m_copy.offCentreAttenuation = on;
        updateEnabling();
    });
    if (!m_spotOrBeam) {
        m_offCentre->setEnabled(false);
        note->setEnabled(false);
    }
    updateEnabling();
    // m_percent is not part of the copied struct, so it has to be turned back into the fraction.
    // An entry of 37.9 gives 0.37 and 120 gives 1.0.
    afterRead = [this] {
        m_copy.offCentreStart = std::clamp(std::trunc(m_percent.value), 0.0, 100.0) / 100.0;
    };
}

// The percentage controls need both a suitable light kind and the ticked box. A tick kept from
// another kind therefore does not enable them.
void NaLightDetailsDlg::updateEnabling() {
    const bool on = m_spotOrBeam && m_copy.offCentreAttenuation;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_startLabel, m_percentEdit, m_percentSign, m_scroll})
        w->setEnabled(on);
}

void NaLightDetailsDlg::done(int r) {
    if (r == QDialog::Accepted) {
        // Converts the percentage once more before the copy is handed over, so the stored fraction
        // matches the latest m_percent, including one set by the scroll bar.
        m_copy.offCentreStart = std::clamp(std::trunc(m_percent.value), 0.0, 100.0) / 100.0;
        m_target = m_copy;
    }
    NaPropertyDialog::done(r);
}
