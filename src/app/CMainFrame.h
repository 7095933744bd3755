#pragma once

#include <QMainWindow>

// The application's main window. It holds the menu bar, toolbars, docking panes, status bar and
// the view manager's four 3D views.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;
};
