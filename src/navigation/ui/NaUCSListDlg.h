#pragma once

#include "navigation/ui/NaPaneListDlg.h"

class QPushButton;

// The coordinate-system list of tool pane 8 ("ユーザー座標系一覧"): the document's user coordinate
// systems with "World" first; a double click or "座標系\n変更" makes one current (not an undo
// step), "追加" starts the tool that adds one, "削除" erases one as an undo step ("World" cannot
// go; deleting the current one makes "World" current first).
class NaUCSListDlg : public NaPaneListDlg {
    Q_OBJECT
public:
    explicit NaUCSListDlg(QWidget* parent = nullptr);

    void attach(Na3DViewManager* manager);
    // Rebuilds the list and selects the current system.
    void refresh();
    // Selects the document's current system (the document changed it).
    void selectCurrent();

    void makeCurrent();
    void addSystem();
    void eraseSelected();

    QPushButton* button(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void selectionChanged();

    QPushButton* m_change;
    QPushButton* m_add;
    QPushButton* m_delete;
};
