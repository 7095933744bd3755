/*
 * Adds a light figure from fields that the detail dialogs can edit too. The field `second` is a
 * direction, except that a line light shows its end point while the dialog is open; the
 * constructor converts one way and remember the other. m_shownItem keeps the kind that `second`
 * currently fits, which kindChanged needs when the user picks another. The detail dialogs work on
 * a temporary NaLightProperties, copied back only when they are accepted.
 */
#include "tools/add/ui/NaAddLightDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/NaLightFigure.h"
#include "figures/basic/NaLightProperties.h"
#include "figures/basic/ui/NaLightDetailsDlgs.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaAddPlacement.h"

NaLightAddFields& NaAddLightDlg::rememberedFields() {
    static NaLightAddFields fields;
    return fields;
}

NaAddLightDlg::NaAddLightDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddDialog(document, manager, QStringLiteral("光源の追加"), ColourRow::ColourOnly, true,
                  parent),
      fields(rememberedFields()) {
    setColour(0x00FFFFFF);
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        Na3DTMatrix r;
        setRotateXYZMatrix(r, c.angles[0] * kNaDegToRad, c.angles[1] * kNaDegToRad,
                           c.angles[2] * kNaDegToRad);
        // Half the cursor's Z size, turned by the cursor's angles: a size of 10 without rotation
        // gives the direction (0, 0, 5).
        Na3DPoint d(0, 0, c.sizes[2] / 2);
        r.transformPoint(d, d);
        const double dir[3] = {d.x, d.y, d.z};
        for (int k = 0; k < 3; ++k) {
            fields.position[k] = float(c.centre[k]);
            fields.second[k] = float(dir[k]);
        }
    }
    // The record keeps a direction; a line light shows its end point.
    if (fields.item == kNaLineLightItem)
        for (int k = 0; k < 3; ++k) fields.second[k] += fields.position[k];
    // From here `second` fits this item. For a line light at (10, 0, 0) with the direction (0, 0,
    // 5) it now holds the end point (10, 0, 5).
    m_shownItem = fields.item;

    auto* top = new QGridLayout(addGroup(QString()));
    QStringList items;
    for (const std::wstring& s : naAddLightItems()) items << QString::fromStdWString(s);
    m_kind = comboBox(1273, items, fields.item);
    addRow(top, 0, QStringLiteral("光源の種類："), m_kind);
    addRow(top, 1, QStringLiteral("光の強度："), realEdit(1214, fields.intensity, 3));
    m_positionGroup = xyzGroup(QStringLiteral("位置"), 1020, 1022, 1024, fields.position[0],
                               fields.position[1], fields.position[2], 3, 1670);
    m_positionGroup->setObjectName(QStringLiteral("1342"));
    m_secondGroup = xyzGroup(QStringLiteral("方向（ベクトル）"), 1275, 1276, 1277, fields.second[0],
                             fields.second[1], fields.second[2], 3, 1673);
    m_secondGroup->setObjectName(QStringLiteral("1278"));
    auto* rest = new QGridLayout(addGroup(QString()));
    m_attenuate = checkBox(1286, QStringLiteral("光を減衰させる"), fields.attenuate);
    rest->addWidget(m_attenuate, 0, 0);
    m_attenuationButton = new QPushButton(QStringLiteral("減衰の詳細..."), this);
    m_attenuationButton->setObjectName(QStringLiteral("1282"));
    rest->addWidget(m_attenuationButton, 0, 1);
    rest->addWidget(checkBox(1714, QStringLiteral("影を生成"), fields.castsShadows), 1, 0);
    m_detailsButton = new QPushButton(QStringLiteral("その他..."), this);
    m_detailsButton->setObjectName(QStringLiteral("1808"));
    rest->addWidget(m_detailsButton, 1, 1);
    finishLayout();
    updateEnabling();
    // activated is emitted for the user's choices only, so setCurrentIndex in kindChanged does not
    // call the slot again.
    connect(m_kind, &QComboBox::activated, this, &NaAddLightDlg::kindChanged);
    connect(m_attenuate, &QCheckBox::clicked, this, &NaAddLightDlg::attenuateClicked);
    connect(m_attenuationButton, &QPushButton::clicked, this, &NaAddLightDlg::attenuationDetails);
    connect(m_detailsButton, &QPushButton::clicked, this, &NaAddLightDlg::kindDetails);
}

// Works from the fields, not the controls, so readFields must have run after a change. A parallel
// light has neither attenuation nor details; a point light has no direction and no details.
void NaAddLightDlg::updateEnabling() {
    const int kind = naAddLightKind(fields.item);
    const bool line = kind == NaLightFigure::kLine;
    m_positionGroup->setTitle(line ? QStringLiteral("位置1") : QStringLiteral("位置"));
    m_secondGroup->setTitle(line ? QStringLiteral("位置2") : QStringLiteral("方向（ベクトル）"));
    const bool parallel = kind == NaLightFigure::kParallel, point = kind == NaLightFigure::kPoint;
    m_secondGroup->setEnabled(!point);
    m_attenuate->setEnabled(!parallel);
    m_attenuationButton->setEnabled(!parallel && fields.attenuate);
    m_detailsButton->setEnabled(!parallel && !point);
}

void NaAddLightDlg::kindChanged() {
    // The combo box already shows the new choice when this runs, so the old one has to come from
    // m_shownItem. If the fields cannot be read, the box goes back to it and the kind stays as it
    // was.
    const int previous = m_shownItem;
    if (!readFields()) {
        m_kind->setCurrentIndex(previous);
        return;
    }
    // fields.item is the new kind by now, so the old one is passed beside it. Showing the fields
    // afterwards brings any changed values to the screen.
    naAddLightSwitchKind(fields, previous);
    m_shownItem = fields.item;
    showFields();
    updateEnabling();
}

void NaAddLightDlg::attenuateClicked() {
    // Reading first puts the new check state into fields.attenuate, which decides whether the
    // attenuation button is enabled.
    if (!readFields()) return;
    updateEnabling();
}

namespace {

// Fills the record the detail dialogs edit. The integer flags are read differently: `square`
// counts only when it is 1, `offCentre` for any value but 0.
NaLightProperties detailsOf(const NaLightAddFields& f) {
    NaLightProperties p;
    p.kindName = naLightKindName(naAddLightKind(f.item));
    p.spreadDegrees.value = f.spreadDegrees;
    p.size.value = f.size;
    p.precision.value = f.precision;
    p.square = f.square == 1;
    p.constantAttenuation.value = static_cast<float>(f.constant);
    p.linearAttenuation.value = static_cast<float>(f.linear);
    p.quadraticAttenuation.value = static_cast<float>(f.quadratic);
    p.offCentreAttenuation = f.offCentre != 0;
    p.offCentreStart = f.offCentreStart;
    return p;
}

}  // namespace

// Starts without readFields because the five values it edits have no controls in this dialog.
// Cancel leaves them as they were.
void NaAddLightDlg::attenuationDetails() {
    NaLightProperties p = detailsOf(fields);
    NaLightDetailsDlg dlg(p, this);
    if (dlg.exec() != QDialog::Accepted) return;
    fields.constant = p.constantAttenuation.value;
    fields.linear = p.linearAttenuation.value;
    fields.quadratic = p.quadraticAttenuation.value;
    fields.offCentre = p.offCentreAttenuation ? 1 : 0;
    fields.offCentreStart = p.offCentreStart;
}

void NaAddLightDlg::kindDetails() {
    // Brings fields.item up to date, since the kind picks the dialog below.
    if (!readFields()) return;
    NaLightProperties p = detailsOf(fields);
    int result = QDialog::Rejected;
    switch (naAddLightKind(fields.item)) {
        case NaLightFigure::kSpot: {
            NaLightDetailsSpotDlg dlg(p, this);
            result = dlg.exec();
            break;
        }
        case NaLightFigure::kBeam: {
            NaLightDetailsBeamDlg dlg(p, this);
            result = dlg.exec();
            break;
        }
        case NaLightFigure::kLine: {
            NaLightDetailsLineDlg dlg(p, this);
            result = dlg.exec();
            break;
        }
        case NaLightFigure::kArea: {
            NaLightDetailsAreaDlg dlg(p, this);
            result = dlg.exec();
            break;
        }
        // Parallel and point lights have no details dialog, in line with the button updateEnabling
        // disables for them.
        default:
            return;
    }
    if (result != QDialog::Accepted) return;
    fields.spreadDegrees = static_cast<float>(p.spreadDegrees.value);
    fields.size = static_cast<float>(p.size.value);
    // The clamp comes before the conversion because turning -2.0 into unsigned is undefined; it
    // becomes 0 here, and 3.7 becomes 3.
    fields.precision = static_cast<unsigned>(std::max(0.0, p.precision.value));
    fields.square = p.square ? 1 : 0;
}

std::wstring NaAddLightDlg::check() {
    return naCheckAddLight(fields);
}

void NaAddLightDlg::remember() {
    NaLightAddFields& r = rememberedFields();
    r = fields;
    // The copied record may hold a line light's end point. Left so, the next opening would add the
    // position to it a second time.
    const Na3DPoint d = naAddLightDirection(fields);
    r.second[0] = float(d.x), r.second[1] = float(d.y), r.second[2] = float(d.z);
}

// Has no failing path, so the message stays unnamed and the result is true. Geometry and selection
// are set before the figure joins the document.
bool NaAddLightDlg::build(std::wstring&) {
    auto* figure = new Na3DViewLight;
    figure->setGeometry(naMakeAddedLight(fields, colour(), document()));
    figure->setSelected(true);
    naAppendAddedFigure(document(), figure, L"光源の追加");
    return true;
}
