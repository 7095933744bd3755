#pragma once

#include <QDialog>
#include <vector>

class Na3DViewFigureBase;
class QListWidget;
class QPushButton;

// "カメラ経路の選択": picks one camera path by name. OK stays disabled until an entry is selected;
// a double click on an entry chooses it. After OK `selectedIndex` is the chosen entry's index in
// the list the dialog was given (-1 before).
class NaSelectCameraPathDlg : public QDialog {
    Q_OBJECT
public:
    NaSelectCameraPathDlg(const std::vector<Na3DViewFigureBase*>& paths, QWidget* parent = nullptr);

    int selectedIndex = -1;

    QListWidget* list() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    std::vector<Na3DViewFigureBase*> m_paths;
    QListWidget* m_list;
    QPushButton* m_ok;
};
