#pragma once

#include <QDialog>
#include <vector>

class CTalvixDoc;
class QPushButton;
class QTreeWidget;

// "グループ/関節に図形を追加": the tree of every group and joint under the root item
// "グループ/関節" (siblings by name, a key on locked groups, the pane's expanded groups expanded),
// in which the user picks the group the selected figures join. OK is enabled once an item is
// chosen; the result is a position in the document's group list, or -1 for the root (no group).
class NaAddToGroupDlg : public QDialog {
    Q_OBJECT
public:
    NaAddToGroupDlg(CTalvixDoc* document, const std::vector<int>& expanded,
                    QWidget* parent = nullptr);

    int chosenIndex() const { return m_chosen; }
    QTreeWidget* tree() const { return m_tree; }

private:
    CTalvixDoc* m_document;
    QTreeWidget* m_tree;
    QPushButton* m_ok;
    int m_chosen = -1;
};
