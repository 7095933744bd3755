#include "tools/add/ui/NaConversionOptionDlgs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "foundation/Na3DTMatrix.h"
#include "tools/add/NaConversionOptions.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

struct Remembered {
    int curveMode = 0;
    int curveDivisions = 20;
    int surfaceDivisionsV = 20;
    int surfaceDivisionsU = 20;
};

Remembered& remembered() {
    static Remembered r;
    return r;
}

// Radio buttons one under the other, each as wide as its text (a click beside the text of a
// stretched button would not choose it).
void stack(QVBoxLayout* layout, const std::vector<QRadioButton*>& buttons) {
    for (QRadioButton* b : buttons) layout->addWidget(b, 0, Qt::AlignLeft);
}

}  // namespace

NaConversionOptionDlg::NaConversionOptionDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                             const QString& title, QWidget* parent)
    : NaAddDialog(document, manager, title, ColourRow::None, false, parent) {}

void NaConversionOptionDlg::showEvent(QShowEvent* event) {
    showFields();
    updateEnabling();
    NaAddDialog::showEvent(event);
}

// ---- curves from polylines ----

NaMakeCurveFromPLineDlg::NaMakeCurveFromPLineDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                 QWidget* parent)
    : NaConversionOptionDlg(document, manager, QStringLiteral("曲線を作成"), parent),
      mode(remembered().curveMode) {
    const std::vector<QRadioButton*> buttons =
        radioGroup({1503, 1505, 1507, 1738},
                   {QStringLiteral("頂点を制御点とする曲線"), QStringLiteral("頂点を通る曲線"),
                    QStringLiteral("形を変えずに曲線を作成"), QStringLiteral("指定誤差内で作成")},
                   mode);
    auto* column = new QVBoxLayout;
    stack(column, buttons);
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("誤差："), this));
    row->addWidget(realEdit(1739, tolerance, 4));
    column->addLayout(row);
    body()->addLayout(column);
    finishLayout();
    for (QRadioButton* b : buttons)
        connect(b, &QRadioButton::clicked, this, [this] {
            readFields(true);
            updateEnabling();
        });
    updateEnabling();
}

void NaMakeCurveFromPLineDlg::updateEnabling() {
    control(1739)->setEnabled(mode == 3);
}

std::wstring NaMakeCurveFromPLineDlg::check() {
    return naCheckCurveFromPLine(mode, tolerance);
}

void NaMakeCurveFromPLineDlg::rememberOnOk() {
    remembered().curveMode = mode;
}

// ---- a triangle mesh inside polylines ----

NaMakeFaceInPLineDlg::NaMakeFaceInPLineDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                           QWidget* parent)
    : NaConversionOptionDlg(document, manager, QStringLiteral("ポリライン内部に三角形メッシュ作成"),
                            parent) {
    body()->addWidget(
        new QLabel(QStringLiteral("ポリラインを投影する平面を指定して下さい。"), this));
    const std::vector<QRadioButton*> buttons =
        radioGroup({1467, 1468, 1469, 1470, 1471},
                   {QStringLiteral("自動決定"), QStringLiteral("XY平面"), QStringLiteral("YZ平面"),
                    QStringLiteral("ZX平面"), QStringLiteral("指定")},
                   plane);
    auto* column = new QVBoxLayout;
    stack(column, buttons);
    body()->addLayout(column);
    QGroupBox* group = addGroup(QStringLiteral("法線の方向"));
    group->setObjectName(QStringLiteral("1472"));
    auto* grid = new QGridLayout(group);
    const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                              QStringLiteral("Ｚ：")};
    const int ids[3] = {1020, 1022, 1024};
    m_normalControls.push_back(group);
    for (int a = 0; a < 3; ++a) {
        QLabel* label = axisLabel(names[a], a, 1473 + a);
        Na3DViewInputEdit* edit = realEdit(ids[a], normal[a], 3);
        addRow(grid, a, label, edit);
        m_normalControls.push_back(label);
        m_normalControls.push_back(edit);
    }
    auto* cursorZ = new QPushButton(QStringLiteral("三次元カーソルのＺ軸"), this);
    cursorZ->setObjectName(QStringLiteral("1380"));
    grid->addWidget(cursorZ, 3, 0, 1, 2);
    m_normalControls.push_back(cursorZ);
    finishLayout();
    for (QRadioButton* b : buttons)
        connect(b, &QRadioButton::clicked, this, [this] {
            readFields(true);
            updateEnabling();
        });
    connect(cursorZ, &QPushButton::clicked, this, &NaMakeFaceInPLineDlg::takeCursorZ);
    updateEnabling();
}

void NaMakeFaceInPLineDlg::updateEnabling() {
    for (QWidget* w : m_normalControls) w->setEnabled(plane == 4);
}

void NaMakeFaceInPLineDlg::takeCursorZ() {
    readFields(true);
    const Na3DCursorDObject* cursor = manager() ? manager()->get3DCursor() : nullptr;
    if (cursor) {
        Na3DTMatrix r;
        setRotateXYZMatrix(r, cursor->m_angleX, cursor->m_angleY, cursor->m_angleZ);
        Na3DHVector in(0, 0, 1, 0), out;
        r.transformVector(out, in);
        const double axis[3] = {out.x, out.y, out.z};
        for (int k = 0; k < 3; ++k) {
            double v = axis[k];
            SnapToZero(v);  // a quarter turn leaves 6e-17 where 0 is meant
            normal[k] = static_cast<float>(v);
        }
    }
    showFields();
}

std::wstring NaMakeFaceInPLineDlg::check() {
    return naCheckFaceInPLine(plane, normal);
}

// ---- polylines from curves ----

NaMakePolyLineFromNurbsCurveDlg::NaMakePolyLineFromNurbsCurveDlg(CTalvixDoc& document,
                                                                 Na3DViewManager* manager,
                                                                 QWidget* parent)
    : NaConversionOptionDlg(document, manager, QStringLiteral("曲線からポリラインを作成"), parent),
      divisions(remembered().curveDivisions) {
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("一区間の分割数："), intEdit(1177, divisions, 1, 1, 0));
    body()->addLayout(grid);
    finishLayout();
}

void NaMakePolyLineFromNurbsCurveDlg::rememberOnOk() {
    remembered().curveDivisions = divisions;
}

// ---- triangle meshes from surfaces ----

NaMakePolyMeshFromNurbsSurfaceDlg::NaMakePolyMeshFromNurbsSurfaceDlg(CTalvixDoc& document,
                                                                     Na3DViewManager* manager,
                                                                     QWidget* parent)
    : NaConversionOptionDlg(document, manager, QStringLiteral("曲面から三角形メッシュ作成"),
                            parent),
      divisionsV(remembered().surfaceDivisionsV),
      divisionsU(remembered().surfaceDivisionsU) {
    body()->addWidget(new QLabel(QStringLiteral("一区間の分割数："), this));
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("縦："), intEdit(1182, divisionsV, 1, 1, 0));
    addRow(grid, 1, QStringLiteral("横："), intEdit(1453, divisionsU, 1, 1, 0));
    body()->addLayout(grid);
    finishLayout();
}

void NaMakePolyMeshFromNurbsSurfaceDlg::rememberOnOk() {
    remembered().surfaceDivisionsV = divisionsV;
    remembered().surfaceDivisionsU = divisionsU;
}
