#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class Na3DViewInputEdit;
class Na3DViewManager;
class QGridLayout;
class QLabel;
class QWidget;

// The modeless dialog of a viewpoint, cursor or drawing-plane tool: a tool window over the main
// window, opened at the top-left corner of the view manager's area, closed only by its tool.
// OK, Enter, Cancel, Escape and the close box call the tool's handlers instead of closing the
// window (the tool's end destroys it). Keys that no control of the dialog takes go to the main
// window's shortcuts, so menu accelerators work while the dialog has the focus (a numeric edit
// with the focus keeps its keys).
class NaToolDialog : public QDialog {
    Q_OBJECT
public:
    NaToolDialog(Na3DViewManager* manager, const QString& title);

    // Moves the dialog to the manager's top-left corner (screen coordinates) and shows it.
    void placeAndShow();

    std::function<void()> onOk;
    std::function<void()> onCancel;

    void accept() override;
    void reject() override;

    // A numeric edit named by its control id (the object name), of value kind `kind`.
    static Na3DViewInputEdit* makeEdit(QWidget* parent, int id, int kind = 3);
    // A label named by its control id.
    static QLabel* makeLabel(QWidget* parent, int id, const QString& text);
    // Colours a coordinate label and its edit in the application's colour of axis 0, 1 or 2.
    static void colourAxis(QLabel* label, Na3DViewInputEdit* edit, int axis);

    // The value of an edit (its text read as the C runtime reads numbers), the text written for
    // a single-precision field, and for a double-precision one.
    static double value(const Na3DViewInputEdit* edit);
    static void setValue(Na3DViewInputEdit* edit, double v);
    static void setPreciseValue(Na3DViewInputEdit* edit, double v);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QPointer<Na3DViewManager> m_manager;
};
