#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class Na3DViewInputEdit;

// Dialog 265 "丸み付け": the radius and the number of segments of each rounded corner, both
// above zero, the radius no smaller than a millionth of the polylines' size (`figureSize`, 0
// when none is known). Kept for the next opening while the program runs.
class NaRoundCornerOfPolyLineDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaRoundCornerOfPolyLineDlg(QWidget* parent = nullptr, double figureSize = 0);

    NaRoundCornerOptions options() const { return m_options; }
    static NaRoundCornerOptions& remembered();

    Na3DViewInputEdit* radiusEdit() const { return m_radius; }
    Na3DViewInputEdit* divisionsEdit() const { return m_divisions; }

public slots:
    void accept() override;

private:
    NaRoundCornerOptions m_options;
    Na3DViewInputEdit* m_radius;
    Na3DViewInputEdit* m_divisions;
};

// Dialog 269 "面取り": the length cut off on either side of each corner. Kept while the program
// runs.
class NaCutCornerOfPolyLineDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaCutCornerOfPolyLineDlg(QWidget* parent = nullptr);

    NaChamferOptions options() const { return m_options; }
    static NaChamferOptions& remembered();

    Na3DViewInputEdit* lengthEdit() const { return m_length; }

public slots:
    void accept() override;

private:
    NaChamferOptions m_options;
    Na3DViewInputEdit* m_length;
};
