#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"
#include "tools/copy/NaCopyMath.h"

class NaDlgExpandButton;
class NaFigureReproduceHandler;
class NaFigureReproduceSheet;
class QComboBox;
class QPushButton;

// The dialog of the repeated copy ("図形の複製"): the copy count and the order of move and
// rotation; expanded (">>"), also the four pages move, rotate, scale and mirror, chosen by the
// push-like buttons "移動", "回転", "拡大", "反転". The active page decides what the mouse does in
// the views. "複製実行" makes the copies and ends the tool; "ｷｬﾝｾﾙ" ends it.
//
// The active page and the expanded state are remembered until the program ends.
class NaFigureReproduceDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaFigureReproduceDlg(NaFigureReproduceHandler* handler, Na3DViewManager* manager);
    ~NaFigureReproduceDlg() override;

    // The tool is going away: the dialog no longer reaches it.
    void detachHandler() { m_handler = nullptr; }
    // Remembers the active page and the expanded state for the next dialog.
    void storeRemembered();

    // The figures' centre in the user system (through the tool).
    void getFigureCentre(Na3DPoint& centre) const;
    // The sheet's page changed: remembered, and the tool follows.
    void onPageChanged();

    // "複製実行": the copies, one step, then the tool ends; a refused count or an edit without
    // a number keeps the dialog open and changes nothing.
    void OnOK();
    void OnCancel();
    void OnExpandButton();
    // The page buttons 0..3.
    void OnPageButton(int index);
    void OnMoveOrderChanged(int index);
    void OnRotateOrderChanged(int index);

    // The values of the pages and of the order, as the copies take them.
    NaCopyMath::ReproduceValues values() const;

    int activePage = 0;
    int count = 1;
    int moveOrder = 0;      // selection index of "移動：" (0 shows "1")
    int rotationOrder = 1;  // selection index of "回転："
    bool expanded = false;

    NaFigureReproduceSheet* sheet() const { return m_sheet; }
    Na3DViewInputEdit* countEdit() const { return m_count; }
    QComboBox* moveOrderBox() const { return m_moveOrder; }
    QComboBox* rotateOrderBox() const { return m_rotateOrder; }
    QPushButton* pageButton(int index) const { return m_pageButtons[index]; }
    NaDlgExpandButton* expandButton() const { return m_expand; }

    // The page and expanded state the next dialog starts from.
    static int rememberedPage();
    static bool rememberedExpanded();

private:
    // The dialog's own controls into its fields; false after the framework's message.
    bool takeFields();
    void showFields();
    void applyExpanded();

    NaFigureReproduceHandler* m_handler;
    Na3DViewInputEdit* m_count;
    QComboBox* m_moveOrder;
    QComboBox* m_rotateOrder;
    NaDlgExpandButton* m_expand;
    QWidget* m_pagesArea;
    QPushButton* m_pageButtons[4];
    NaFigureReproduceSheet* m_sheet;
};
