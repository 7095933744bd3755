#pragma once

#include <vector>

#include "tools/add/ui/NaAddDialog.h"

class QRadioButton;

// The option dialogs of the commands that convert selected figures into figures of another
// kind. They build nothing: the command may set fields before it runs the dialog modally and
// reads them after OK. Settings marked remembered carry over to the next opening in this run of
// the program once OK accepted them.
class NaConversionOptionDlg : public NaAddDialog {
    Q_OBJECT
protected:
    NaConversionOptionDlg(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                          QWidget* parent);
    bool build(std::wstring&) override {
        rememberOnOk();
        return true;
    }
    virtual void rememberOnOk() {}
    // The fields as the command left them are shown when the dialog appears.
    void showEvent(QShowEvent* event) override;
    virtual void updateEnabling() {}
};

// "曲線を作成" (curves from polylines, segments and arcs): the kind of curve and, for "指定誤差内で
// 作成", the tolerance. The mode is remembered; the command sets the tolerance.
class NaMakeCurveFromPLineDlg : public NaConversionOptionDlg {
    Q_OBJECT
public:
    NaMakeCurveFromPLineDlg(CTalvixDoc& document, Na3DViewManager* manager,
                            QWidget* parent = nullptr);
    int mode;
    float tolerance = 1.0f;

protected:
    std::wstring check() override;
    void rememberOnOk() override;
    void updateEnabling() override;
};

// "曲線からポリラインを作成": divisions per knot span, remembered; the command shows the first
// selected curve's own divisions.
class NaMakePolyLineFromNurbsCurveDlg : public NaConversionOptionDlg {
    Q_OBJECT
public:
    NaMakePolyLineFromNurbsCurveDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                    QWidget* parent = nullptr);
    int divisions;

protected:
    void rememberOnOk() override;
};

// "曲面から三角形メッシュ作成": divisions per knot span along v ("縦：") and u ("横："),
// remembered; the command shows the first selected surface's own.
class NaMakePolyMeshFromNurbsSurfaceDlg : public NaConversionOptionDlg {
    Q_OBJECT
public:
    NaMakePolyMeshFromNurbsSurfaceDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                      QWidget* parent = nullptr);
    int divisionsV;
    int divisionsU;

protected:
    void rememberOnOk() override;
};
