/*
 * Lists texture names and turns a change of row into a call that shows that texture. The row
 * number is passed on as the texture's index, so names must keep the order the console uses.
 * Hiding goes through the console too, from both Escape and the close box.
 */
#include "materials/ui/Na3DPaintTextureTableDlg.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "materials/paint/Na3DPaintConsoleDlg.h"
#include "viewmanager/NaToolWindow.h"

Na3DPaintTextureTableDlg::Na3DPaintTextureTableDlg(Na3DPaintConsoleDlg* console)
    : m_console(console) {
    setObjectName(QStringLiteral("Na3DPaintTextureTableDlg"));
    setWindowTitle(QStringLiteral("テクスチャ一覧"));
    NaToolWindow::adopt(this, console ? console->manager() : nullptr,
                        NaToolWindow::Focus::MovesToWindow);
    auto* column = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(m_list);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_console) m_console->showTextureInFrame(row);
    });
}

void Na3DPaintTextureTableDlg::setNames(const std::vector<std::wstring>& names) {
    // Clearing, filling and selecting row 0 would each fire currentRowChanged; blocked, they leave
    // the paint window's texture alone.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const std::wstring& n : names) m_list->addItem(QString::fromStdWString(n));
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void Na3DPaintTextureTableDlg::reject() {
    // Escape hides the table as its close box does.
    if (m_console) m_console->setTextureTableShown(false);
}

void Na3DPaintTextureTableDlg::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the dialog itself; without a console it stays open.
    event->ignore();
    if (m_console) m_console->setTextureTableShown(false);
}

bool Na3DPaintTextureTableDlg::event(QEvent* event) {
    if (naRelayToMainShortcuts(event)) return true;
    return QDialog::event(event);
}
