#pragma once

#include <QDialog>

class NaCameraView;
class QListWidget;
class QPushButton;

// The saved eye positions for a mini view ("視点位置の選択"), modal: OK (or a double click) gives
// the chosen position's camera and angles to the mini view; the coordinate system and the
// editing views stay as they are.
class NaMini3DEyePositionsDlg : public QDialog {
    Q_OBJECT
public:
    NaMini3DEyePositionsDlg(NaCameraView* view, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }
    void accept() override;

private:
    NaCameraView* m_view;
    QListWidget* m_list;
    QPushButton* m_ok;
};
