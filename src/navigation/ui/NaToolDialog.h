#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class Na3DViewInputEdit;
class Na3DViewManager;
class NaDlgExpandButton;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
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

    // A group box titled `title` holding three axis-coloured edits ("Ｘ：", "Ｙ：", "Ｚ：") of
    // value kind `kind`, named by `ids`, stored in `edits`.
    static QGroupBox* makeXyzBox(QWidget* parent, const QString& title, const int ids[3],
                                 Na3DViewInputEdit* edits[3], int kind = 3);

protected:
    struct OkCancel {
        QPushButton* ok;
        QPushButton* cancel;
    };
    // "OK" (the default button) and "ｷｬﾝｾﾙ", wired to accept and reject, for the caller to place.
    // With `ids` they take the control ids 1 and 2 and Enter never presses Cancel.
    OkCancel makeOkCancel(bool ids = false);
    // The ">>" button (control id 1061) that expands and collapses the dialog.
    NaDlgExpandButton* makeExpandButton();
    // The lower part (control id 1065) that the ">>" button shows and hides, stored in `part`;
    // returns its grid, which has no margins.
    QGridLayout* makeLowerPart(QWidget*& part);
    // Shows the part unless `collapsed`, with the button to match.
    static void showLowerPart(QWidget* part, NaDlgExpandButton* expand, bool collapsed);
    // The ">>" button's click: flips `collapsed`, shows or hides the part and fits the window.
    void flipLowerPart(bool& collapsed, QWidget* part, NaDlgExpandButton* expand);
    // Ends the tool (which destroys the dialog).
    void endTool();
    // Cancel clears `answer` (the dialog's "accepted" or "not cancelled") and ends the tool.
    void cancelClears(bool& answer);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QPointer<Na3DViewManager> m_manager;
};
