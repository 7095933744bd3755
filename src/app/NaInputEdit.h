#pragma once

#include <QColor>
#include <QLineEdit>

#include "app/NaInputEditLogic.h"

// The numeric edit of every dialog: filters typed characters by value kind, steps with the Up and
// Down keys and the wheel (Ctrl, Shift and both change the step), multiplies or divides by a digit
// after '*' or '/', and settles the text when it loses the focus. It never reports errors: it
// clamps silently, and the dialog's OK handler checks the values.
class NaInputEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NaInputEdit(QWidget* parent = nullptr);

    // 0 text, 1 signed integer, 2 non-negative integer, 3 signed real, 4 non-negative real. Set
    // with the range before the control first shows.
    void setValueKind(int kind) { logic_.valueKind = kind; }
    int valueKind() const { return logic_.valueKind; }
    bool setIntRange(int min, bool hasMin, int max, bool hasMax) {
        return logic_.setIntRange(min, hasMin, max, hasMax);
    }
    bool setRealRange(double min, bool hasMin, double max, bool hasMax) {
        return logic_.setRealRange(min, hasMin, max, hasMax);
    }

    void normalizeText();
    const NaInputEditLogic& logic() const { return logic_; }

    // Shows a real the program computed the way the edit settles typed reals (eight significant
    // digits) and keeps the value whole: while the text stays as shown, exactReal gives it back
    // unrounded, so a field the program filled and reads again does not round what it holds.
    void showReal(double v);
    // The value showReal was given while the text is unchanged, else the real value of the text.
    double exactReal() const;

    // The shared tooltip texts: labels of kind 0, integers and reals, then the minimum-only,
    // maximum-only and both-limits patterns (printf patterns taking doubles).
    static void setRangeTexts(const QString& textLabel, const QString& intLabel,
                              const QString& realLabel, const QString& minOnly,
                              const QString& maxOnly, const QString& both);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showStepped(double notches, Qt::KeyboardModifiers mods, bool fromWheel);

    NaInputEditLogic logic_;
    QString shownText_;
    double shownValue_ = 0;
    QChar pendingOperator_;
    bool selectAllOnClick_ = false;
    bool tooltipReady_ = false;
};

// The edit the dialogs instantiate: coloured text, and the main window's keyboard accelerators
// suspended while it has the focus so that typed keys reach it.
class Na3DViewInputEdit : public NaInputEdit {
    Q_OBJECT
public:
    explicit Na3DViewInputEdit(QWidget* parent = nullptr);
    // An edit that goes while it has the focus gives the accelerators back.
    ~Na3DViewInputEdit() override;
    void setTextColor(const QColor& c);
    QColor textColor() const { return textColor_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A panel closed while its edit has the focus sends the edit no focus-out event.
    void hideEvent(QHideEvent* event) override;

private:
    void releaseAccelerators();

    QColor textColor_;
    bool holdsAccelerators_ = false;
};
