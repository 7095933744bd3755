/*
 * Supplies the shared working parts of the property dialogs: a colour row, bound number fields and
 * check boxes, and the OK sequence. Widgets hold references or pointers to the caller's values, so
 * those values must outlive the dialog. Colour choices and ticks are written at once, while typed
 * numbers wait in their edits until readFields() parses them. accept() then lets a derived dialog
 * adjust and check the result before closing. The two choosers are function-wide statics, so
 * replacing one affects all dialogs that use it.
 */
#include "figures/basic/ui/NaPropertyDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"

NaPropertySwatch::NaPropertySwatch(QWidget* parent) : QWidget(parent) {
    setFixedSize(24, 20);
}

void NaPropertySwatch::showColour(uint32_t colour, bool mixed) {
    m_colour = colour;
    m_mixed = mixed;
    update();
}

// A mixed swatch draws the question mark and stops, so the stored colour is not shown as if it
// applied to all figures.
void NaPropertySwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_mixed) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("?"));
        return;
    }
    p.fillRect(rect(), naColorFromRef(m_colour));
    p.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so 24 by 20
    // is reduced to 23 by 19 to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Integer kinds drop the fraction, so 2.9 gives "2". Reals keep eight significant digits, so
// 1234.56789 gives "1234.5679"; the text can be less exact than the value behind it.
QString naFormatNumber(double value, int kind) {
    if (kind == 1 || kind == 2) return QString::number(static_cast<long long>(value));
    // Rounding residue such as -3e-17 is shown as a plain 0 instead of an exponent or a negative
    // zero.
    if (std::fabs(value) < 1e-9) value = 0;
    return QString::asprintf("%.8g", value);
}

// Returned by reference so that the stored function can be replaced. The default leaves `colour`
// untouched and returns false when the colour dialog is cancelled.
NaPropertyDialog::ColourChooser& NaPropertyDialog::colourChooser() {
    static ColourChooser chooser = [](uint32_t& colour, QWidget* parent) {
        const QColor c = QColorDialog::getColor(naColorFromRef(colour), parent);
        if (!c.isValid()) return false;
        colour = naColorToRef(c);
        return true;
    };
    return chooser;
}

// Starts out empty, which is why chooseMaterial() tests it before the call; calling an empty
// std::function throws.
NaPropertyDialog::MaterialChooser& NaPropertyDialog::materialChooser() {
    static MaterialChooser chooser;
    return chooser;
}

// `document` may be null: choosing a colour then leaves the material pointer alone, and choosing a
// material does nothing. The body layout stays empty here, and the rows appear in the order the
// derived constructor adds them.
NaPropertyDialog::NaPropertyDialog(const QString& title, CTalvixDoc* document, QWidget* parent)
    : QDialog(parent), m_document(document) {
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    m_top = new QGridLayout;
    outer->addLayout(m_top);
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_top->addLayout(buttons, 0, 1, Qt::AlignTop | Qt::AlignRight);
    m_top->setColumnStretch(0, 1);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body);
    connect(ok, &QPushButton::clicked, this, &NaPropertyDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &NaPropertyDialog::reject);
}

// Stores the address of `material`. The two buttons that reach the choose methods are connected
// here, so m_material and m_swatch are set before either method can run.
void NaPropertyDialog::addColourRow(NaPropertyMaterial& material) {
    m_material = &material;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("色："), this));
    m_swatch = new NaPropertySwatch(this);
    m_swatch->showColour(material.colour, material.mixed);
    row->addWidget(m_swatch);
    auto* change = new QPushButton(QStringLiteral("変更..."), this);
    auto* pick = new QPushButton(QStringLiteral("材質..."), this);
    row->addWidget(change);
    row->addWidget(pick);
    row->addStretch(1);
    m_top->addLayout(row, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    connect(change, &QPushButton::clicked, this, &NaPropertyDialog::chooseColour);
    connect(pick, &QPushButton::clicked, this, &NaPropertyDialog::chooseMaterial);
}

void NaPropertyDialog::chooseColour() {
    // The chooser works on a copy, so a cancelled choice leaves the bound colour and its mixed
    // flag as they were.
    uint32_t colour = m_material->colour;
    if (!colourChooser() || !colourChooser()(colour, this)) return;
    m_material->colour = colour;
    m_material->mixed = false;
    // The document's material of that colour, made, listed and recorded when it is new.
    if (m_document) m_material->material = m_document->GetMaterialByColor(colour, true, true);
    m_swatch->showColour(m_material->colour, false);
}

void NaPropertyDialog::chooseMaterial() {
    if (!m_document) return;
    // -1 means no preselection. It stays so when the figures' materials differ or when the current
    // material is not in the document's list.
    int index = -1;
    if (!m_material->mixed) {
        const auto& list = m_document->m_materials;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == m_material->material) index = static_cast<int>(i);
    }
    if (!materialChooser() || !materialChooser()(m_document, index, this)) return;
    // The chooser hands the row back through `index`, so it is checked against the list as it
    // stands after the call. A result of -1 ends here without a change.
    if (index < 0 || index >= static_cast<int>(m_document->m_materials.size())) return;
    m_material->material = m_document->m_materials[index];
    m_material->colour = m_material->material->m_diffuseColor;
    m_material->mixed = false;
    m_swatch->showColour(m_material->colour, false);
}

// Registers the edit together with the address of its number, so the number must stay in place
// while the dialog lives. A mixed number leaves the field empty.
Na3DViewInputEdit* NaPropertyDialog::numberEdit(NaPropertyNumber& number, int kind) {
    auto* edit = new Na3DViewInputEdit(this);
    edit->setValueKind(kind);
    if (kind == 3) edit->setRealRange(-1e8, true, 1e8, true);
    if (kind == 4) edit->setRealRange(0, true, 1e8, true);
    edit->setMinimumWidth(70);
    // The lambda keeps the position, not a pointer to the entry, because later push_back calls may
    // move the vector's elements.
    const size_t i = m_fields.size();
    m_fields.push_back({edit, &number, false});
    if (!number.mixed) edit->setText(naFormatNumber(number.value, kind));
    // textEdited fires for user input but not for setText(), so filling a field from code does not
    // mark it as edited.
    connect(edit, &QLineEdit::textEdited, this, [this, i] {
        m_fields[i].edited = true;
        m_fields[i].number->mixed = false;
    });
    return edit;
}

// Binds by reference: both `value` and `mixed` must outlive the box. A click on a mixed box ticks
// it, so `value` becomes true and the normal text colour returns.
QCheckBox* NaPropertyDialog::checkBox(const QString& text, bool& value, bool& mixed) {
    auto* box = new QCheckBox(text, this);
    box->setChecked(!mixed && value);
    if (mixed) {
        QPalette p = box->palette();
        p.setColor(QPalette::WindowText, QColor(128, 128, 128));
        box->setPalette(p);
    }
    // clicked is not emitted by setChecked(), so setting the box from code leaves `value` and
    // `mixed` alone.
    connect(box, &QCheckBox::clicked, this, [box, &value, &mixed](bool on) {
        if (mixed) {
            mixed = false;
            box->setPalette(QPalette());
        }
        value = on;
    });
    return box;
}

QLabel* NaPropertyDialog::axisLabel(const QString& text, int axis) {
    return makeAxisLabel(text, axis, this);
}

QLabel* NaPropertyDialog::makeAxisLabel(const QString& text, int axis, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CTalvixApp* app = CTalvixApp::instance();
    const NaApplicationPrefs defaults;
    const uint32_t colours[3] = {app ? app->GetAxisColorX() : defaults.axisColorX,
                                 app ? app->GetAxisColorY() : defaults.axisColorY,
                                 app ? app->GetAxisColorZ() : defaults.axisColorZ};
    QPalette p = label->palette();
    // An axis outside 0 to 2 is clamped to keep the array access in range: -1 takes the X colour
    // and 5 the Z colour.
    p.setColor(QPalette::WindowText, naColorFromRef(colours[std::clamp(axis, 0, 2)]));
    label->setPalette(p);
    return label;
}

// Registers the fields in x, y, z order, which also fixes their indices for field(). A non-empty
// `labels` must hold at least three entries, since three are read.
std::vector<Na3DViewInputEdit*> NaPropertyDialog::coordinateGroup(const QString& title,
                                                                  NaPropertyNumber& x,
                                                                  NaPropertyNumber& y,
                                                                  NaPropertyNumber& z, int kind,
                                                                  const QStringList& labels) {
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    const QStringList names =
        labels.isEmpty()
            ? QStringList{QStringLiteral("Ｘ："), QStringLiteral("Ｙ："), QStringLiteral("Ｚ：")}
            : labels;
    NaPropertyNumber* values[3] = {&x, &y, &z};
    std::vector<Na3DViewInputEdit*> edits;
    for (int a = 0; a < 3; ++a) {
        grid->addWidget(axisLabel(names[a], a), a, 0);
        edits.push_back(numberEdit(*values[a], kind));
        grid->addWidget(edits.back(), a, 1);
    }
    m_body->addWidget(group);
    return edits;
}

Na3DViewInputEdit* NaPropertyDialog::labelledNumber(const QString& label, NaPropertyNumber& number,
                                                    int kind) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, this));
    Na3DViewInputEdit* edit = numberEdit(number, kind);
    row->addWidget(edit);
    row->addStretch(1);
    m_body->addLayout(row);
    return edit;
}

QPlainTextEdit* NaPropertyDialog::statisticsBox(const std::wstring& text) {
    m_body->addWidget(new QLabel(QStringLiteral("その他："), this));
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(QStringLiteral("statistics"));
    box->setReadOnly(true);
    // The statistics keep CR LF line ends; the box shows plain line breaks.
    QString shown = QString::fromStdWString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(shown);
    box->setMaximumHeight(90);
    m_body->addWidget(box);
    return box;
}

// Skips fields nobody typed into: a value of 1234.56789 shown as "1234.5679" would otherwise be
// cut to the shown digits. The edited mark is not cleared, so a later call parses the same field
// again.
void NaPropertyDialog::readFields() {
    for (Field& f : m_fields) {
        if (!f.edited) continue;
        // Normalised before parsing, so the number is taken from the text the field ends up
        // showing.
        f.edit->normalizeText();
        const int kind = f.edit->valueKind();
        f.number->value = (kind == 1 || kind == 2) ? NaInputEditLogic::parseInt(f.edit->text())
                                                   : NaInputEditLogic::parseReal(f.edit->text());
    }
}

// Needed after values were changed in code, since the edits do not follow them by themselves.
// Mixed numbers are skipped and their fields keep the text they have.
void NaPropertyDialog::showFields() {
    for (Field& f : m_fields)
        if (!f.number->mixed) f.edit->setText(naFormatNumber(f.number->value, f.edit->valueKind()));
}

// The order matters: afterRead derives from the numbers just read, and check judges the derived
// result. On refusal the values keep what was read, and returning without QDialog::accept() leaves
// the dialog open for correction.
void NaPropertyDialog::accept() {
    readFields();
    if (afterRead) afterRead();
    const std::wstring message = check ? check() : std::wstring();
    if (!message.empty()) {
        NaMessageRequest r;
        r.text = QString::fromStdWString(message);
        r.buttons = QMessageBox::Ok;
        r.icon = QMessageBox::Warning;
        naMessageBox(r, this);
        return;
    }
    QDialog::accept();
}
