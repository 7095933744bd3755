#pragma once

#include <functional>
#include <string>

#include "navigation/ui/NaPaneListDlg.h"

class QPushButton;

// The eye-position list of tool pane 2 ("視点一覧"): the document's saved viewpoints by name, with
// buttons to register the current viewpoint, show one in the main view, rename or flag one and
// delete some. Renaming and deleting are undo steps.
class NaEyePositionsDlg : public NaPaneListDlg {
    Q_OBJECT
public:
    explicit NaEyePositionsDlg(QWidget* parent = nullptr);

    // The view manager attaches itself once its views exist; the list follows the document
    // from then on.
    void attach(Na3DViewManager* manager);
    // Refills the list, selecting again the rows that were selected and still exist.
    void refreshList();
    // Selects only `row`.
    void selectOnly(int row);

    void showSelected();
    void editProperties();
    void eraseSelected();

    // The modal property dialog: fills name and flag and answers OK (tests replace it).
    std::function<bool(std::wstring& name, bool& applyOnOpen)> propertyHook;

    QPushButton* button(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();
    int firstSelectedRow() const;

    QPushButton* m_register;
    QPushButton* m_show;
    QPushButton* m_property;
    QPushButton* m_delete;
};
