#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/add/NaMeshToolRails.h"
#include "tools/add/ui/NaAddToolDialog.h"

class Na3DView;

// "三角形メッシュの追加", the dialog of the triangle-mesh tool: the points clicked or typed so
// far (world coordinates), the rails that join them, the orientation ("右回転", "左回転", "交互")
// and the material (the current material at every start). Each point from the third on shows
// its triangle as a marker in every view. The orientation and the folded state are remembered.
class NaAddTPolyMeshDlg : public NaAddToolDialog {
    Q_OBJECT

public:
    struct Remembered {
        int orientation = 2;
        bool collapsed = true;
    };
    static Remembered& remembered();

    NaAddTPolyMeshDlg(CTalvixDoc& document, Na3DViewManager* manager);

    void addMeshPoint(const Na3DPoint& p);
    void removeLastMeshPoint();
    std::vector<std::array<int, 3>> buildTriangles() const { return rails.triangles(); }
    void storeRemembered();

    std::vector<Na3DPoint> points;
    NaMeshToolRails rails;
    double x = 0, y = 0, z = 0;
    int orientation = 2;
    // The view of the last click or mouse move (the handler keeps it up to date).
    Na3DView* lastMouseView = nullptr;

public slots:
    void add();
    void accept() override;
    void reject() override;
};
