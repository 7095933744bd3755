#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class QRadioButton;
class Na3DViewInputEdit;

// Dialog 178 "選択された線分の分割": the number of pieces of each segment, span and arc (at
// least 2, starting at 2 each time; the arrow keys step it, never below 2).
class NaDivideSegmentsDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaDivideSegmentsDlg(QWidget* parent = nullptr);

    NaDivideLinesOptions options() const { return m_options; }
    Na3DViewInputEdit* countEdit() const { return m_count; }

public slots:
    void accept() override;

private:
    NaDivideLinesOptions m_options;
    Na3DViewInputEdit* m_count;
};

// Dialog 686 "文字列の分解": texts become outline curves ("曲線に分解") or outline polylines
// ("ポリラインに分解"). The choice is kept for the next opening while the program runs.
class NaDecomposeTextFigureDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaDecomposeTextFigureDlg(QWidget* parent = nullptr);

    NaDecomposeTextOptions options() const { return m_options; }
    static NaDecomposeTextOptions& remembered();

    QRadioButton* kindButton(int kind) const { return m_kinds[kind]; }

public slots:
    void accept() override;

private:
    NaDecomposeTextOptions m_options;
    QRadioButton* m_kinds[2];
};
