#pragma once

#include <QDialog>

class QCheckBox;

// The small modeless option dialog of the part selection tool ("図形の部分選択"). Its two check
// boxes take effect at once (the tool reads them at its next release) and are remembered for
// the next use of the tool for the rest of the run; they are not saved.
class NaPartSelDlg : public QDialog {
    Q_OBJECT

public:
    explicit NaPartSelDlg(QWidget* parent = nullptr);
    ~NaPartSelDlg() override;

    bool onlySelectedFigures() const { return m_onlySelected; }
    bool frontSideOnly() const { return m_frontOnly; }

    // The values the next dialog starts with; both false when the program starts.
    static bool& storedOnlySelectedFigures();
    static bool& storedFrontSideOnly();

    QCheckBox* onlySelectedCheck;  // 1667
    QCheckBox* frontOnlyCheck;     // 1708

private:
    void exchange();

    bool m_onlySelected;
    bool m_frontOnly;
};
