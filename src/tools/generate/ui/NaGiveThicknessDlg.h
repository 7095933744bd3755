#pragma once

#include <QString>
#include <functional>
#include <string>

#include "tools/generate/ui/NaGenerateToolDlg.h"

class Na3DViewInputEdit;
class QCheckBox;
class QLabel;
class QPushButton;

// The modeless dialog of the give thickness ("厚み付け") and push part ("部分押し出し") tools:
// the mode (along each vertex's normal, or one XYZ vector), the distance or vector, "適用" (step
// again by the same amount), "0", the divisions of the walls, OK and Cancel. Each tool remembers
// its own mode for the rest of the run.
class NaGiveThicknessDlg : public NaGenerateToolDlg {
    Q_OBJECT
public:
    NaGiveThicknessDlg(const QString& title, bool& rememberedAlongNormal);
    ~NaGiveThicknessDlg() override;

    // The edits (x, y, z; x is the distance along the normal) and the divisions; false with the
    // parse message when one is not a number.
    bool readFields(double xyz[3], int& divisions, std::wstring& message) const;
    void showValues(const double xyz[3]);
    // Whether edit i (0..2) holds something else than the program last showed there: a value the
    // user typed, however close to the one shown.
    bool typed(int i) const;
    bool alongNormal() const;
    void showMode();
    bool commits() const { return m_commit; }

    std::function<void()> ok;
    std::function<void()> apply;
    std::function<void()> zero;
    std::function<void()> modeChanged;

    QCheckBox* normalCheck;
    QLabel* distanceLabel;
    QLabel* axisLabels[3];
    Na3DViewInputEdit* edits[3];
    QPushButton* applyButton;
    QPushButton* zeroButton;
    Na3DViewInputEdit* divisionsEdit;

public slots:
    void accept() override;
    void reject() override;

private:
    bool& m_remembered;
    bool m_commit = true;
    QString m_shownText[3];
};
