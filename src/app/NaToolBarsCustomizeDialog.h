#pragma once

#include <QDialog>

class CMainFrame;
class QListWidget;
class QTabWidget;

// The customisation dialog of the main frame's bars (command 135 "カスタマイズ"): a toolbar page
// that shows and hides the bars, a keyboard page that lists the commands with their current
// shortcut keys, and a menu page naming the menus the frame shows. It is modeless and deletes
// itself when closed.
class NaToolBarsCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit NaToolBarsCustomizeDialog(CMainFrame* frame);

    QTabWidget* tabs() const { return tabs_; }
    QListWidget* toolBarList() const { return bars_; }
    QListWidget* commandList() const { return commands_; }
    // The current shortcut keys of the command selected on the keyboard page.
    QString currentKeys() const;

private:
    CMainFrame* frame_;
    QTabWidget* tabs_;
    QListWidget* bars_;
    QListWidget* commands_;
    QListWidget* keys_;
};
