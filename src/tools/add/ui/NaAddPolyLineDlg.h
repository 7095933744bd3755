#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/add/ui/NaAddToolDialog.h"

// "ポリラインの追加", the dialog of the add-polyline tool: the points clicked or typed so far
// (world coordinates, in order), the coordinate fields (the current user coordinate system),
// "前へ" / "次へ" to take back or type a point, the render radius, "閉じたポリライン", the
// colour and material (the document's first material at every start). The render radius, the
// closed flag and the folded state are remembered across uses of the tool.
class NaAddPolyLineDlg : public NaAddToolDialog {
    Q_OBJECT

public:
    struct Remembered {
        float renderRadius = 0;
        int closed = 0;
        bool collapsed = true;
    };
    static Remembered& remembered();

    NaAddPolyLineDlg(CTalvixDoc& document, Na3DViewManager* manager);

    // A picked or typed world point: shown in the fields and appended.
    void addPoint(const Na3DPoint& p);
    // Drops the last point and its marker.
    void removeLastPoint();
    // The material's diffuse colour, the colour of the markers.
    uint32_t markerColour() const;
    // Stores the remembered settings (the tool ends).
    void storeRemembered();

    std::vector<Na3DPoint> points;
    double x = 0, y = 0, z = 0;
    float renderRadius = 0;
    int closed = 0;
    bool accepted = true;
    bool fieldsShowAddedPoint = false;

public slots:
    void next();
    void previous();
    void accept() override;
    void reject() override;

private:
    void showPoint(const Na3DPoint& world);
    QPushButton* m_previous;
};
