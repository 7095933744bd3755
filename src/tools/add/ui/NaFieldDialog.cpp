/*
 * Ties Qt controls to variables owned by the derived dialogs and moves values both ways. The
 * factory methods create a control, name it by its decimal id and record it with the address of
 * its variable; showFields copies the variables into the controls and readFields copies them back.
 * The variables must therefore stay at the same address as long as the dialog exchanges values.
 * Colour and material are kept apart from these bindings, in m_colour and m_material, and change
 * through the two choosers or the setters.
 */
#include "tools/add/ui/NaFieldDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/CTalvixApp.h"
#include "app/NaAppSettings.h"
#include "app/NaColorButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/basic/ui/NaPropertyDialog.h"
#include "tools/add/NaAddPlacement.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaFloatField.h"

namespace {

QString idName(int id) {
    return QString::number(id);
}

// The C runtime's reading of a whole field: leading and trailing blanks allowed, nothing else.
bool parseReal(const QString& text, double& out) {
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(bytes.constData(), &end);
    // An end pointer short of the terminator means trailing text, so "12mm" is refused. The
    // isfinite test catches the words strtod accepts, such as "inf" and "nan", and overflow such
    // as "1e999". out is written on success only.
    if (end == bytes.constData() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseInteger(const QString& text, long long& out) {
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail. The result is a long long so that the caller can test it against the int
    // and unsigned limits before narrowing.
    errno = 0;
    const long long v = std::strtoll(bytes.constData(), &end, 10);
    if (end == bytes.constData() || *end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}

}  // namespace

NaFieldDialog::NaFieldDialog(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                             ColourRow colourRow, QWidget* parent)
    : QDialog(parent ? parent : (manager ? manager->window() : nullptr)),
      m_document(document),
      m_manager(manager),
      m_colourRow(colourRow) {
    setWindowTitle(title);
    m_outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    // The swatch does not exist yet at this point; setColour just keeps the colour, and
    // makeColourRow shows it when it creates the swatch.
    if (colourRow == ColourRow::Material) setMaterial(document.GetCurrentMaterial());
}

void NaFieldDialog::setMaterial(Na3DViewMaterial* material) {
    m_material = material;
    // Without a material the last colour stays in place.
    if (material) setColour(material->m_diffuseColor);
}

void NaFieldDialog::setColour(uint32_t colour) {
    m_colour = colour;
    if (m_swatch) m_swatch->showColour(colour, false);
}

QWidget* NaFieldDialog::control(int id) const {
    // Looks the control up by object name and gives null if there is none. Ids have to be unique
    // within a dialog, including those given to axis labels through labelBase, or the wrong widget
    // may be found.
    return findChild<QWidget*>(idName(id));
}

bool NaFieldDialog::cursorShown() const {
    return m_manager && m_manager->is3DCursorShown();
}

NaCursorPlacement NaFieldDialog::cursorPlacement() const {
    NaCursorPlacement c;
    if (m_manager) m_manager->get3DCursorInUCS(c.centre, c.angles, c.sizes);
    return c;
}

// Reads the cursor object itself and converts its placement from world to the current user
// coordinate system. Without a manager or a cursor the result is a default NaCursorPlacement.
NaCursorPlacement NaFieldDialog::cursorPlacementUnrounded() const {
    NaCursorPlacement c;
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return c;
    Na3DPoint centre = cursor->m_center;
    m_document.PointWorldToUCS(centre);
    double a[3];
    cursor->getAngles(a[0], a[1], a[2]);
    m_document.AnglesWorldToUCS(a[0], a[1], a[2]);
    c.centre[0] = centre.x;
    c.centre[1] = centre.y;
    c.centre[2] = centre.z;
    // The angles are turned into the user coordinate system in radians and become degrees at the
    // very end, so a quarter turn, pi/2, arrives as 90.
    for (int k = 0; k < 3; ++k) c.angles[k] = a[k] * kNaRadToDeg;
    c.sizes[0] = cursor->m_sizeX;
    c.sizes[1] = cursor->m_sizeY;
    c.sizes[2] = cursor->m_sizeZ;
    return c;
}

// ---- controls ----

QGroupBox* NaFieldDialog::addGroup(const QString& title) {
    auto* group = new QGroupBox(title, this);
    m_body->addWidget(group);
    return group;
}

Na3DViewInputEdit* NaFieldDialog::realEdit(int id, float& value, int kind, bool hasMin,
                                           double min) {
    auto* edit = new Na3DViewInputEdit(this);
    edit->setObjectName(idName(id));
    edit->setValueKind(kind);
    // An explicit minimum takes the place of the lower limit of 0 that kind 4 otherwise gets.
    // Neither case sets an upper limit.
    if (hasMin)
        edit->setRealRange(min, true, 0, false);
    else if (kind == 4)
        edit->setRealRange(0, true, 0, false);
    edit->setMinimumWidth(70);
    // Stores the address of value, not a copy. The two zeros are the exchange limits, which
    // readFields uses for whole numbers only.
    m_edits.push_back({edit, Binding::Float, &value, kind, 0, 0});
    return edit;
}

Na3DViewInputEdit* NaFieldDialog::doubleEdit(int id, double& value, int kind) {
    auto* edit = new Na3DViewInputEdit(this);
    edit->setObjectName(idName(id));
    edit->setValueKind(kind);
    if (kind == 4) edit->setRealRange(0, true, 0, false);
    edit->setMinimumWidth(70);
    m_edits.push_back({edit, Binding::Double, &value, kind, 0, 0});
    return edit;
}

// Two ranges apply. The edit itself holds the value between min and 100000000, while exchangeMin
// and exchangeMax are tested by readFields, which names them in its message. An exchangeMax of 0
// switches the second test off.
Na3DViewInputEdit* NaFieldDialog::intEdit(int id, int& value, int min, int exchangeMin,
                                          int exchangeMax) {
    auto* edit = new Na3DViewInputEdit(this);
    edit->setObjectName(idName(id));
    edit->setValueKind(2);
    edit->setIntRange(min, true, 100000000, true);
    edit->setMinimumWidth(70);
    m_edits.push_back({edit, Binding::Int, &value, 2, exchangeMin, exchangeMax});
    return edit;
}

Na3DViewInputEdit* NaFieldDialog::uintEdit(int id, unsigned& value, unsigned min,
                                           unsigned exchangeMin, unsigned exchangeMax) {
    auto* edit = new Na3DViewInputEdit(this);
    edit->setObjectName(idName(id));
    edit->setValueKind(2);
    // The edit takes its limits as int, so min must not exceed INT_MAX.
    edit->setIntRange(static_cast<int>(min), true, 100000000, true);
    edit->setMinimumWidth(70);
    m_edits.push_back({edit, Binding::Unsigned, &value, 2, exchangeMin, exchangeMax});
    return edit;
}

// The variable is an int used as a flag: any non-zero value shows as checked, and reading gives
// back 1 or 0, so a 5 becomes 1.
QCheckBox* NaFieldDialog::checkBox(int id, const QString& text, int& value) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(idName(id));
    m_checks.emplace_back(box, &value);
    return box;
}

QComboBox* NaFieldDialog::comboBox(int id, const QStringList& items, int& value) {
    auto* box = new QComboBox(this);
    box->setObjectName(idName(id));
    box->addItems(items);
    m_combos.emplace_back(box, &value);
    return box;
}

// value holds the position of the chosen button, counted from 0 in the order of ids, not its
// control id. The ids serve only as object names. If texts is shorter than ids, the remaining
// buttons get an empty text.
std::vector<QRadioButton*> NaFieldDialog::radioGroup(const std::vector<int>& ids,
                                                     const QStringList& texts, int& value) {
    auto* group = new QButtonGroup(this);
    std::vector<QRadioButton*> buttons;
    for (size_t i = 0; i < ids.size(); ++i) {
        auto* b = new QRadioButton(texts.value(static_cast<int>(i)), this);
        b->setObjectName(idName(ids[i]));
        group->addButton(b, static_cast<int>(i));
        buttons.push_back(b);
    }
    m_radios.emplace_back(group, &value);
    return buttons;
}

QLineEdit* NaFieldDialog::textEdit(int id, std::wstring& value) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(idName(id));
    m_edits.push_back({edit, Binding::Text, &value, 0, 0, 0});
    return edit;
}

QLabel* NaFieldDialog::axisLabel(const QString& text, int axis, int id) {
    QLabel* label = NaPropertyDialog::makeAxisLabel(text, axis, this);
    if (id) label->setObjectName(idName(id));
    return label;
}

void NaFieldDialog::addRow(QGridLayout* grid, int row, QLabel* label, QWidget* field) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

void NaFieldDialog::addRow(QGridLayout* grid, int row, const QString& label, QWidget* field) {
    auto* l = new QLabel(label, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addRow(grid, row, l, field);
}

// A row with a text gets a label made from it, and its left widget is ignored. A row without one
// places whichever of its two widgets is given. The row number goes up either way, so an entry
// with neither still takes a grid row.
QGridLayout* NaFieldDialog::fieldGroup(const QString& title, std::initializer_list<FieldRow> rows) {
    auto* grid = new QGridLayout(addGroup(title));
    int row = 0;
    for (const FieldRow& r : rows) {
        if (!r.text.isEmpty())
            addRow(grid, row, r.text, r.right);
        else {
            if (r.left) grid->addWidget(r.left, row, 0);
            if (r.right) grid->addWidget(r.right, row, 1);
        }
        ++row;
    }
    return grid;
}

QGroupBox* NaFieldDialog::xyzGroup(const QString& title, int idX, int idY, int idZ, float& x,
                                   float& y, float& z, int kind, int labelBase) {
    QGroupBox* group = addGroup(title);
    auto* grid = new QGridLayout(group);
    const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                              QStringLiteral("Ｚ：")};
    const int ids[3] = {idX, idY, idZ};
    float* values[3] = {&x, &y, &z};
    // A labelBase of 0 leaves the labels unnamed; otherwise they are numbered upwards from it, so
    // 1670 gives 1670, 1671 and 1672 for X, Y and Z.
    for (int a = 0; a < 3; ++a)
        addRow(grid, a, axisLabel(names[a], a, labelBase ? labelBase + a : 0),
               realEdit(ids[a], *values[a], kind));
    return group;
}

QGroupBox* NaFieldDialog::xyzGroup(const QString& title, int idX, int idY, int idZ, double& x,
                                   double& y, double& z, int labelBase) {
    QGroupBox* group = addGroup(title);
    auto* grid = new QGridLayout(group);
    const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                              QStringLiteral("Ｚ：")};
    const int ids[3] = {idX, idY, idZ};
    double* values[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
        addRow(grid, a, axisLabel(names[a], a, labelBase ? labelBase + a : 0),
               doubleEdit(ids[a], *values[a], 3));
    return group;
}

QGroupBox* NaFieldDialog::intXyzGroup(const QString& title, int idX, int idY, int idZ, int& x,
                                      int& y, int& z, int labelBase) {
    QGroupBox* group = addGroup(title);
    auto* grid = new QGridLayout(group);
    const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                              QStringLiteral("Ｚ：")};
    const int ids[3] = {idX, idY, idZ};
    int* values[3] = {&x, &y, &z};
    // The minimum of 1 keeps zero and negative counts out of all three fields.
    for (int a = 0; a < 3; ++a)
        addRow(grid, a, axisLabel(names[a], a, labelBase ? labelBase + a : 0),
               intEdit(ids[a], *values[a], 1));
    return group;
}

// The control ids are fixed here, as they are in rotationGroup, so a dialog can hold one group of
// each sort before control() becomes ambiguous.
QGroupBox* NaFieldDialog::positionGroup(const QString& title, NaPlaceFields& place, int labelBase) {
    return xyzGroup(title, 1140, 1141, 1142, place.x, place.y, place.z, 3, labelBase);
}

QGroupBox* NaFieldDialog::rotationGroup(NaPlaceFields& place, int labelBase, const QString& title) {
    QGroupBox* group = addGroup(title);
    auto* grid = new QGridLayout(group);
    const QString names[3] = {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："),
                              QStringLiteral("Ｚ軸：")};
    const int ids[3] = {1181, 1183, 1184};
    float* values[3] = {&place.ax, &place.ay, &place.az};
    for (int a = 0; a < 3; ++a)
        addRow(grid, a, axisLabel(names[a], a, labelBase ? labelBase + a : 0),
               realEdit(ids[a], *values[a], 3));
    return group;
}

// Returns null when the dialog has no colour row, which the caller has to allow for. The row has
// no parent layout yet, so the caller must add it to one. m_materialButtonId is read here, so a
// later change does not reach the button.
QBoxLayout* NaFieldDialog::makeColourRow() {
    if (m_colourRow == ColourRow::None) return nullptr;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("色："), this));
    m_swatch = new NaPropertySwatch(this);
    m_swatch->setObjectName(idName(1034));
    m_swatch->setMinimumSize(24, 16);
    m_swatch->showColour(m_colour, false);
    row->addWidget(m_swatch);
    auto* change = new QPushButton(QStringLiteral("変更..."), this);
    change->setObjectName(idName(1031));
    row->addWidget(change);
    connect(change, &QPushButton::clicked, this, &NaFieldDialog::chooseColour);
    if (m_colourRow == ColourRow::Material) {
        auto* pick = new QPushButton(QStringLiteral("材質..."), this);
        pick->setObjectName(idName(m_materialButtonId));
        row->addWidget(pick);
        connect(pick, &QPushButton::clicked, this, &NaFieldDialog::chooseMaterial);
    }
    row->addStretch(1);
    return row;
}

// ---- exchange ----

bool NaFieldDialog::readFields(bool quietly) {
    for (Binding& b : m_edits) {
        if (b.type == Binding::Text) {
            *static_cast<std::wstring*>(b.target) = b.edit->text().toStdWString();
            continue;
        }
        // A single-precision field the user left as it was shown gives back the value it was
        // shown, bit for bit.
        float kept = 0;
        if (b.type == Binding::Float && NaFloatField::unchanged(b.edit, kept)) {
            *static_cast<float*>(b.target) = kept;
            continue;
        }
        // The edit keeps its value inside its kind and range, also when OK is pressed with the
        // keyboard before the field loses the focus.
        if (auto* n = qobject_cast<NaInputEdit*>(b.edit)) n->normalizeText();
        const QString text = b.edit->text();
        if (b.type == Binding::Float || b.type == Binding::Double) {
            double v = 0;
            if (!parseReal(text, v)) {
                if (quietly) continue;
                showMessage(L"数字を入力してください。");
                b.edit->setFocus();
                return false;
            }
            if (b.type == Binding::Float)
                *static_cast<float*>(b.target) = static_cast<float>(v);
            else
                *static_cast<double*>(b.target) = v;
            continue;
        }
        long long v = 0;
        const bool read = parseInteger(text, v);
        // Puts the conditions of the tests below together, so that a quiet read skips the field
        // instead of reaching a message.
        if (quietly &&
            (!read || v < INT_MIN || v > INT_MAX || (b.type == Binding::Unsigned && v < 0) ||
             (b.exchangeMax != 0 && (v < b.exchangeMin || v > b.exchangeMax))))
            continue;
        // Covers letters and negative numbers in an unsigned field, so -1 gets this message rather
        // than the general one; 0 is accepted. The next test applies to unsigned fields too, which
        // makes INT_MAX their upper limit.
        if (b.type == Binding::Unsigned && (!read || v < 0 || v > UINT_MAX)) {
            showMessage(L"正の整数を入力してください。");
            b.edit->setFocus();
            return false;
        }
        if (!read || v < INT_MIN || v > INT_MAX) {
            showMessage(L"整数を入力してください。");
            b.edit->setFocus();
            return false;
        }
        // With limits 2 and 50, for example, 51 is refused and both 2 and 50 are accepted.
        if (b.exchangeMax != 0 && (v < b.exchangeMin || v > b.exchangeMax)) {
            showMessage(QStringLiteral("%1 から %2 までの整数を入力してください。")
                            .arg(b.exchangeMin)
                            .arg(b.exchangeMax)
                            .toStdWString());
            b.edit->setFocus();
            return false;
        }
        if (b.type == Binding::Unsigned)
            *static_cast<unsigned*>(b.target) = static_cast<unsigned>(v);
        else
            *static_cast<int*>(b.target) = static_cast<int>(v);
    }
    for (auto& [box, value] : m_checks) *value = box->isChecked() ? 1 : 0;
    for (auto& [box, value] : m_combos) *value = box->currentIndex();
    // checkedId() is -1 while no button is chosen; the variable then keeps its value instead of
    // receiving an invalid position.
    for (auto& [group, value] : m_radios)
        if (group->checkedId() >= 0) *value = group->checkedId();
    return true;
}

// Overwrites whatever has been typed, so values still wanted have to be fetched with readFields
// first.
void NaFieldDialog::showFields() {
    for (const Binding& b : m_edits) {
        switch (b.type) {
            case Binding::Float:
                // A single-precision field shows the digits a float holds, and keeps the value.
                NaFloatField::show(b.edit, *static_cast<float*>(b.target));
                break;
            case Binding::Double:
                // Doubles have no counterpart to the float fields' way back to the exact value:
                // the next readFields parses this text, so the variable takes on the precision
                // shown.
                b.edit->setText(naFormatNumber(*static_cast<double*>(b.target), b.kind));
                break;
            case Binding::Int:
                b.edit->setText(QString::number(*static_cast<int*>(b.target)));
                break;
            case Binding::Unsigned:
                b.edit->setText(QString::number(*static_cast<unsigned*>(b.target)));
                break;
            case Binding::Text:
                b.edit->setText(QString::fromStdWString(*static_cast<std::wstring*>(b.target)));
                break;
        }
    }
    for (auto& [box, value] : m_checks) box->setChecked(*value != 0);
    for (auto& [box, value] : m_combos) box->setCurrentIndex(*value);
    // A value with no matching button leaves the group as it is. setChecked does not emit
    // clicked(), so handlers connected to that signal do not run from here.
    for (auto& [group, value] : m_radios)
        if (QAbstractButton* b = group->button(*value)) b->setChecked(true);
}

void NaFieldDialog::showMessage(const std::wstring& text) {
    naMessage(QString::fromStdWString(text), QMessageBox::Warning, this);
}

// ---- colour and material ----

bool NaFieldDialog::chooseColour() {
    // The chooser works on a copy, so m_colour is untouched when it is cancelled or when no
    // chooser is installed.
    uint32_t colour = m_colour;
    auto& chooser = NaPropertyDialog::colourChooser();
    if (!chooser || !chooser(colour, this)) return false;
    // With a material row the colour is exchanged for a document material, so that m_material and
    // m_colour stay in step; the swatch then shows that material's diffuse colour.
    if (m_colourRow == ColourRow::Material)
        setMaterial(m_document.GetMaterialByColor(colour, true, true));
    else
        setColour(colour);
    colourChanged();
    return true;
}

bool NaFieldDialog::chooseMaterial() {
    NaDocumentViewHooks* hooks = m_document.getViewHooks();
    if (!hooks) return false;
    // Stays -1 when the current material is not in the document's list, so the selection starts
    // without one.
    int index = -1;
    const auto& list = m_document.m_materials;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == m_material) index = static_cast<int>(i);
    if (!hooks->selectMaterial(index)) return false;
    // list is a reference, so this test uses its size after the selection has run, which matters
    // if materials were added or removed meanwhile. Here too colourChanged() follows only an
    // actual choice.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return false;
    setMaterial(list[static_cast<size_t>(index)]);
    colourChanged();
    return true;
}
