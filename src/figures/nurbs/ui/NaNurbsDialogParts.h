#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class CTalvixDoc;
class Na3DViewInputEdit;
class Na3DViewMaterial;
class QBoxLayout;
class QCheckBox;
class QColor;
class QDialog;
class QGridLayout;
class QPlainTextEdit;
class QToolButton;

// Small controls shared by the curve and surface property dialogs.

// The colour swatch: filled with its colour, or showing "?" on a transparent background while
// the figures' colours differ.
class NaColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit NaColorSwatch(QWidget* parent = nullptr);
    void setColor(uint32_t color);  // 0x00BBGGRR
    void setMixed(bool mixed);
    uint32_t color() const { return m_color; }
    bool isMixed() const { return m_mixed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_color = 0x00FFFFFF;
    bool m_mixed = false;
};

// The up/down buttons beside a numeric field; stepped(+1) or stepped(-1) on a click.
class NaSpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit NaSpinButtons(QWidget* parent = nullptr);
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void stepped(int step);

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

namespace NaNurbsDialogParts {

// Grey text (0x808080) on a check box while its value is mixed, the normal text otherwise.
void setCheckMixed(QCheckBox* box, bool mixed);

// The colour dialog of "変更...", opened on the current colour; false on Cancel. Tests replace
// it with setColorPicker (an empty function restores the dialog).
using ColorPicker = std::function<bool(uint32_t& color, QWidget* parent)>;
bool pickColor(uint32_t& color, QWidget* parent);
void setColorPicker(ColorPicker picker);

// The colour and material of the figures a property dialog edits (fields of its properties).
struct ColourFields {
    uint32_t& color;
    Na3DViewMaterial*& material;
    bool& fromColor;  // the material is the document's material of the colour
    bool& mixed;      // the figures' colours or materials differ
};

// Adds the row "色：", swatch (1034), "変更..." (1031) and "材質..." (1036) to the layout;
// "変更..." picks a colour, "材質..." a material from the document's list (through its view
// hooks), each written into the fields and shown on the swatch. Returns the swatch.
NaColorSwatch* addColourRow(QDialog* dialog, QBoxLayout* layout, CTalvixDoc* document,
                            ColourFields fields);

// An unsigned-integer field named `id`, 0 .. 100000000.
Na3DViewInputEdit* countEdit(QWidget* parent, const char* id);

// A spin step of a count field: the field's value (or, while it is mixed, the shown one)
// stepped by `stepper`, written back to the value and the field.
void stepCount(Na3DViewInputEdit* edit, int& value, bool& mixed, int step,
               int (*stepper)(int value, int step));

// A count field and its spin buttons in a row of the grid: the label in column 0, the field
// (`editId`) in 1, the buttons (`spinId`) in 2; returns the field and the buttons. Typing clears
// the mixed flag; a spin steps the value as stepCount does.
std::pair<Na3DViewInputEdit*, NaSpinButtons*> addCountRow(QDialog* dialog, QGridLayout* grid,
                                                          int row, const QString& label,
                                                          const char* editId, const char* spinId,
                                                          int& value, bool& mixed,
                                                          int (*stepper)(int value, int step));

// A click on the check box clears its mixed flag (and grey text) and, given `value`, stores the
// box's state there.
void tieMixedCheck(QCheckBox* box, bool& mixed, bool* value = nullptr);

// "その他：" and the read-only text (1086) of the figures' description, added to the layout.
QPlainTextEdit* addInfoText(QDialog* dialog, QBoxLayout* layout, const std::wstring& text);

// Shows a validation's message as a warning over the dialog; true when there was one, so that
// the dialog stays open.
bool refused(QDialog* dialog, const std::wstring& message);

// The "OK" and "ｷｬﾝｾﾙ" buttons, added to the layout and tied to accept and reject.
void addOkCancel(QDialog* dialog, QBoxLayout* layout);

}  // namespace NaNurbsDialogParts
