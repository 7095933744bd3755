/*
 * Builds all three pages in the constructor from the live frame and the static menu table, then
 * works through two list signals. Ticking a bar changes the frame at once, so there is nothing to
 * accept or cancel. Selecting a command looks up its action in the frame and refills the key list,
 * which currentKeys() reads back. The frame is also the Qt parent, so the dialog does not outlive
 * it.
 */
#include "app/NaToolBarsCustomizeDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/CMainFrame.h"
#include "resources/NaMenuTable.h"
#include "resources/NaStrings.h"

NaToolBarsCustomizeDialog::NaToolBarsCustomizeDialog(CMainFrame* frame)
    : QDialog(frame), frame_(frame) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(NaStrings::text(NaStrings::CustomizeText)));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    // Toolbars: a check per bar shows or hides it.
    auto* barPage = new QWidget;
    auto* barLayout = new QVBoxLayout(barPage);
    auto* barLabel = new QLabel(QStringLiteral("ツールバー(&A):"), barPage);
    barLayout->addWidget(barLabel);
    bars_ = new QListWidget(barPage);
    // A label with a buddy shows its mnemonic as an underline (and Alt+key focuses the list)
    // instead of a literal "&".
    barLabel->setBuddy(bars_);
    // Rows are added in the order of toolBars(), and the handler below uses the row as an index
    // into it: row 2 stands for toolBars()[2]. Sorting or filtering this list would switch the
    // wrong bar.
    for (QToolBar* bar : frame_->toolBars()) {
        auto* item = new QListWidgetItem(bar->windowTitle(), bars_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(bar->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    // Connected after the list is filled, because setCheckState() also emits itemChanged and would
    // otherwise act on the bars during set-up.
    connect(bars_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = bars_->row(item);
        frame_->toolBars()[static_cast<std::size_t>(row)]->setVisible(item->checkState() ==
                                                                      Qt::Checked);
    });
    barLayout->addWidget(bars_);
    tabs_->addTab(barPage, QStringLiteral("ツールバー"));

    // Keyboard: every command of the menus with its current keys.
    auto* keyPage = new QWidget;
    auto* keyLayout = new QGridLayout(keyPage);
    commands_ = new QListWidget(keyPage);
    keys_ = new QListWidget(keyPage);
    for (const NaMenuItem& m : NaMenuTable::mainMenu()) {
        // The id is what the selection handler passes to commandAction(), so an entry with id 0
        // gets no row.
        if (m.id == 0) continue;
        const char* text = m.text;
        // The length is in UTF-8 bytes, not characters, as fromUtf8() expects; only that leading
        // part of the menu text is shown.
        auto* item = new QListWidgetItem(
            QString::fromUtf8(text, static_cast<qsizetype>(NaMenuTable::shortTitleLength(text))),
            commands_);
        item->setData(Qt::UserRole, m.id);
    }
    // The shortcut is read from the action at each selection, not stored in the row. The item is
    // null when no row is current, which leaves the key list empty.
    connect(commands_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        keys_->clear();
        if (!item) return;
        // shortcut() returns just the action's primary key sequence, so the key list holds one row
        // at most.
        const QKeySequence keys =
            frame_->commandAction(item->data(Qt::UserRole).toUInt())->shortcut();
        if (!keys.isEmpty()) keys_->addItem(keys.toString(QKeySequence::NativeText));
    });
    auto* commandLabel = new QLabel(QStringLiteral("コマンド(&D):"), keyPage);
    commandLabel->setBuddy(commands_);
    keyLayout->addWidget(commandLabel, 0, 0);
    keyLayout->addWidget(commands_, 1, 0);
    auto* keysLabel = new QLabel(QStringLiteral("現在のショートカット キー(&U):"), keyPage);
    keysLabel->setBuddy(keys_);
    keyLayout->addWidget(keysLabel, 0, 1);
    keyLayout->addWidget(keys_, 1, 1);
    tabs_->addTab(keyPage, QStringLiteral("キーボード"));

    // Menus: the frame's menu bar and the view's context menu.
    auto* menuPage = new QWidget;
    auto* menuLayout = new QGridLayout(menuPage);
    menuLayout->addWidget(new QLabel(QStringLiteral("メニューの表示"), menuPage), 0, 0);
    auto* frameMenus = new QComboBox(menuPage);
    frameMenus->addItem(QStringLiteral("既定のメニュー"));
    menuLayout->addWidget(frameMenus, 0, 1);
    menuLayout->addWidget(new QLabel(QStringLiteral("その他メニュー"), menuPage), 1, 0);
    auto* contextMenus = new QComboBox(menuPage);
    contextMenus->addItem(QString::fromUtf8(NaStrings::text(NaStrings::ContextMenuName)));
    menuLayout->addWidget(contextMenus, 1, 1);
    // The empty third row takes the spare height and keeps the two menu rows at the top.
    menuLayout->setRowStretch(2, 1);
    tabs_->addTab(menuPage, QStringLiteral("メニュー"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    // A Close button has the reject role, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(480, 360);
}

// Reads the displayed row, so the text is in the platform's native form; it is empty with no
// command selected or no shortcut assigned.
QString NaToolBarsCustomizeDialog::currentKeys() const {
    return keys_->count() ? keys_->item(0)->text() : QString();
}
