/*
 * Builds the frame of an add tool's dialog: a row that stays visible and a lower part that folds.
 * A subclass fills upper(), outer() and body() in its constructor and then calls
 * finishToolLayout(), which joins them, shows the values and places the window.
 */
#include "tools/add/ui/NaAddToolDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaDlgExpandButton.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

NaAddToolDialog::NaAddToolDialog(CTalvixDoc& document, Na3DViewManager* manager,
                                 const QString& title, ColourRow colourRow, bool collapsed)
    : NaFieldDialog(document, manager, title, colourRow, nullptr), m_collapsed(collapsed) {
    setModal(false);
    m_upper = new QHBoxLayout;
}

QPushButton* NaAddToolDialog::addButton(int id, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    // Otherwise Enter in a coordinate field could press one of these buttons.
    b->setAutoDefault(false);
    return b;
}

void NaAddToolDialog::finishToolLayout() {
    if (QBoxLayout* colourRow = makeColourRow()) outer()->addLayout(colourRow);
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    m_upper->addStretch(1);
    m_upper->addWidget(m_expand);
    outer()->addLayout(m_upper);
    m_lower = new QFrame(this);
    // Qt moves the widgets laid out in body() under this frame, so hiding the frame hides them
    // all.
    m_lower->setLayout(body());
    outer()->addWidget(m_lower);
    connect(m_expand, &NaDlgExpandButton::clicked, this, &NaAddToolDialog::toggleCollapsed);
    showFields();
    setCollapsed(m_collapsed);
    if (manager()) NaToolWindow::showAtCorner(this, manager());
}

void NaAddToolDialog::setCollapsed(bool collapsed) {
    // The state is kept even before finishToolLayout() has made the frame and the fold button,
    // hence the null checks below. adjustSize() then fits the window to what is still visible.
    m_collapsed = collapsed;
    if (m_lower) m_lower->setVisible(!collapsed);
    if (m_expand) m_expand->setExpanded(!collapsed);
    adjustSize();
}
