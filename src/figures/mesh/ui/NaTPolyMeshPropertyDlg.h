#pragma once

#include <QDialog>

#include "figures/mesh/NaTPolyMeshPropertyEntry.h"

class CTalvixDoc;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class Na3DViewInputEdit;
class NaTPolyMeshColourSwatch;

// Dialog 175 "三角形メッシュの属性": the statistics of the selected meshes and their display
// properties (colour or material, smooth drawing and its angle, drawing method in the edit
// views). It fills the values it was given; OK checks the angle and closes. An item on which the
// meshes differ starts blank (the check box greyed, the swatch showing "?") and applies only
// once the user touches its control. Controls carry their resource ids as object names.
class NaTPolyMeshPropertyDlg : public QDialog {
    Q_OBJECT
public:
    NaTPolyMeshPropertyDlg(NaTPolyMeshPropertyValues& values, CTalvixDoc* doc,
                           QWidget* parent = nullptr);

    QPushButton* colourButton() const { return m_colourButton; }
    QPushButton* materialButton() const { return m_materialButton; }
    QCheckBox* smoothBox() const { return m_smooth; }
    Na3DViewInputEdit* angleEdit() const { return m_angle; }
    QComboBox* methodBox() const { return m_method; }
    QPlainTextEdit* statisticsEdit() const { return m_statistics; }

public slots:
    void accept() override;

private:
    void chooseColour();
    void chooseMaterial();
    void smoothClicked();
    void updateSmoothLook();

    NaTPolyMeshPropertyValues& m_values;
    CTalvixDoc* m_doc;
    NaTPolyMeshColourSwatch* m_swatch;
    QPushButton* m_colourButton;
    QPushButton* m_materialButton;
    QPlainTextEdit* m_statistics;
    QCheckBox* m_smooth;
    Na3DViewInputEdit* m_angle;
    QComboBox* m_method;
};
