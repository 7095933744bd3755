#pragma once

#include <QObject>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "tools/add/ui/NaAddStepToolDialog.h"

class QLineEdit;

// The dialogs of the point, segment and triangle tools. Their coordinate fields are in the
// current user coordinate system; the getters and setters convert to and from the world. The
// material starts as the document's current material at every start.

// What the point and segment tools keep between uses: the render radius and the compact layout.
struct NaAddRadiusMemory {
    float renderRadius = 0;
    bool collapsed = true;
};

// "点の追加": a click or "追加" adds a point figure of the render size in the radius field.
class NaAddPointDlg : public NaAddStepToolDialog {
    Q_OBJECT
public:
    using Remembered = NaAddRadiusMemory;
    static Remembered& remembered();

    NaAddPointDlg(CTalvixDoc& document, Na3DViewManager* manager);
    void addPointFigure(const Na3DPoint& world);
    void storeRemembered();

    double x = 0, y = 0, z = 0;
    float renderRadius = 0;

public slots:
    void add() override;
};

// "線分の追加": the first pick gives the start, the second the end and adds the segment. Typing
// into a start field makes the next click give the start, into an end field the end.
class NaAddSegmentDlg : public NaAddStepToolDialog {
    Q_OBJECT
public:
    using Remembered = NaAddRadiusMemory;
    static Remembered& remembered();

    NaAddSegmentDlg(CTalvixDoc& document, Na3DViewManager* manager);
    void pickPoint(const Na3DPoint& world);
    // Forgets the start: the next pick gives the start again.
    void releaseStart();
    void addSegmentFigure(const Na3DSegment& segment, float radius);
    Na3DPoint startWorld() const;
    Na3DPoint endWorld() const;
    void storeRemembered();

    double start[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};
    float renderRadius = 0;
    int nextIsEnd = 0;

public slots:
    void add() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "三角形の追加": three picks give the corners P1, P2, P3, the third adds the triangle. Typing
// into a corner's field makes the next click give that corner.
class NaAddTriangleDlg : public NaAddStepToolDialog {
    Q_OBJECT
public:
    struct Remembered {
        bool collapsed = true;
    };
    static Remembered& remembered();

    NaAddTriangleDlg(CTalvixDoc& document, Na3DViewManager* manager);
    void pickPoint(const Na3DPoint& world);
    // Back to the previous corner (the fields keep their values).
    void stepBack();
    void addTriangleFigure(const Na3DTriangle& triangle);
    Na3DPoint cornerWorld(int i) const;
    void storeRemembered();

    double corners[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int nextPoint = 0;

public slots:
    void add() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
