/*
 * Three option dialogs that share one set of remembered settings. Each constructor copies its
 * settings into members bound to controls, showEvent brings the controls up to date with what the
 * command has put into those members since, and build() has rememberOnOk write the values back.
 */
#include "tools/add/ui/NaConversionOptionDlgs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "tools/add/NaConversionOptions.h"

namespace {

// Start values for the first opening. curveMode is the position of the radio button in its group,
// 0 to 3, not its control id.
struct Remembered {
    int curveMode = 0;
    int curveDivisions = 20;
    int surfaceDivisionsV = 20;
    int surfaceDivisionsU = 20;
};

// Returns a reference to the one shared instance, so an assignment through it is what the next
// dialog's constructor reads.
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
    // The fields go first: the command may have changed the members after construction, and the
    // enabling has to match the mode now shown.
    showFields();
    updateEnabling();
    NaAddDialog::showEvent(event);
}

// ---- curves from polylines ----

NaMakeCurveFromPLineDlg::NaMakeCurveFromPLineDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                 QWidget* parent)
    : NaConversionOptionDlg(document, manager, QStringLiteral("曲線を作成"), parent),
      mode(remembered().curveMode) {
    // radioGroup numbers the buttons by their place in this list, so 1738 stands for mode 3.
    // Reordering the ids changes the meaning of mode here, in updateEnabling and in
    // naCheckCurveFromPLine.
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
            // Brings the clicked button into mode before the enabling is worked out. Quiet reading
            // lets an unfinished tolerance pass without a message and keeps its former value.
            readFields(true);
            updateEnabling();
        });
    updateEnabling();
}

void NaMakeCurveFromPLineDlg::updateEnabling() {
    // The control is used without a null check, so field 1739 must exist before the first call;
    // the constructor therefore calls this last.
    control(1739)->setEnabled(mode == 3);
}

std::wstring NaMakeCurveFromPLineDlg::check() {
    return naCheckCurveFromPLine(mode, tolerance);
}

void NaMakeCurveFromPLineDlg::rememberOnOk() {
    remembered().curveMode = mode;
}

// ---- polylines from curves ----

NaMakePolyLineFromNurbsCurveDlg::NaMakePolyLineFromNurbsCurveDlg(CTalvixDoc& document,
                                                                 Na3DViewManager* manager,
                                                                 QWidget* parent)
    : NaConversionOptionDlg(document, manager, QStringLiteral("曲線からポリラインを作成"), parent),
      divisions(remembered().curveDivisions) {
    auto* grid = new QGridLayout;
    // The field itself holds the value between 1 and 100000000; the final 0 switches off the
    // second range test in readFields.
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
