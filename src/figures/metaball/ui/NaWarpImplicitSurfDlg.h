#pragma once

#include <QDialog>
#include <string>

class Na3DViewInputEdit;
class Na3DVImplicitWarp;

// Dialog 387 "変形": the eight deformations of a metaball's warp chain as 24 numbers, in the
// order they are applied (shear, scale, rotation, move, taper, twist, bend, wring). It only shows,
// range-checks and hands back the values. Each edit carries the object name "edit<control id>".
class NaWarpImplicitSurfDlg : public QDialog {
    Q_OBJECT

public:
    explicit NaWarpImplicitSurfDlg(QWidget* parent = nullptr);

    // The values in the groups' order, three per group (X, Y, Z): written before the dialog is
    // shown and read after OK.
    float values[24] = {};

    // The check of OK on values already read: the message that keeps the dialog open, or empty.
    static std::wstring check(const float values[24]);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Na3DViewInputEdit* m_edits[24] = {};
};

// Lets the user edit a metaball's warp chain (which may be null) in the dialog. A chain made for
// the dialog takes the given extent; an existing chain keeps its own. On OK the values are stored
// and the chain rebuilt (and deleted again when everything is back at identity); on cancel a
// chain made here is deleted. True when the user pressed OK.
bool editImplicitWarp(Na3DVImplicitWarp*& chain, float ex, float ey, float ez,
                      QWidget* parent = nullptr);
