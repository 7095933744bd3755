#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "figures/basic/NaPropertyValues.h"

class CTalvixDoc;
class Na3DViewInputEdit;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The colour swatch of the property dialogs: the colour, or "?" when the figures' materials
// differ.
class NaPropertySwatch : public QWidget {
    Q_OBJECT
public:
    explicit NaPropertySwatch(QWidget* parent = nullptr);
    void showColour(uint32_t colour, bool mixed);
    uint32_t colour() const { return m_colour; }
    bool isMixed() const { return m_mixed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_colour = 0x00FFFFFF;
    bool m_mixed = false;
};

// The frame every figure property dialog shares: OK and "ｷｬﾝｾﾙ" at the top right, the colour
// row ("色：", swatch, "変更...", "材質...") at the top left, and numeric fields bound to
// NaPropertyNumber values. A field shows its value unless it is mixed; typing into it clears
// the mixed flag. On OK only the fields the user typed into are read back, so a value nobody
// touched keeps its full precision; then the dialog's check runs and a refusal keeps the dialog
// open with the check's message.
class NaPropertyDialog : public QDialog {
    Q_OBJECT

public:
    NaPropertyDialog(const QString& title, CTalvixDoc* document, QWidget* parent = nullptr);

    // The colour row bound to `material`; call once.
    void addColourRow(NaPropertyMaterial& material);
    // A numeric field of value kind `kind` (3 signed real, 4 non-negative real, 1/2 integers).
    Na3DViewInputEdit* numberEdit(NaPropertyNumber& number, int kind);
    // A check box bound to `value`; while `mixed` is set it starts unticked with grey text and
    // the first click clears the flag.
    QCheckBox* checkBox(const QString& text, bool& value, bool& mixed);
    // A label in the colour of axis 0 (X), 1 (Y) or 2 (Z).
    QLabel* axisLabel(const QString& text, int axis);
    // A right-aligned label of `parent` in the application's colour of axis 0, 1 or 2 (the
    // default colours without an application).
    static QLabel* makeAxisLabel(const QString& text, int axis, QWidget* parent);
    // The dialog's own fields go below the colour row.
    QVBoxLayout* body() const { return m_body; }
    // Three labelled coordinate fields in a group box; returns the three edits.
    std::vector<Na3DViewInputEdit*> coordinateGroup(const QString& title, NaPropertyNumber& x,
                                                    NaPropertyNumber& y, NaPropertyNumber& z,
                                                    int kind = 3, const QStringList& labels = {});
    // A row "label field".
    Na3DViewInputEdit* labelledNumber(const QString& label, NaPropertyNumber& number, int kind);

    // The read-only statistics under "その他：".
    QPlainTextEdit* statisticsBox(const std::wstring& text);

    // The check OK runs after reading the fields; empty accepts.
    std::function<std::wstring()> check;
    // Runs after the fields were read and before the check (dialogs that derive values).
    std::function<void()> afterRead;

    // Reads the typed fields into their values (also used by live updates).
    void readFields();
    // Shows every value that is not mixed in its field again.
    void showFields();

    // How the dialogs choose a colour: the colour dialog by default; tests replace it.
    using ColourChooser = std::function<bool(uint32_t& colour, QWidget* parent)>;
    static ColourChooser& colourChooser();
    // How the dialogs choose a material: in, the row to preselect (-1 none); out, the chosen
    // row. The material list installs its selection form; without one nothing is chosen.
    using MaterialChooser = std::function<bool(CTalvixDoc* document, int& index, QWidget* parent)>;
    static MaterialChooser& materialChooser();

    NaPropertySwatch* swatch() const { return m_swatch; }
    // The numeric fields in the order they were made.
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Na3DViewInputEdit* field(int i) const { return m_fields[static_cast<size_t>(i)].edit; }

public slots:
    void accept() override;

private:
    void chooseColour();
    void chooseMaterial();

    struct Field {
        Na3DViewInputEdit* edit;
        NaPropertyNumber* number;
        bool edited;
    };
    CTalvixDoc* m_document;
    NaPropertyMaterial* m_material = nullptr;
    NaPropertySwatch* m_swatch = nullptr;
    QGridLayout* m_top;
    QVBoxLayout* m_body;
    std::vector<Field> m_fields;
};

// The text of a number in a field of the kind: "%-.8lg" for signed, "%.8lg" for unsigned reals.
QString naFormatNumber(double value, int kind);
