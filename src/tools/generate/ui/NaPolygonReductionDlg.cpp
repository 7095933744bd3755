/*
 * Lets the user lower or raise a triangle count by typing, by spin arrows or by scroll bar, with
 * one counter as the single source of truth. Each input passes its request to the counter,
 * showCounter writes the outcome back to the widgets, and stepChanged then hands the new step to
 * the owner.
 */
#include "tools/generate/ui/NaPolygonReductionDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "app/NaInputEdit.h"

NaPolygonReductionDlg::NaPolygonReductionDlg(int triangles, int collapses)
    : NaGenerateToolDlg(QStringLiteral("三角形数の削減")), m_counter(triangles, collapses) {
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(new QLabel(QStringLiteral("三角形数："), this), 0, 0);
    countEdit = new Na3DViewInputEdit(this);
    countEdit->setValueKind(NaInputEditLogic::UnsignedInt);
    countEdit->setFixedWidth(80);
    grid->addWidget(countEdit, 0, 1);
    // The spin arrows only: each arrow is one collapse (two triangles) up or down.
    spin = new QSpinBox(this);
    // The spin value is never shown as a count; only its changes matter, so it may run freely to
    // either side of 0.
    spin->setRange(-1000000000, 1000000000);
    spin->setFixedWidth(18);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    grid->addWidget(spin, 0, 2);
    applyButton = new QPushButton(QStringLiteral("適用"), this);
    grid->addWidget(applyButton, 0, 3);
    scrollBar = new QScrollBar(Qt::Horizontal, this);
    scrollBar->setRange(0, 100);
    scrollBar->setSingleStep(1);
    scrollBar->setPageStep(10);
    scrollBar->setMinimumWidth(160);
    grid->addWidget(scrollBar, 1, 0, 1, 3);
    percentEdit = new QLineEdit(this);
    percentEdit->setReadOnly(true);
    percentEdit->setFixedWidth(64);
    grid->addWidget(percentEdit, 1, 3);
    makeOkCancel();
    grid->addWidget(okButton, 2, 2);
    grid->addWidget(cancelButton, 2, 3);

    // toInt gives 0 for text that is not a whole number, so an empty field requests 0.
    connect(applyButton, &QPushButton::clicked, this,
            [this] { setCount(countEdit->text().toInt()); });
    connect(spin, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_updating) return;
        // Going from 4 to 5 gives a delta of 1, so 1000 in the field becomes a request for 998.
        // The base is the field's text, so a typed count not yet applied is included.
        const int delta = value - m_spinValue;
        m_spinValue = value;
        setCount(countEdit->text().toInt() - 2 * delta);
    });
    connect(scrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        if (m_updating) return;
        const int step = m_counter.scrollTo(position);
        showCounter();
        if (stepChanged) stepChanged(step);
    });
    showCounter();
}

void NaPolygonReductionDlg::showCounter() {
    // setValue emits valueChanged at once; without the flag the scroll handler would take this
    // write-back as a drag and send the position to the counter again.
    m_updating = true;
    countEdit->setText(QString::number(m_counter.count()));
    scrollBar->setValue(m_counter.position());
    percentEdit->setText(QString::fromStdWString(m_counter.percent()));
    m_updating = false;
}

void NaPolygonReductionDlg::setCount(int count) {
    const int step = m_counter.setCount(count);
    showCounter();
    if (stepChanged) stepChanged(step);
}

// m_commit is set before the callback runs, so commits() already gives the right answer inside it.
void NaPolygonReductionDlg::accept() {
    m_commit = true;
    if (close) close();
}

void NaPolygonReductionDlg::reject() {
    m_commit = false;
    if (close) close();
}

// Ignoring the event stops Qt from hiding the window itself; closing is left to the callback that
// accept runs.
void NaPolygonReductionDlg::closeEvent(QCloseEvent* event) {
    // The close box keeps the result, as OK does.
    event->ignore();
    accept();
}
