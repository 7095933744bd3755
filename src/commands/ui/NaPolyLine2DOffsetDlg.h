#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class Na3DViewInputEdit;

// The offset distance of the 2D offsets of polylines, curves and surfaces, under the title the
// command gives ("ポリラインの二次元オフセット" and the others). One distance is kept for all of
// them while the program runs; a negative distance offsets to the other side.
class NaPolyLine2DOffsetDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaPolyLine2DOffsetDlg(const QString& title, QWidget* parent = nullptr);

    NaOffsetOptions options() const { return m_options; }
    static NaOffsetOptions& remembered();

    Na3DViewInputEdit* distanceEdit() const { return m_distance; }

public slots:
    void accept() override;

private:
    NaOffsetOptions m_options;
    Na3DViewInputEdit* m_distance;
};
