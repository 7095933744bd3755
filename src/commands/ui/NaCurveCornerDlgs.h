#pragma once

#include <QDialog>

#include "commands/NaCurveCommands.h"

class Na3DViewInputEdit;

// Dialog 400 "曲線/曲面の丸み付け": the radius ("距離："), above zero. OK keeps it for the next
// opening while the program runs; Cancel keeps the earlier value.
class NaRoundCurveAndSurfaceDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaRoundCurveAndSurfaceDlg(QWidget* parent = nullptr);

    NaCurveCommands::NaCornerOptions options() const { return m_options; }
    static NaCurveCommands::NaCornerOptions& remembered();

    Na3DViewInputEdit* distanceEdit() const { return m_distance; }

public slots:
    void accept() override;

private:
    NaCurveCommands::NaCornerOptions m_options;
    Na3DViewInputEdit* m_distance;
};

// Dialog 401 "曲線/曲面の面取り": the distance cut off along each leg ("距離："), above zero for OK.
// Whatever the field holds when the dialog closes, by OK or by Cancel, is the value of the next
// opening (a text that does not parse then keeps the earlier value, with the usual message).
class NaCutCornerOfCurveAndSurfaceDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaCutCornerOfCurveAndSurfaceDlg(QWidget* parent = nullptr);

    NaCurveCommands::NaCornerOptions options() const { return m_options; }
    static NaCurveCommands::NaCornerOptions& remembered();

    Na3DViewInputEdit* distanceEdit() const { return m_distance; }

public slots:
    void accept() override;
    void done(int result) override;

private:
    NaCurveCommands::NaCornerOptions m_options;
    Na3DViewInputEdit* m_distance;
};
