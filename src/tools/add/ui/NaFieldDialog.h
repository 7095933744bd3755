#pragma once

#include <QDialog>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/add/NaMeshPrimitiveFields.h"

class CTalvixDoc;
class Na3DViewManager;
class Na3DViewMaterial;
class Na3DViewInputEdit;
class NaPropertySwatch;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QVBoxLayout;

// The 3D cursor as the add dialogs take it: centre and angles (degrees) in the current user
// coordinate system, sizes along its own axes.
struct NaCursorPlacement {
    double centre[3] = {0, 0, 0};
    double angles[3] = {0, 0, 0};
    double sizes[3] = {0, 0, 0};

    // A figure's placement at the cursor: its centre (with atBase, the bottom of its extent
    // along its own Z axis) and its angles.
    NaPlaceFields place(bool atBase = false) const {
        return {float(centre[0]),
                float(centre[1]),
                float(atBase ? centre[2] - sizes[2] / 2 : centre[2]),
                float(angles[0]),
                float(angles[1]),
                float(angles[2])};
    }
};

// What the modal add dialogs and the modeless dialogs of the add tools share: controls bound to
// the fields of a plain struct, exchanged the way the framework does, the colour and material of
// the figure to add, and the 3D cursor.
//
// readFields() exchanges every bound control into its field: an unreadable number, or a count
// outside its exchange range, shows the framework's message ("数字を入力してください。",
// "%1 から %2 までの整数を入力してください。" …) and returns false; showFields() writes the
// fields back.
//
// "変更..." chooses a colour: the document's material of that colour becomes current, created
// and recorded as its own undo step when new. "材質..." asks the view hooks' material list. The
// swatch shows the current material's diffuse colour.
//
// Control ids are the objects' names (numeric edits "1143", buttons "1031" …), so tests find
// the same controls a user sees.
class NaFieldDialog : public QDialog {
    Q_OBJECT

public:
    enum class ColourRow { Material, ColourOnly, None };

    NaFieldDialog(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                  ColourRow colourRow, QWidget* parent);

    CTalvixDoc& document() const { return m_document; }
    Na3DViewManager* manager() const { return m_manager; }
    Na3DViewMaterial* material() const { return m_material; }
    void setMaterial(Na3DViewMaterial* material);
    uint32_t colour() const { return m_colour; }
    void setColour(uint32_t colour);

    // Exchanges every bound control into its field; false (after the message) when one fails.
    // Quietly: the fields that read are taken, the others keep their values, nothing is shown.
    bool readFields(bool quietly = false);
    void showFields();

    // Whether the 3D cursor is shown, and where it is (through the view manager).
    bool cursorShown() const;
    NaCursorPlacement cursorPlacement() const;
    // The cursor read directly: centre and angles converted without rounding small values.
    NaCursorPlacement cursorPlacementUnrounded() const;

    // The control named `id`, for tests and for dialogs that change their controls.
    QWidget* control(int id) const;

public slots:
    // "変更..." and "材質..."; false when nothing was chosen.
    bool chooseColour();
    bool chooseMaterial();

protected:
    QVBoxLayout* body() const { return m_body; }
    QGroupBox* addGroup(const QString& title);
    // A real field of value kind 3 (any sign) or 4 (not negative), with an optional minimum.
    Na3DViewInputEdit* realEdit(int id, float& value, int kind, bool hasMin = false,
                                double min = 0);
    Na3DViewInputEdit* doubleEdit(int id, double& value, int kind);
    // An integer field of kind 2 with its minimum; exchangeMin/Max give the framework's range
    // check at exchange time (exchangeMax 0: none).
    Na3DViewInputEdit* intEdit(int id, int& value, int min, int exchangeMin = 0,
                               int exchangeMax = 0);
    Na3DViewInputEdit* uintEdit(int id, unsigned& value, unsigned min, unsigned exchangeMin = 0,
                                unsigned exchangeMax = 0);
    QCheckBox* checkBox(int id, const QString& text, int& value);
    QComboBox* comboBox(int id, const QStringList& items, int& value);
    QLineEdit* textEdit(int id, std::wstring& value);
    // Radio buttons bound to the index of the checked one (0 for the first id).
    std::vector<QRadioButton*> radioGroup(const std::vector<int>& ids, const QStringList& texts,
                                          int& value);
    // A label drawn in the colour of axis 0 (X), 1 (Y) or 2 (Z).
    QLabel* axisLabel(const QString& text, int axis, int id = 0);
    // "label field" rows in a grid.
    void addRow(QGridLayout* grid, int row, QLabel* label, QWidget* field);
    void addRow(QGridLayout* grid, int row, const QString& label, QWidget* field);
    // One row of a field table: a text label (right-aligned) and its field, or two widgets in
    // the label and field columns (either may be null, e.g. a check box in the field column).
    struct FieldRow {
        FieldRow(const QString& label, QWidget* field) : text(label), right(field) {}
        FieldRow(QWidget* left, QWidget* right) : left(left), right(right) {}
        QString text;
        QWidget* left = nullptr;
        QWidget* right = nullptr;
    };
    // A group (no title when empty) holding the rows in order in a grid; the grid, for dialogs
    // that add more to it. The fields are made, in table order, before the group.
    QGridLayout* fieldGroup(const QString& title, std::initializer_list<FieldRow> rows);
    // Three coordinate fields "Ｘ：", "Ｙ：", "Ｚ：" with axis labels (ids labelBase, +1, +2).
    QGroupBox* xyzGroup(const QString& title, int idX, int idY, int idZ, float& x, float& y,
                        float& z, int kind, int labelBase);
    QGroupBox* xyzGroup(const QString& title, int idX, int idY, int idZ, double& x, double& y,
                        double& z, int labelBase);
    // Three integer fields of kind 2 (minimum 1) with axis labels.
    QGroupBox* intXyzGroup(const QString& title, int idX, int idY, int idZ, int& x, int& y, int& z,
                           int labelBase);
    // The position group ("中心" or "原点") on 1140-1142 and the rotation group on 1181,
    // 1183, 1184.
    QGroupBox* positionGroup(const QString& title, NaPlaceFields& place, int labelBase = 1670);
    QGroupBox* rotationGroup(NaPlaceFields& place, int labelBase = 1676,
                             const QString& title = QStringLiteral("方向（回転角度）"));
    // The colour row ("色：", swatch, "変更...", and "材質..." when the row has a material), or
    // null when the dialog has none.
    QBoxLayout* makeColourRow();
    // The id of the "材質..." button (1036 unless set before makeColourRow).
    void setMaterialButtonId(int id) { m_materialButtonId = id; }
    // The outer layout the derived dialog arranges its rows in.
    QVBoxLayout* outer() const { return m_outer; }
    // Runs after the colour or the material changed.
    virtual void colourChanged() {}

    // Shows a message box over the dialog.
    void showMessage(const std::wstring& text);

private:
    struct Binding {
        QLineEdit* edit;
        enum { Float, Double, Int, Unsigned, Text } type;
        void* target;
        int kind;
        long long exchangeMin, exchangeMax;  // max 0: no range check
    };

    CTalvixDoc& m_document;
    Na3DViewManager* m_manager;
    ColourRow m_colourRow;
    Na3DViewMaterial* m_material = nullptr;
    uint32_t m_colour = 0x00FFFFFF;
    int m_materialButtonId = 1036;
    NaPropertySwatch* m_swatch = nullptr;
    QVBoxLayout* m_outer;
    QVBoxLayout* m_body;
    std::vector<Binding> m_edits;
    std::vector<std::pair<QCheckBox*, int*>> m_checks;
    std::vector<std::pair<QComboBox*, int*>> m_combos;
    std::vector<std::pair<QButtonGroup*, int*>> m_radios;
};
