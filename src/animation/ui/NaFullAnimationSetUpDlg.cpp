/*
 * Lays out the settings form of the key-frame animation and ties its widgets to the dialog's
 * public fields. The caller fills those fields and calls start(), which corrects the camera path
 * choice, shows the values and sets what is enabled. The user's changes come back into the same
 * fields through readFields(), when the save box or the details button is clicked and at OK. The
 * details button hands image size, output kind and path to a second dialog that edits them in
 * place.
 */
#include "animation/ui/NaFullAnimationSetUpDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "animation/ui/NaWAnimationOptionDetailDlg.h"
#include "animation/ui/NaOkCancelRow.h"
#include "app/NaInputEdit.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "foundation/NaConstants.h"
#include "viewmanager/Na3DViewManager.h"

NaFullAnimationSetUpDlg::NaFullAnimationSetUpDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                 const std::vector<Na3DViewCameraPath*>& paths,
                                                 QWidget* parent)
    : NaMovieSetupDlg(document, manager, QStringLiteral("アニメーションの設定"), ColourRow::None,
                      parent),
      m_paths(paths) {
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("全体のフレーム数："), intEdit(1862, frameCount, 2));
    auto* view = new QHBoxLayout;
    // The order of the buttons is the meaning of viewpoint: index 0 is the fixed view and index 1
    // the camera path, which applyEnabling() relies on.
    m_viewpoints =
        radioGroup({1866, 1864}, {QStringLiteral("固定"), QStringLiteral("カメラ経路")}, viewpoint);
    for (QRadioButton* r : m_viewpoints) view->addWidget(r);
    QStringList names;
    for (Na3DViewCameraPath* p : m_paths) names << QString::fromStdWString(p->getName());
    m_pathList = comboBox(1865, names, cameraPathIndex);
    view->addWidget(m_pathList, 1);
    grid->addWidget(new QLabel(QStringLiteral("視点位置："), this), 1, 0);
    grid->addLayout(view, 1, 1);
    auto* intervalRow = new QHBoxLayout;
    Na3DViewInputEdit* time = doubleEdit(1421, interval, 4);
    time->setRealRange(0.00001, true, 0, false);
    intervalRow->addWidget(time);
    intervalRow->addWidget(new QLabel(QStringLiteral("秒"), this));
    grid->addWidget(new QLabel(QStringLiteral("実行時の時間間隔："), this), 2, 0);
    grid->addLayout(intervalRow, 2, 1);
    body()->addLayout(grid);
    QCheckBox* save = addMovieRows(repeat, saveMovie);
    connect(save, &QCheckBox::clicked, this, [this] {
        // applyEnabling() tests the saveMovie field and not the box, so the fields are read first.
        readFields(true);
        applyEnabling();
    });
}

void NaFullAnimationSetUpDlg::start() {
    // These corrections come before showFields(), so the controls never start with a path that is
    // not in the list.
    if (m_paths.empty()) viewpoint = 0;
    if (cameraPathIndex < 0 || cameraPathIndex >= static_cast<int>(m_paths.size()))
        cameraPathIndex = 0;
    showFields();
    applyEnabling();
}

void NaFullAnimationSetUpDlg::applyEnabling() {
    // Without camera paths the viewpoint stays fixed.
    m_viewpoints[1]->setEnabled(!m_paths.empty());
    m_pathList->setEnabled(!m_paths.empty());
    m_details->setEnabled(saveMovie != 0);
    // Repeat is offered only while nothing is recorded.
    control(1422)->setEnabled(saveMovie == 0);
}

void NaFullAnimationSetUpDlg::onDetails() {
    readFields(true);
    QWidget* area = manager();
    // Without a view area the added 10 cancels the 10 taken off below, so an image width of 320 is
    // passed on as 320.
    const int cw = area ? area->width() : imageWidth + 10;
    const int ch = area ? area->height() : imageHeight + 10;
    NaWAnimationOptionDetailDlg dlg(document(), manager(), std::max(1, cw - 10),
                                    std::max(1, ch - 10), this);
    // True when the image already has the proportions of the view area: 320 x 240 matches an area
    // of 650 x 490, since 640 / 480 gives the same ratio. The first two tests keep both divisors
    // above zero.
    const bool matchRatio =
        imageHeight > 0 && ch > 10 &&
        std::fabs(double(imageWidth) / imageHeight - double(cw - 10) / (ch - 10)) < NaEpsilon;
    dlg.edit(outputKind, imageWidth, imageHeight, outputPath, matchRatio);
}

void NaFullAnimationSetUpDlg::accept() {
    if (!readFields()) return;
    QDialog::accept();
}
