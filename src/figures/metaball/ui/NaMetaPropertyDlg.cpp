/*
 * Edits the properties of one or more metaballs of one kind through a form whose fields pair a
 * value with a keep flag; a kept field leaves each figure its own value. The controls for the
 * form's kind are built once and bound to its fields: typing clears the flag, and readFields
 * carries the texts back into the form. Colour, material, softness and warp are written to the
 * form at once, whereas OK reads the fields and lets the form's final check decide whether the
 * dialog closes. The caller's form is changed in place even if the dialog is then cancelled, so
 * run's result must be tested before the form is applied.
 */
#include "figures/metaball/ui/NaMetaPropertyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/metaball/NaMetaPropertyForm.h"
#include "figures/metaball/ui/NaWarpImplicitSurfDlg.h"
#include "foundation/NaReadableNumber.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "figures/metaball/ui/NaMetaDialogButtons.h"

namespace {

// The colour swatch: the colour, or "?" while the figures' materials differ.
class Swatch : public QWidget {
public:
    // Reads the form at each paint, so a new colour needs no more than update() on the widget. The
    // form must outlive the swatch.
    Swatch(const NaMetaPropertyForm& form, QWidget* parent) : QWidget(parent), m_form(form) {
        setObjectName(QStringLiteral("swatch1034"));
        setMinimumSize(48, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (m_form.keepMaterial) {
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
        } else {
            p.fillRect(rect(), naColorFromRef(m_form.colour));
        }
        p.setPen(palette().color(QPalette::Dark));
        // An outline one pixel wide covers one pixel more than its rectangle's size; the -1 keeps
        // the right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const NaMetaPropertyForm& m_form;
};

QLabel* axisLabel(const QString& text, int axis, int id, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("label%1").arg(id));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, naAxisColour(axis));
    l->setPalette(p);
    return l;
}

QString shown(float v) {
    return QString::fromStdString(naReadableFloat(v));
}

const QString kX = QStringLiteral("Ｘ："), kY = QStringLiteral("Ｙ："), kZ = QStringLiteral("Ｚ：");
const QString kAxes[3] = {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："),
                          QStringLiteral("Ｚ軸：")};
}  // namespace

QString NaMetaPropertyDlg::titleOf(int kind) {
    switch (static_cast<NaFigureType>(kind)) {
        case kFigMetaBall:
            return QStringLiteral("メタボールの属性");
        case kFigEllipsoidMetaBall:
            return QStringLiteral("楕球メタボールの属性");
        case kFigLineMetaBall:
            return QStringLiteral("線分メタボールの属性");
        case kFigBoxMetaBall:
            return QStringLiteral("直方体メタボールの属性");
        case kFigTorusMetaBall:
            return QStringLiteral("トーラスメタボールの属性");
        case kFigCylinderMetaBall:
            return QStringLiteral("円柱メタボールの属性");
        case kFigPyramidMetaBall:
            return QStringLiteral("四角錐メタボールの属性");
        case kFigConeMetaBall:
            return QStringLiteral("円錐メタボールの属性");
        NA_FIG_CASES_NOT_METABALL:
            return QString();
    }
    // Reached by a number that is no enumerator of the figure types; it gets an empty title as
    // well.
    return QString();
}

// The form is held by reference and the edits are bound to the addresses of its fields, so it must
// stay in place until the dialog is gone. run meets this by executing the dialog modally.
NaMetaPropertyDlg::NaMetaPropertyDlg(NaMetaPropertyForm& form,
                                     const std::vector<Na3DViewFigureBase*>& figures,
                                     CTalvixDoc* document, QWidget* parent)
    : QDialog(parent), m_form(form), m_figures(figures), m_document(document) {
    setWindowTitle(titleOf(form.kind));
    build();
}

bool NaMetaPropertyDlg::run(NaMetaPropertyForm& form,
                            const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document) {
    NaMetaPropertyDlg dlg(form, figures, document, QApplication::activeWindow());
    return dlg.exec() == QDialog::Accepted;
}

// Makes one edit and binds it to its field. The maximum counts for kind 2 alone, which takes
// integers from 0 (the ellipsoid's coefficients use 0 to 10); the other kinds get a lower bound at
// most.
Na3DViewInputEdit* NaMetaPropertyDlg::addEdit(NaMetaField& field, int id, int kind, double minimum,
                                              bool hasMinimum, int maximum, bool hasMaximum) {
    auto* e = new Na3DViewInputEdit(this);
    e->setObjectName(QStringLiteral("edit%1").arg(id));
    e->setValueKind(kind);
    if (kind == 2)
        e->setIntRange(0, true, maximum, hasMaximum);
    else if (hasMinimum)
        e->setRealRange(minimum, true, 0, false);
    const Binding b{&field, e};
    // The order of creation is also the order in which readFields visits the edits, and so decides
    // which bad entry is reported first.
    m_bindings.push_back(b);
    // Filling the edit cannot clear the keep flag: textEdited, connected below, fires for typing
    // and not for setText.
    showField(b);
    // Typing into a field hands its value to every figure.
    connect(e, &QLineEdit::textEdited, this, [f = &field] { f->keep = false; });
    return e;
}

void NaMetaPropertyDlg::showField(const Binding& b) {
    // An empty edit stands for a kept field. Its value in the form is not shown, because it does
    // not hold for all the figures.
    if (b.field->keep) {
        b.edit->clear();
        return;
    }
    b.edit->setText(shown(b.field->value));
    b.edit->normalizeText();
}

void NaMetaPropertyDlg::build() {
    NaMetaPropertyForm& f = m_form;
    auto* top = new QVBoxLayout(this);

    // Colour and material.
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("色："), this));
    m_swatch = new Swatch(f, this);
    colourRow->addWidget(m_swatch);
    auto* change = new QPushButton(QStringLiteral("変更..."), this);
    change->setObjectName(QStringLiteral("button1031"));
    auto* material = new QPushButton(QStringLiteral("材質..."), this);
    material->setObjectName(QStringLiteral("button1036"));
    colourRow->addWidget(change);
    colourRow->addWidget(material);
    colourRow->addStretch();
    top->addLayout(colourRow);
    connect(change, &QPushButton::clicked, this, [this] { chooseColour(); });
    connect(material, &QPushButton::clicked, this, [this] { chooseMaterial(); });

    // Counts up through the axis labels, so their object names depend on the order of the calls
    // below. For the ellipsoid the centre gets 1670 to 1672, the radii 1673 to 1675, the tilt 1676
    // to 1678 and the coefficients 1679 to 1681.
    int labelId = 1670;
    auto triple = [&](const QString& title, NaMetaField(&fields)[3], const int ids[3], int kind,
                      double minimum, bool hasMinimum, const QString labels[3], int maximum = 0,
                      bool hasMaximum = false) {
        auto* box = new QGroupBox(title, this);
        // The layout belongs to the box, so adding an edit to it moves the edit from the dialog
        // into the box. Disabling the box for a locked centre therefore disables its three edits
        // too.
        auto* grid = new QGridLayout(box);
        for (int a = 0; a < 3; ++a) {
            grid->addWidget(axisLabel(labels[a], a, labelId++, box), a, 0);
            grid->addWidget(
                addEdit(fields[a], ids[a], kind, minimum, hasMinimum, maximum, hasMaximum), a, 1);
        }
        top->addWidget(box);
        return box;
    };
    auto single = [&](QLayout* into, const QString& label, NaMetaField& field, int id, int kind,
                      double minimum = 0, bool hasMinimum = false) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, this));
        row->addWidget(addEdit(field, id, kind, minimum, hasMinimum));
        // The cast is unchecked, so the layout passed in must be a QBoxLayout; the calls below
        // pass vertical ones.
        static_cast<QBoxLayout*>(into)->addLayout(row);
    };
    const QString xyz[3] = {kX, kY, kZ};
    const int centreIds[3] = {1140, 1141, 1142};
    const int tiltIds[3] = {1181, 1183, 1184};
    // Lower bound for the length fields, just above 0 so that a length cannot vanish.
    const double minimum = 0.00001;

    // A line metaball keeps its start point in the centre fields, so the same three edits serve it
    // under another title.
    QGroupBox* centreBox =
        triple(f.kind == kFigLineMetaBall ? QStringLiteral("始点") : QStringLiteral("中心"),
               f.centre, centreIds, 3, 0, false, xyz);
    QGroupBox* endBox = nullptr;
    switch (static_cast<NaFigureType>(f.kind)) {
        case kFigMetaBall:
            single(top, QStringLiteral("半径："), f.radius, 1143, 4);
            break;
        case kFigEllipsoidMetaBall: {
            const int radiusIds[3] = {1144, 1149, 1154};
            const int roundIds[3] = {1156, 1157, 1159};
            triple(QStringLiteral("半径"), f.size, radiusIds, 4, minimum, true, xyz);
            triple(QStringLiteral("傾き（回転角度）"), f.tilt, tiltIds, 3, 0, false, kAxes);
            triple(QStringLiteral("丸み係数"), f.coefficient, roundIds, 2, 0, false, xyz, 10, true);
            break;
        }
        case kFigLineMetaBall: {
            const int endIds[3] = {1161, 1163, 1164};
            endBox = triple(QStringLiteral("終点"), f.end, endIds, 3, 0, false, xyz);
            auto* box = new QGroupBox(QStringLiteral("半径"), this);
            auto* v = new QVBoxLayout(box);
            single(v, QStringLiteral("始点："), f.radius, 1143, 4, minimum, true);
            single(v, QStringLiteral("終点："), f.radius2, 1408, 4, minimum, true);
            top->addWidget(box);
            break;
        }
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall: {
            const int sizeIds[3] = {1158, 1160, 1162};
            if (f.kind == kFigBoxMetaBall) {
                triple(QStringLiteral("大きさ"), f.size, sizeIds, 4, minimum, true, xyz);
            } else {
                // The pyramid shows just X and Y of its size here. Its third component is the
                // height and gets a row of its own below, under the id that the box kind uses for
                // Z.
                auto* box = new QGroupBox(QStringLiteral("大きさ"), this);
                auto* grid = new QGridLayout(box);
                for (int a = 0; a < 2; ++a) {
                    grid->addWidget(axisLabel(xyz[a], a, labelId++, box), a, 0);
                    grid->addWidget(addEdit(f.size[a], sizeIds[a], 4, minimum, true), a, 1);
                }
                top->addWidget(box);
                single(top, QStringLiteral("高さ："), f.size[2], 1162, 4, minimum, true);
            }
            triple(QStringLiteral("傾き（回転角度）"), f.tilt, tiltIds, 3, 0, false, kAxes);
            single(top, QStringLiteral("丸みの大きさ："), f.roundness, 1445, 4, minimum, true);
            break;
        }
        case kFigConeMetaBall:
        case kFigCylinderMetaBall: {
            single(top, QStringLiteral("半径："), f.radius, 1143, 4, minimum, true);
            single(top, QStringLiteral("高さ："), f.height, 1121, 4, minimum, true);
            // The cone shares the rest of this case; the two end-face boxes belong to the cylinder
            // alone.
            if (f.kind == kFigCylinderMetaBall) {
                auto* row = new QHBoxLayout;
                m_top = new QCheckBox(QStringLiteral("上面"), this);
                m_top->setObjectName(QStringLiteral("check1559"));
                m_bottom = new QCheckBox(QStringLiteral("下面"), this);
                m_bottom->setObjectName(QStringLiteral("check1560"));
                for (const auto& pair :
                     {std::pair{m_top, &f.top}, std::pair{m_bottom, &f.bottom}}) {
                    // Plain names, not a structured binding: the lambda below captures them.
                    QCheckBox* box = pair.first;
                    auto* field = pair.second;
                    // Setting the state in code does not emit clicked, so a mixed flag stays kept
                    // until the user clicks.
                    box->setChecked(field->value != 0);
                    if (field->keep) {
                        // A mixed flag: its label in grey until the box is clicked.
                        QPalette p = box->palette();
                        p.setColor(QPalette::WindowText, QColor(128, 128, 128));
                        box->setPalette(p);
                    }
                    connect(box, &QCheckBox::clicked, this, [box, field, this] {
                        field->keep = false;
                        // clicked arrives after the box has toggled, so isChecked is the new
                        // state. The flag is stored as 1 or 0 in a float field like the others.
                        field->value = box->isChecked() ? 1.0f : 0.0f;
                        // The dialog's own palette takes away the grey of a mixed flag.
                        box->setPalette(palette());
                        readFields(true);
                    });
                    row->addWidget(box);
                }
                top->addLayout(row);
            }
            triple(QStringLiteral("傾き（回転角度）"), f.tilt, tiltIds, 3, 0, false, kAxes);
            single(top, QStringLiteral("丸みの大きさ："), f.roundness, 1445, 4, minimum, true);
            break;
        }
        case kFigTorusMetaBall:
            single(top, QStringLiteral("外径："), f.radius, 1452, 4, minimum, true);
            single(top, QStringLiteral("内径："), f.radius2, 1451, 4, minimum, true);
            triple(QStringLiteral("傾き（回転角度）"), f.tilt, tiltIds, 3, 0, false, kAxes);
            break;
        NA_FIG_CASES_NOT_METABALL:
            break;
    }
    // Locked edits are disabled but stay bound, so readFields still reads their texts back. endBox
    // exists for the line kind alone.
    if (f.centreLocked) {
        centreBox->setEnabled(false);
        if (endBox) endBox->setEnabled(false);
    }

    // Weight and softness.
    single(top, QStringLiteral("強度："), f.weight, 1394, 3);
    auto* softRow = new QHBoxLayout;
    softRow->addWidget(new QLabel(QStringLiteral("柔らかさ："), this));
    m_softnessEdit = new Na3DViewInputEdit(this);
    m_softnessEdit->setObjectName(QStringLiteral("edit1397"));
    // This edit only mirrors the bar: it has no binding, so readFields leaves the softness alone.
    m_softnessEdit->setReadOnly(true);
    m_softnessEdit->setValueKind(4);
    softRow->addWidget(m_softnessEdit);
    softRow->addWidget(new QLabel(QStringLiteral("硬い"), this));
    m_softnessBar = new QScrollBar(Qt::Horizontal, this);
    m_softnessBar->setObjectName(QStringLiteral("scroll1396"));
    m_softnessBar->setRange(0, 100);
    m_softnessBar->setSingleStep(1);
    m_softnessBar->setPageStep(10);
    m_softnessBar->setMinimumWidth(120);
    // Softness 0 to 1 maps to 0 to 100 and the cast drops the rest: 0.456 puts the thumb at 45.
    // The form keeps 0.456 until the bar is moved.
    m_softnessBar->setValue(static_cast<int>(f.softness.value * 100));
    softRow->addWidget(m_softnessBar);
    softRow->addWidget(new QLabel(QStringLiteral("柔らかい"), this));
    top->addLayout(softRow);
    showSoftness();
    // Arrow and page steps arrive through actionTriggered, drags of the thumb through sliderMoved;
    // both end in softnessDragged.
    connect(m_softnessBar, &QScrollBar::actionTriggered, this,
            [this](int action) { softnessAction(action); });
    connect(m_softnessBar, &QScrollBar::sliderMoved, this,
            [this](int position) { softnessDragged(position); });

    // Warp, OK and cancel.
    auto* buttons = new QHBoxLayout;
    m_warpButton = new QPushButton(QStringLiteral("変形..."), this);
    m_warpButton->setObjectName(QStringLiteral("button1665"));
    // While the figures keep their own warps there is no common one to open the editor on. The
    // state is set once here and does not change while the dialog is open.
    m_warpButton->setEnabled(!f.keepWarp);
    connect(m_warpButton, &QPushButton::clicked, this, [this] { editWarp(); });
    buttons->addWidget(m_warpButton);
    buttons->addStretch();
    naAddMetaOkCancel(this, buttons);
    top->addLayout(buttons);
}

void NaMetaPropertyDlg::showSoftness() {
    // Blank for a kept softness, as with the bound edits; otherwise two decimals, which match the
    // bar's steps of 0.01.
    if (m_form.softness.keep)
        m_softnessEdit->clear();
    else
        m_softnessEdit->setText(
            QString::asprintf("%.2f", static_cast<double>(m_form.softness.value)));
}

void NaMetaPropertyDlg::softnessAction(int action) {
    // Thumb tracking is handled by sliderMoved; the release leaves the position as it is.
    int position = m_softnessBar->value();
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
        case QAbstractSlider::SliderSingleStepAdd:
        case QAbstractSlider::SliderPageStepSub:
        case QAbstractSlider::SliderPageStepAdd:
            // When the action is signalled, sliderPosition already has the new place while value()
            // still has the old one. From 50, one arrow step gives 51 here and a page step 60.
            position = m_softnessBar->sliderPosition();
            break;
        default:
            return;
    }
    softnessDragged(position);
}

void NaMetaPropertyDlg::softnessDragged(int position) {
    // Takes the texts typed so far into the form without a message. The result is not used, so a
    // bad entry does not block the bar; OK reports it later.
    readFields(true);
    m_form.softness.keep = false;
    position = std::clamp(position, 0, 100);
    // Position 37 becomes 0.37. With the flag cleared above, this one softness now goes to all the
    // figures.
    m_form.softness.value = static_cast<float>(position * 0.01);
    showSoftness();
}

// Copies the texts into the form in binding order and stops at the first one that is no number;
// the fields before it have then already been written, the later ones keep their old values. With
// quiet set, neither a message nor a change of focus interrupts the user.
bool NaMetaPropertyDlg::readFields(bool quiet) {
    for (const Binding& b : m_bindings) {
        // A kept field's empty edit is no error. Once something was typed and deleted again the
        // flag is off, and the empty text is refused like other text that is no number.
        if (b.field->keep) continue;
        const QString text = b.edit->text().trimmed();
        bool ok = false;
        text.toDouble(&ok);
        if (!ok) {
            if (!quiet) {
                naMessage(QStringLiteral("数字を入力してください。"), QMessageBox::Warning, this);
                b.edit->setFocus();
            }
            return false;
        }
        // Normalised before the value is taken, so the form receives the number that the edit
        // shows.
        b.edit->normalizeText();
        b.field->value = static_cast<float>(b.edit->text().toDouble());
    }
    return true;
}

void NaMetaPropertyDlg::accept() {
    // finish looks at the form and not at the edits, so the texts must be read first. A message
    // from it keeps the dialog open, with the values read so far in the form.
    if (!readFields()) return;
    const std::wstring message = NaMetaProperties::finish(m_form);
    if (!message.empty()) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    QDialog::accept();
}

void NaMetaPropertyDlg::chooseColour() {
    const QColor c = QColorDialog::getColor(naColorFromRef(m_form.colour), this);
    // A cancelled colour dialog returns an invalid colour; the form, including a kept material,
    // then stays as it was.
    if (!c.isValid()) return;
    m_form.colour = naColorToRef(c);
    // One colour now applies to all the figures, so the swatch paints it instead of the question
    // mark.
    m_form.keepMaterial = false;
    // Keeps the material in step with the colour. Without a document to supply one, just the
    // colour changes.
    if (m_document) m_form.material = m_document->GetMaterialByColor(m_form.colour, true, true);
    m_swatch->update();
}

void NaMetaPropertyDlg::chooseMaterial() {
    NaDocumentViewHooks* hooks = m_document ? m_document->getViewHooks() : nullptr;
    if (!hooks) return;
    // The first entry is preselected when the figures' materials differ or the form's material is
    // not in the list.
    int index = 0;
    if (!m_form.keepMaterial) {
        const auto& list = m_document->m_materials;
        const auto it = std::find(list.begin(), list.end(), m_form.material);
        if (it != list.end()) index = static_cast<int>(it - list.begin());
    }
    if (!hooks->selectMaterial(index)) return;
    // Tested against the list as it stands after the selection, because the index may differ from
    // the one computed above.
    if (index < 0 || static_cast<size_t>(index) >= m_document->m_materials.size()) return;
    m_form.material = m_document->m_materials[static_cast<size_t>(index)];
    // The colour follows the material, so the swatch and the next colour dialog start from what
    // was chosen here.
    m_form.colour = m_form.material->m_diffuseColor;
    m_form.keepMaterial = false;
    m_swatch->update();
}

void NaMetaPropertyDlg::editWarp() {
    // The warp's extent is worked out from the form's sizes. Reading the edits first makes it
    // follow sizes just typed, and a bad entry is reported before the editor opens.
    if (!readFields()) return;
    float e[3];
    NaMetaProperties::warpExtent(m_form, e);
    // Kept for comparison alone and not dereferenced afterwards, so it does no harm if the editor
    // replaces the warp object.
    Na3DVImplicitWarp* before = m_form.warp;
    const bool changed = editImplicitWarp(m_form.warp, e[0], e[1], e[2], this);
    // An edited warp and an exchanged pointer both count as a change; from then on the form's warp
    // applies to all the figures. If neither happened, the flag stays as it was.
    if (changed || m_form.warp != before) m_form.keepWarp = false;
}
