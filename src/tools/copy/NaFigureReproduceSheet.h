#pragma once

#include <QTabWidget>
#include <QWidget>
#include <functional>

#include "foundation/Na3DPoint.h"

class NaFigureReproduceDlg;
class NaFigureReproduceSheet;
class Na3DViewInputEdit;
class QCheckBox;
class QGroupBox;
class QPushButton;

// The four pages of the repeated copy's dialog. Each keeps its values in fields (in the current
// user coordinate system) apart from its edits: `showFields` writes the fields into the edits,
// `takeFields` reads the edits into the fields and fails, after the framework's message, when an
// edit holds no number. A page reaches the figures' centre through its sheet.
class NaFigureReproducePage : public QWidget {
    Q_OBJECT
public:
    NaFigureReproducePage(NaFigureReproduceSheet* sheet, int id);
    virtual void showFields() = 0;
    virtual bool takeFields() = 0;
    // The page became the sheet's active page.
    virtual void onSetActive();

protected:
    // A group of three edits "Ｘ：", "Ｙ：", "Ｚ：" with labels in the axis colours.
    QGroupBox* xyzGroup(const QString& title, const int ids[3], int labelBase,
                        Na3DViewInputEdit* edits[3]);
    // The group of a centre (labels 1673..1675) with the buttons "図形の中心" (1542) and "原点"
    // (1644).
    QGroupBox* centreGroup(const QString& title, const int ids[3], Na3DViewInputEdit* edits[3],
                           std::function<void()> onFigureCentre, std::function<void()> onOrigin);
    Na3DPoint figureCentre() const;

    NaFigureReproduceSheet* m_sheet;
    bool m_activatedOnce = false;
};

// "移動" (339): the move of each copy.
class NaFigureReproduceMovePage : public NaFigureReproducePage {
    Q_OBJECT
public:
    explicit NaFigureReproduceMovePage(NaFigureReproduceSheet* sheet);
    void showFields() override;
    bool takeFields() override;

    double move[3] = {0, 0, 0};
    Na3DViewInputEdit* edit(int axis) const { return m_edits[axis]; }

private:
    Na3DViewInputEdit* m_edits[3];
};

// "回転" (340): the angles of each copy (degrees) and the rotation centre.
class NaFigureReproduceRotatePage : public NaFigureReproducePage {
    Q_OBJECT
public:
    explicit NaFigureReproduceRotatePage(NaFigureReproduceSheet* sheet);
    void showFields() override;
    bool takeFields() override;
    // "図形の中心" and "原点": the centre changes and the page shows its fields, without taking
    // over what was typed first.
    void OnFigureCentre();
    void OnOrigin();

    int moveCentre = 0;     // "回転中心を移動"
    int positionsOnly = 0;  // "図形の位置のみ回転"
    double centre[3] = {0, 0, 0};
    double angles[3] = {0, 0, 0};
    Na3DViewInputEdit* angleEdit(int axis) const { return m_angles[axis]; }
    Na3DViewInputEdit* centreEdit(int axis) const { return m_centre[axis]; }

private:
    Na3DViewInputEdit* m_angles[3];
    Na3DViewInputEdit* m_centre[3];
    QCheckBox* m_positionsOnly;
    QCheckBox* m_moveCentre;
};

// "拡大/縮小" (341): the factors of each copy.
class NaFigureReproduceExpandPage : public NaFigureReproducePage {
    Q_OBJECT
public:
    explicit NaFigureReproduceExpandPage(NaFigureReproduceSheet* sheet);
    void showFields() override;
    bool takeFields() override;
    void onSetActive() override;
    // "同じ拡大率": on, the Y and Z factors become the X factor and their edits are disabled.
    void OnSameScale();

    int sameScale = 0;
    float factors[3] = {1.0f, 1.0f, 1.0f};
    Na3DViewInputEdit* edit(int axis) const { return m_edits[axis]; }
    QCheckBox* sameScaleBox() const { return m_same; }

private:
    Na3DViewInputEdit* m_edits[3];
    QCheckBox* m_same;
};

// "反転" (342): the mirror direction and centre.
class NaFigureReproduceReversePage : public NaFigureReproducePage {
    Q_OBJECT
public:
    explicit NaFigureReproduceReversePage(NaFigureReproduceSheet* sheet);
    void showFields() override;
    bool takeFields() override;
    // "図形の中心" and "原点" take over the page's fields first (and do nothing when that fails).
    void OnFigureCentre();
    void OnOrigin();

    int moveCentre = 1;  // "反転中心を移動"
    double centre[3] = {0, 0, 0};
    double direction[3] = {0, 0, 0};
    Na3DViewInputEdit* directionEdit(int axis) const { return m_direction[axis]; }
    Na3DViewInputEdit* centreEdit(int axis) const { return m_centre[axis]; }

private:
    Na3DViewInputEdit* m_direction[3];
    Na3DViewInputEdit* m_centre[3];
    QCheckBox* m_moveCentre;
};

// The page holder of the dialog: a tab widget whose tab row is hidden (the dialog's push-like
// radio buttons choose the page). Changing the page first lets the leaving page take over its
// fields; a failure keeps it active.
class NaFigureReproduceSheet : public QTabWidget {
    Q_OBJECT
public:
    explicit NaFigureReproduceSheet(NaFigureReproduceDlg* dialog);

    // Points the pages at the sheet, starts both centres at the figures' centre and adds the
    // pages in the order move, rotate, scale, mirror.
    void initPages();
    // Makes page `index` active (see above); false when the leaving page refused.
    bool activatePage(int index);
    int activeIndex() const { return currentIndex(); }
    NaFigureReproducePage* page(int index) const;

    NaFigureReproduceDlg* dialog() const { return m_dialog; }
    Na3DPoint figureCentre() const;
    // Called by a page that became active.
    void pageActivated();

    NaFigureReproduceMovePage* movePage;
    NaFigureReproduceRotatePage* rotatePage;
    NaFigureReproduceExpandPage* expandPage;
    NaFigureReproduceReversePage* reversePage;

private:
    NaFigureReproduceDlg* m_dialog;
};
