#pragma once

#include <QDialog>

class Na3DViewInputEdit;
class QLabel;
class QToolButton;

// "アニメーション曲線の追加": the shape of a new curve ("水平", "斜め", "滑らか") and its start and
// end values. The horizontal shape ties the end to the start; an end typed for another shape
// comes back after a detour through the horizontal one. The shape chosen at OK is the first
// shape of the next dialog while the program runs.
class NaFullAnimation_AddAnimationCurveDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaFullAnimation_AddAnimationCurveDlg(QWidget* parent = nullptr);

    int shape;
    float start = 0;
    float end = 0;

    static int& rememberedShape();
    // Fills the controls from the fields (after start and end are set).
    void begin();
    QToolButton* shapeButton(int shape) const { return m_shapes[shape]; }
    Na3DViewInputEdit* startEdit() const { return m_start; }
    Na3DViewInputEdit* endEdit() const { return m_end; }
    QString shapeName() const;

public slots:
    void accept() override;

private:
    bool readControls();
    void showControls();
    void updateShapeControls();
    void onShapeClicked(int clicked);

    float m_savedEnd = 0;
    QToolButton* m_shapes[3];
    QLabel* m_name;
    Na3DViewInputEdit* m_start;
    Na3DViewInputEdit* m_end;
};
