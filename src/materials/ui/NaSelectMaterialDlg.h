#pragma once

#include <QDialog>

class CTalvixDoc;
class QListWidget;
class QPushButton;

// The material list in its modal selection form ("材質の選択"): one row per material of the
// document, marked "u " when a figure uses it, with the preselected row selected. OK takes the
// selected row into `selectedIndex` (-1 when none); Cancel leaves it as it was.
class NaSelectMaterialDlg : public QDialog {
    Q_OBJECT

public:
    NaSelectMaterialDlg(CTalvixDoc* document, QWidget* parent = nullptr);

    // The caller's preselection before exec(), the chosen row after OK.
    int selectedIndex = -1;

    int exec() override;
    QListWidget* list() const { return m_list; }

public slots:
    void accept() override;

private:
    void refill();

    CTalvixDoc* m_document;
    QListWidget* m_list;
    QPushButton* m_ok;
};

// Runs the modal form on the document with `index` preselected; true with the chosen row in
// `index` when the user confirms a row.
bool naSelectMaterial(CTalvixDoc* document, int& index, QWidget* parent = nullptr);
