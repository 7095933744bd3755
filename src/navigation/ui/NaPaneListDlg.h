#pragma once

#include <QDialog>
#include <QPointer>

class Na3DViewManager;
class QListWidget;

// What the list panes of the tool window share (the eye positions, the user coordinate systems):
// a list of the document's items, the view manager it follows once attached, and a pane that
// stays open on Enter and Escape.
class NaPaneListDlg : public QDialog {
    Q_OBJECT
public:
    QListWidget* list() const { return m_list; }

    void accept() override {}
    void reject() override {}

protected:
    explicit NaPaneListDlg(QWidget* parent) : QDialog(parent) {}

    QPointer<Na3DViewManager> m_manager;
    QListWidget* m_list = nullptr;
};
