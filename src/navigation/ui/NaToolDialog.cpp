/*
 * Common base of the tool dialogs: it routes their closing actions and keys, and builds their
 * shared controls. The buttons, Escape and the close box end up in accept() or reject(), which run
 * the `onOk` and `onCancel` callbacks set by the derived class and do not close the window. Those
 * callbacks normally finish with endTool(), which asks the manager to end the tool. Keys are first
 * offered to the main window's shortcuts. The static helpers give edits and labels their ids, axis
 * colours and number format.
 */
#include "navigation/ui/NaToolDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/CTalvixApp.h"
#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "foundation/NaReadableNumber.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// Red sits in the low byte, the reverse of the usual RGB notation: 0x00A000 gives (0, 160, 0) and
// 0xFF0000 gives pure blue.
QColor windowsColour(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

NaToolDialog::NaToolDialog(Na3DViewManager* manager, const QString& title) : m_manager(manager) {
    setWindowTitle(title);
    NaToolWindow::adopt(this, manager);
}

void NaToolDialog::placeAndShow() {
    // Desktop composition does not apply here: the corner itself.
    NaToolWindow::showAtCorner(this, m_manager);
}

// QDialog::accept() is deliberately not called, as it would hide the dialog while the tool is
// still running. Without a handler nothing happens.
void NaToolDialog::accept() {
    if (onOk) onOk();
}

void NaToolDialog::reject() {
    if (onCancel) onCancel();
}

void NaToolDialog::closeEvent(QCloseEvent* event) {
    // The close box acts as Cancel; the tool's end destroys the window.
    event->ignore();
    reject();
}

NaToolDialog::OkCancel NaToolDialog::makeOkCancel(bool ids) {
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    if (ids) {
        ok->setObjectName(QStringLiteral("1"));
        cancel->setObjectName(QStringLiteral("2"));
        // A focused auto-default button takes over Enter from the default one in a QDialog, so
        // this is switched off for Cancel.
        cancel->setAutoDefault(false);
    }
    connect(ok, &QPushButton::clicked, this, &NaToolDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &NaToolDialog::reject);
    return {ok, cancel};
}

NaDlgExpandButton* NaToolDialog::makeExpandButton() {
    auto* b = new NaDlgExpandButton(this);
    b->setObjectName(QStringLiteral("1061"));
    b->setText(QStringLiteral(">>"));
    return b;
}

QGridLayout* NaToolDialog::makeLowerPart(QWidget*& part) {
    part = new QWidget(this);
    part->setObjectName(QStringLiteral("1065"));
    auto* grid = new QGridLayout(part);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

void NaToolDialog::showLowerPart(QWidget* part, NaDlgExpandButton* expand, bool collapsed) {
    part->setVisible(!collapsed);
    expand->setExpanded(!collapsed);
}

// `collapsed` is the caller's own member, changed in place so that it can be remembered. The
// window is resized last, once the part's new visibility counts in the layout.
void NaToolDialog::flipLowerPart(bool& collapsed, QWidget* part, NaDlgExpandButton* expand) {
    collapsed = !collapsed;
    showLowerPart(part, expand, collapsed);
    adjustSize();
}

// The guarded pointer turns null if the manager is destroyed first, and the call then does
// nothing. After it returns the dialog may be gone, so callers make it their last step.
void NaToolDialog::endTool() {
    if (m_manager) m_manager->endTool();
}

// The handler keeps a reference to `answer`, which must therefore live as long as the dialog, as a
// member does. It is cleared before endTool() so that the tool finds the result when it ends.
void NaToolDialog::cancelClears(bool& answer) {
    onCancel = [this, &answer] {
        answer = false;
        endTool();
    };
}

void NaToolDialog::keyPressEvent(QKeyEvent* event) {
    const CTalvixApp* app = CTalvixApp::instance();
    QWidget* main = m_manager ? m_manager->window() : nullptr;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter and Escape are left to QDialog, which turns them into the default button and reject().
    // Shortcuts are skipped when there is no separate main window or when the application has
    // switched its accelerators off.
    if (main && main != this && !enter && event->key() != Qt::Key_Escape &&
        (!app || app->mainAcceleratorsEnabled())) {
        const QKeySequence typed(event->keyCombination());
        // The first enabled action whose shortcut matches completely is triggered. A multi-key
        // shortcut matches its first key only partially, so it is not started here.
        for (QAction* a : main->findChildren<QAction*>()) {
            if (a->isEnabled() && !a->shortcut().isEmpty() &&
                a->shortcut().matches(typed) == QKeySequence::ExactMatch) {
                a->trigger();
                event->accept();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

Na3DViewInputEdit* NaToolDialog::makeEdit(QWidget* parent, int id, int kind) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setObjectName(QString::number(id));
    e->setValueKind(kind);
    e->setMinimumWidth(70);
    return e;
}

QLabel* NaToolDialog::makeLabel(QWidget* parent, int id, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::number(id));
    return l;
}

void NaToolDialog::colourAxis(QLabel* label, Na3DViewInputEdit* edit, int axis) {
    const CTalvixApp* app = CTalvixApp::instance();
    // Fallback colours in blue-green-red order, used when there is no application object: red, a
    // darker green and blue for axes 0, 1 and 2.
    std::uint32_t c = axis == 0 ? 0x0000FF : axis == 1 ? 0x00A000 : 0xFF0000;
    if (app)
        c = axis == 0   ? app->GetAxisColorX()
            : axis == 1 ? app->GetAxisColorY()
                        : app->GetAxisColorZ();
    const QColor colour = windowsColour(c);
    if (label) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    if (edit) edit->setTextColor(colour);
}

QGroupBox* NaToolDialog::makeXyzBox(QWidget* parent, const QString& title, const int ids[3],
                                    Na3DViewInputEdit* edits[3], int kind) {
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                              QStringLiteral("Ｚ：")};
    for (int k = 0; k < 3; ++k) {
        auto* l = new QLabel(names[k], box);
        edits[k] = makeEdit(box, ids[k], kind);
        colourAxis(l, edits[k], k);
        grid->addWidget(l, k, 0);
        grid->addWidget(edits[k], k, 1);
    }
    return box;
}

double NaToolDialog::value(const Na3DViewInputEdit* edit) {
    return edit->exactReal();
}

// Narrowing to float first keeps the text to single precision, so digits beyond a float's accuracy
// are not shown. setPreciseValue() is the counterpart for fields held as doubles.
void NaToolDialog::setValue(Na3DViewInputEdit* edit, double v) {
    edit->setText(QString::fromStdString(naReadableFloat(static_cast<float>(v))));
}

void NaToolDialog::setPreciseValue(Na3DViewInputEdit* edit, double v) {
    edit->showReal(v);
}
