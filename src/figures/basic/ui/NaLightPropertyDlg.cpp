/*
 * Builds the property dialog of a single light and runs it from the figure's edit entry point. The
 * widgets work directly on the caller's values, and handlers that change the kind or open a detail
 * dialog call readFields() first so that typed text is not lost. applyKind() then adjusts titles
 * and enabling to the light's kind. The figure itself changes after OK, when the values are
 * applied and a command comes back for the composite.
 */
#include "figures/basic/ui/NaLightPropertyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaMessageDlg.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DVLightCPropCommand.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/ui/NaLightDetailsDlgs.h"

NaLightPropertyDlg::NaLightPropertyDlg(NaLightProperties& values, QWidget* parent)
    : NaPropertyDialog(QStringLiteral("光源の属性"), nullptr, parent), m_values(values) {
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("色："), this));
    m_lightSwatch = new NaPropertySwatch(this);
    m_lightSwatch->showColour(values.colour, false);
    colourRow->addWidget(m_lightSwatch);
    auto* change = new QPushButton(QStringLiteral("変更..."), this);
    colourRow->addWidget(change);
    colourRow->addStretch(1);
    body()->addLayout(colourRow);
    connect(change, &QPushButton::clicked, this, &NaLightPropertyDlg::chooseColour);

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("光源の種類："), this));
    m_kinds = new QComboBox(this);
    for (const std::wstring& name : naLightKindList())
        m_kinds->addItem(QString::fromStdWString(name));
    // Selected before the signal is connected below, so the first choice does not count as a
    // change of kind.
    m_kinds->setCurrentText(QString::fromStdWString(values.kindName));
    kindRow->addWidget(m_kinds);
    body()->addLayout(kindRow);
    labelledNumber(QStringLiteral("光の強度："), values.strength, 3);

    m_positionEdits = coordinateGroup(QStringLiteral("位置"), values.position[0],
                                      values.position[1], values.position[2]);
    m_directionEdits = coordinateGroup(QStringLiteral("光の方向"), values.direction[0],
                                       values.direction[1], values.direction[2]);
    // Relies on coordinateGroup() putting its edits directly inside a group box. With another
    // parent the cast gives null, and applyKind() uses both pointers without a test.
    m_positionGroup = qobject_cast<QGroupBox*>(m_positionEdits[0]->parentWidget());
    m_directionGroup = qobject_cast<QGroupBox*>(m_directionEdits[0]->parentWidget());

    m_attenuate = new QCheckBox(QStringLiteral("光を減衰させる"), this);
    m_attenuate->setChecked(values.attenuate);
    auto* shadows = new QCheckBox(QStringLiteral("影を生成"), this);
    shadows->setChecked(values.castsShadows);
    body()->addWidget(m_attenuate);
    body()->addWidget(shadows);
    auto* buttons = new QHBoxLayout;
    m_attenuation = new QPushButton(QStringLiteral("減衰の詳細..."), this);
    m_details = new QPushButton(QStringLiteral("その他..."), this);
    buttons->addWidget(m_attenuation);
    buttons->addWidget(m_details);
    body()->addLayout(buttons);

    connect(shadows, &QCheckBox::toggled, this, [this](bool on) { m_values.castsShadows = on; });
    // clicked reports user action alone, unlike toggled, so setting the box from code does not run
    // this.
    connect(m_attenuate, &QCheckBox::clicked, this, [this](bool on) {
        readFields();
        m_values.attenuate = on;
        // Switching attenuation off also clears the off-centre weakening; switching it on again
        // does not bring that back.
        if (!on) m_values.offCentreAttenuation = false;
        applyKind();
    });
    connect(m_kinds, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // The old name is saved and the fields are read before kindName changes, so the typed
        // numbers are still taken under the old kind. naLightKindChanged() then gets both kinds to
        // adapt the values, and showFields() displays the result.
        const std::wstring previous = m_values.kindName;
        readFields();
        m_values.kindName = text.toStdWString();
        naLightKindChanged(m_values, previous);
        applyKind();
        showFields();
    });
    connect(m_attenuation, &QPushButton::clicked, this, [this] {
        // The detail dialog copies the values when it is built and writes the whole copy back on
        // OK, so text still in the fields must be read first. The result of exec() is not needed,
        // since the dialog stores its own changes.
        readFields();
        NaLightDetailsDlg dlg(m_values, this);
        dlg.exec();
    });
    connect(m_details, &QPushButton::clicked, this, [this] {
        readFields();
        switch (naLightKindOf(m_values.kindName)) {
            case NaLightFigure::kSpot: {
                NaLightDetailsSpotDlg dlg(m_values, this);
                dlg.exec();
                break;
            }
            case NaLightFigure::kBeam: {
                NaLightDetailsBeamDlg dlg(m_values, this);
                dlg.exec();
                break;
            }
            case NaLightFigure::kLine: {
                NaLightDetailsLineDlg dlg(m_values, this);
                dlg.exec();
                break;
            }
            case NaLightFigure::kArea: {
                NaLightDetailsAreaDlg dlg(m_values, this);
                dlg.exec();
                break;
            }
            // Parallel and point lights have no further details; applyKind() disables the button
            // for them.
            default:
                break;
        }
    });
    // A line light uses the direction group for its second end, so the values need this extra step
    // after the fields are read.
    afterRead = [this] { naLightTakeSecondEnd(m_values); };
    // Comes last because it uses widgets created throughout the constructor.
    applyKind();
}

// The chooser works on a local colour, so a missing chooser or a cancelled choice leaves the
// values and the swatch as they were.
void NaLightPropertyDlg::chooseColour() {
    uint32_t colour = m_values.colour;
    if (!colourChooser() || !colourChooser()(colour, this)) return;
    m_values.colour = colour;
    m_lightSwatch->showColour(colour, false);
}

// Call this after changing the kind or the attenuate flag. A line light relabels the two groups as
// its two ends, a point light has no direction to edit, and a parallel light has no attenuation.
void NaLightPropertyDlg::applyKind() {
    const int kind = naLightKindOf(m_values.kindName);
    const bool line = kind == NaLightFigure::kLine;
    m_positionGroup->setTitle(line ? QStringLiteral("位置1") : QStringLiteral("位置"));
    m_directionGroup->setTitle(line ? QStringLiteral("位置2") : QStringLiteral("方向（ベクトル）"));
    const bool parallel = kind == NaLightFigure::kParallel;
    const bool point = kind == NaLightFigure::kPoint;
    m_attenuate->setEnabled(!parallel);
    m_attenuation->setEnabled(!parallel && m_values.attenuate);
    m_details->setEnabled(!parallel && !point);
    m_directionGroup->setEnabled(!point);
    for (Na3DViewInputEdit* e : m_positionEdits) e->setEnabled(!m_values.locked);
    // The lock covers the coordinate edits but not the group, so a locked spot light shows an
    // active frame around disabled fields.
    for (Na3DViewInputEdit* e : m_directionEdits) e->setEnabled(!point && !m_values.locked);
}

// Returns null on Cancel, with the light unchanged; otherwise the command that comes from applying
// the values.
Na3DVLightCPropCommand* Na3DViewLight::runPropertyDialog(CTalvixDoc*) {
    NaLightProperties values = naLightPropertiesOf(this);
    NaLightPropertyDlg dlg(values, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return nullptr;
    return naApplyLightProperties(values, this);
}

bool Na3DViewLight::editProperties(NaCommandComposite* composite,
                                   const std::vector<Na3DViewFigureBase*>& figures,
                                   CTalvixDoc* document) {
    if (figures.empty()) return false;
    // Several lights cannot be edited together, so a text about them is shown instead. This path
    // returns true without adding a command.
    if (figures.size() > 1) {
        NaMessageDlg dlg(QStringLiteral("複数の光源"), QApplication::activeWindow());
        QString text = QString::fromStdWString(naMultipleLightsText(figures));
        // The text uses Windows line ends; the message dialog gets plain newlines.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        dlg.message = text;
        dlg.exec();
        return true;
    }
    Na3DVLightCPropCommand* record =
        static_cast<Na3DViewLight*>(figures[0])->runPropertyDialog(document);
    if (!record) return false;
    composite->add(record);
    return true;
}
