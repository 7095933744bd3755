/*
 * Builds the rows a property dialog is made of and ties each control to the caller's record. The
 * connections hold references to the record's fields, not copies, so the record must live as long
 * as the dialog, as it does when it is a member of it. A property on which the figures disagree
 * carries a mixed flag; a user's choice clears it, while setChecked and setText do not, because
 * they send neither clicked nor textEdited. Clicks and spin steps reach the record at once, but a
 * typed count stays in its field until a spin step or the dialog reads it.
 */
#include "figures/nurbs/ui/NaNurbsDialogParts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/NaColorButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"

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
    // drawRect covers one pixel more than the given width and height, so both are cut by one: a 40
    // by 18 swatch gets a 39 by 17 rectangle, whose right and bottom edges still fall inside the
    // widget.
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
// The replacement picker lives in a function-local static, made on first use; while it is empty,
// pickColor goes on to the Qt dialog.
ColorPicker& picker() {
    static ColorPicker p;
    return p;
}
}  // namespace

void setCheckMixed(QCheckBox* box, bool mixed) {
    QPalette pal = box->palette();
    // The normal colour is taken from the parent because the box's own palette may still hold the
    // grey of an earlier call; a box without a parent gets black.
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

namespace {

void chooseColour(const ColourFields& f, NaColorSwatch* swatch, QWidget* parent) {
    // The pick goes into a local copy, so a cancelled one leaves the record alone even if the
    // picker wrote to its argument.
    uint32_t c = f.color;
    if (!pickColor(c, parent)) return;
    f.color = c;
    f.mixed = false;
    f.fromColor = true;
    // The former material no longer matches the new colour; with the pointer null and fromColor
    // set, the colour alone describes the choice.
    f.material = nullptr;
    swatch->setMixed(false);
    swatch->setColor(c);
}

void chooseMaterial(CTalvixDoc* document, const ColourFields& f, NaColorSwatch* swatch) {
    NaDocumentViewHooks* hooks = document ? document->getViewHooks() : nullptr;
    if (!hooks) return;
    // -1 stands for no current entry: it stays when the figures differ, no material is set or the
    // pointer is not in the document's list.
    int index = -1;
    if (!f.mixed && f.material) {
        const auto& list = document->m_materials;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == f.material) index = static_cast<int>(i);
    }
    if (!hooks->selectMaterial(index)) return;
    // The index is checked after the call against the list's present size: with 5 materials only 0
    // to 4 pass, and -1 leaves the record unchanged.
    if (index < 0 || index >= static_cast<int>(document->m_materials.size())) return;
    f.material = document->m_materials[index];
    f.fromColor = false;
    f.color = f.material->m_diffuseColor;
    f.mixed = false;
    swatch->setMixed(false);
    swatch->setColor(f.color);
}

}  // namespace

NaColorSwatch* addColourRow(QDialog* dialog, QBoxLayout* layout, CTalvixDoc* document,
                            ColourFields fields) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("色："), dialog));
    auto* swatch = new NaColorSwatch(dialog);
    swatch->setObjectName(QStringLiteral("1034"));
    row->addWidget(swatch);
    auto* colorButton = new QPushButton(QStringLiteral("変更..."), dialog);
    colorButton->setObjectName(QStringLiteral("1031"));
    auto* materialButton = new QPushButton(QStringLiteral("材質..."), dialog);
    materialButton->setObjectName(QStringLiteral("1036"));
    row->addWidget(colorButton);
    row->addWidget(materialButton);
    layout->addLayout(row);
    // The lambdas copy ColourFields, but its members are references, so the copies still write to
    // the caller's record after this function has returned.
    QObject::connect(colorButton, &QPushButton::clicked, dialog,
                     [=] { chooseColour(fields, swatch, dialog); });
    QObject::connect(materialButton, &QPushButton::clicked, dialog,
                     [=] { chooseMaterial(document, fields, swatch); });
    return swatch;
}

Na3DViewInputEdit* countEdit(QWidget* parent, const char* id) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setObjectName(QString::fromLatin1(id));
    e->setValueKind(NaInputEditLogic::UnsignedInt);
    e->setIntRange(0, true, 100000000, true);
    return e;
}

void stepCount(Na3DViewInputEdit* edit, int& value, bool& mixed, int step,
               int (*stepper)(int value, int step)) {
    // A mixed field may be blank, so its text is not parsed and the step starts from the stored
    // value: with 3 stored, an up click calls stepper(3, 1). Otherwise the text wins, since typing
    // does not update the value: 12 typed over a stored 3 gives stepper(12, 1). Limits are left to
    // the stepper.
    if (mixed)
        mixed = false;
    else
        value = NaInputEditLogic::parseInt(edit->text());
    value = stepper(value, step);
    edit->setText(QString::number(value));
}

std::pair<Na3DViewInputEdit*, NaSpinButtons*> addCountRow(QDialog* dialog, QGridLayout* grid,
                                                          int row, const QString& label,
                                                          const char* editId, const char* spinId,
                                                          int& value, bool& mixed,
                                                          int (*stepper)(int value, int step)) {
    grid->addWidget(new QLabel(label, dialog), row, 0);
    Na3DViewInputEdit* edit = countEdit(dialog, editId);
    grid->addWidget(edit, row, 1);
    auto* spin = new NaSpinButtons(dialog);
    spin->setObjectName(QString::fromLatin1(spinId));
    grid->addWidget(spin, row, 2);
    QObject::connect(edit, &QLineEdit::textEdited, dialog, [&mixed] { mixed = false; });
    QObject::connect(spin, &NaSpinButtons::stepped, dialog,
                     [edit, &value, &mixed, stepper](int step) {
                         stepCount(edit, value, mixed, step, stepper);
                     });
    return {edit, spin};
}

void tieMixedCheck(QCheckBox* box, bool& mixed, bool* value) {
    QObject::connect(box, &QCheckBox::clicked, box, [box, &mixed, value] {
        mixed = false;
        setCheckMixed(box, false);
        // Qt has already toggled the box when clicked arrives, so isChecked gives the new state.
        if (value) *value = box->isChecked();
    });
}

QPlainTextEdit* addInfoText(QDialog* dialog, QBoxLayout* layout, const std::wstring& text) {
    layout->addWidget(new QLabel(QStringLiteral("その他："), dialog));
    auto* info = new QPlainTextEdit(dialog);
    info->setObjectName(QStringLiteral("1086"));
    info->setReadOnly(true);
    info->setPlainText(QString::fromStdWString(text));
    layout->addWidget(info);
    return info;
}

bool refused(QDialog* dialog, const std::wstring& message) {
    if (message.empty()) return false;
    naMessage(QString::fromStdWString(message), QMessageBox::Warning, dialog);
    return true;
}

void addOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // QDialog::accept is virtual, so OK runs the dialog's own override, which can refuse and leave
    // the dialog open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

}  // namespace NaNurbsDialogParts
