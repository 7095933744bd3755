/*
 * Turns key, wheel, mouse and focus events into edits of a numeric line edit, leaving the number
 * rules to logic_. Typed characters are filtered one by one, while pasted text goes in whole and
 * is settled by normalizeText, which also runs on focus loss. Kind, range and the shared range
 * texts must be set before the first paint, which builds the tooltip once. The derived edit adds a
 * text colour and switches the main window's accelerators off while it has the focus, with a flag
 * recording that it owes them back.
 */
#include "app/NaInputEdit.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QWheelEvent>

#include "app/CTalvixApp.h"
#include "viewmanager/NaFloatField.h"

namespace {
QString g_labels[3];
QString g_patterns[3];

// Both modifiers are tested first, since either single test would also match the pair.
NaInputEditLogic::Step stepOf(Qt::KeyboardModifiers m) {
    const bool ctrl = m & Qt::ControlModifier;
    const bool shift = m & Qt::ShiftModifier;
    if (shift && ctrl) return NaInputEditLogic::ShiftCtrl;
    if (shift) return NaInputEditLogic::Shift;
    if (ctrl) return NaInputEditLogic::Ctrl;
    return NaInputEditLogic::Plain;
}
}  // namespace

void NaInputEdit::setRangeTexts(const QString& textLabel, const QString& intLabel,
                                const QString& realLabel, const QString& minOnly,
                                const QString& maxOnly, const QString& both) {
    g_labels[0] = textLabel;
    g_labels[1] = intLabel;
    g_labels[2] = realLabel;
    g_patterns[0] = minOnly;
    g_patterns[1] = maxOnly;
    g_patterns[2] = both;
}

NaInputEdit::NaInputEdit(QWidget* parent) : QLineEdit(parent) {}

// Works on a copy of the rules, so an edit of another kind can show a real without changing its
// own kind. The 17 digits passed on are enough to carry a double without loss.
void NaInputEdit::showReal(double v) {
    NaInputEditLogic settle = logic_;
    if (settle.valueKind != NaInputEditLogic::SignedReal &&
        settle.valueKind != NaInputEditLogic::UnsignedReal)
        settle.valueKind = NaInputEditLogic::SignedReal;
    shownText_ = settle.normalized(QString::asprintf("%.17g", v));
    // A value the edit had to clamp is kept as shown.
    const double back = NaInputEditLogic::parseReal(shownText_);
    // Rounding to eight digits stays within the tolerance and clamping normally does not:
    // 1.23456789 shows as 1.2345679 and is kept whole, but with a maximum of 1 it shows as 1 and 1
    // is kept.
    shownValue_ = std::fabs(back - v) <= 1e-7 * std::max(1.0, std::fabs(v)) ? v : back;
    setText(shownText_);
}

double NaInputEdit::exactReal() const {
    if (!shownText_.isEmpty() && text() == shownText_) return shownValue_;
    return NaInputEditLogic::parseReal(text());
}

void NaInputEdit::normalizeText() {
    if (logic_.valueKind == NaInputEditLogic::Text) return;
    // A value held in single precision stays as it was shown until the user edits it.
    float kept = 0;
    if (NaFloatField::unchanged(this, kept)) return;
    const QString n = logic_.normalized(text());
    // Setting the text moves the cursor and clears the undo history, so settled text is left
    // alone.
    if (n != text()) setText(n);
}

void NaInputEdit::showStepped(double notches, Qt::KeyboardModifiers mods, bool fromWheel) {
    setText(logic_.stepped(text(), notches, stepOf(mods), fromWheel));
    // With everything selected, the next typed digit replaces the stepped value.
    selectAll();
}

void NaInputEdit::keyPressEvent(QKeyEvent* event) {
    const int kind = logic_.valueKind;
    if (kind == NaInputEditLogic::Text) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        showStepped(event->key() == Qt::Key_Up ? 1 : -1, event->modifiers(), false);
        event->accept();
        return;
    }
    // Pasted text does not pass acceptsChar, so it is settled at once.
    if (event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        normalizeText();
        return;
    }
    // Cut, undo and redo would bypass the filter: they are dropped like any unfit character.
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo))
        return;
    const QString t = event->text();
    // Editing and navigation keys keep their default handling; only printable characters are
    // filtered.
    if (t.size() != 1 || !t[0].isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        if (event->matches(QKeySequence::Copy) || event->key() == Qt::Key_Backspace ||
            t.isEmpty() || !t[0].isPrint())
            QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar ch = t[0];
    // The operator is held, not inserted, and the next printable key uses it up: a digit computes,
    // anything else is swallowed. In a signed integer edit holding 7, '/' then 2 gives 3.5,
    // rounded up to 4.
    if (ch == QLatin1Char('*') || ch == QLatin1Char('/')) {
        pendingOperator_ = ch;
        return;
    }
    if (!pendingOperator_.isNull()) {
        const QChar op = pendingOperator_;
        pendingOperator_ = QChar();
        if (ch.isDigit()) {
            QString result;
            if (logic_.arithmetic(text(), op, ch.digitValue(), result)) {
                setText(result);
                selectAll();
            }
        }
        return;
    }
    // The character will replace the selection, so the filter needs both ends; without a selection
    // they meet at the cursor.
    const int s = hasSelectedText() ? selectionStart() : cursorPosition();
    const int e = hasSelectedText() ? selectionEnd() : cursorPosition();
    if (logic_.acceptsChar(text(), s, e, ch)) QLineEdit::keyPressEvent(event);
}

void NaInputEdit::wheelEvent(QWheelEvent* event) {
    if (logic_.valueKind == NaInputEditLogic::Text) {
        QLineEdit::wheelEvent(event);
        return;
    }
    // A wheel notch is 120 units and the division drops the remainder: -240 gives -2 and 60 gives
    // 0. The event is accepted even then, so a surrounding scroll area does not move.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) showStepped(notches, event->modifiers(), true);
    event->accept();
}

void NaInputEdit::focusInEvent(QFocusEvent* event) {
    pendingOperator_ = QChar();
    selectAllOnClick_ = true;
    QLineEdit::focusInEvent(event);
}

void NaInputEdit::focusOutEvent(QFocusEvent* event) {
    // Settled before the base class handles the event, because that emits editingFinished and its
    // listeners should read the final text.
    normalizeText();
    QLineEdit::focusOutEvent(event);
    selectAllOnClick_ = false;
    pendingOperator_ = QChar();
}

void NaInputEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // The base class has just put the cursor at the click, which drops the selection, so it is
    // made again here and on release. Only the first click after gaining the focus does this.
    if (selectAllOnClick_) selectAll();
}

void NaInputEdit::mouseReleaseEvent(QMouseEvent* event) {
    const bool selectAllNow = selectAllOnClick_;
    selectAllOnClick_ = false;
    QLineEdit::mouseReleaseEvent(event);
    if (selectAllNow) selectAll();
}

void NaInputEdit::paintEvent(QPaintEvent* event) {
    if (!tooltipReady_) {
        // Set before the work below, because normalizeText may change the text and so cause
        // another paint.
        tooltipReady_ = true;
        const QString tip = logic_.tooltipText(g_labels, g_patterns);
        if (!tip.isEmpty()) setToolTip(tip);
        if ((logic_.valueKind == NaInputEditLogic::SignedReal ||
             logic_.valueKind == NaInputEditLogic::UnsignedReal) &&
            !text().isEmpty())
            normalizeText();
    }
    QLineEdit::paintEvent(event);
}

Na3DViewInputEdit::Na3DViewInputEdit(QWidget* parent) : NaInputEdit(parent) {
    textColor_ = palette().color(QPalette::Text);
}

void Na3DViewInputEdit::setTextColor(const QColor& c) {
    textColor_ = c;
    QPalette p = palette();
    // The disabled colour group is left out, so a disabled edit keeps its usual look.
    p.setColor(QPalette::Active, QPalette::Text, c);
    p.setColor(QPalette::Inactive, QPalette::Text, c);
    setPalette(p);
}

Na3DViewInputEdit::~Na3DViewInputEdit() {
    releaseAccelerators();
}

void Na3DViewInputEdit::focusInEvent(QFocusEvent* event) {
    NaInputEdit::focusInEvent(event);
    if (CTalvixApp* app = CTalvixApp::instance()) {
        app->setMainAcceleratorsEnabled(false);
        holdsAccelerators_ = true;
    }
}

void Na3DViewInputEdit::focusOutEvent(QFocusEvent* event) {
    NaInputEdit::focusOutEvent(event);
    if (CTalvixApp* app = CTalvixApp::instance()) app->setMainAcceleratorsEnabled(true);
    // Cleared so that hiding or destroying this edit later does not switch the accelerators back
    // on while another edit has the focus.
    holdsAccelerators_ = false;
}

void Na3DViewInputEdit::hideEvent(QHideEvent* event) {
    NaInputEdit::hideEvent(event);
    releaseAccelerators();
}

void Na3DViewInputEdit::releaseAccelerators() {
    // Hiding and destruction both come here; the flag lets only the first of them give the
    // accelerators back.
    if (!holdsAccelerators_) return;
    holdsAccelerators_ = false;
    if (CTalvixApp* app = CTalvixApp::instance()) app->setMainAcceleratorsEnabled(true);
}
