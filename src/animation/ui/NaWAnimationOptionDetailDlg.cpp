/*
 * Edits the output settings of a recording on the dialog's own copies of the caller's values.
 * edit() loads the copies, start() shows them, and the caller's variables are written only after
 * exec() returns Accepted. The slots read the controls into the fields, change the fields and then
 * show them again. The same check, naCheckOutputDetails, serves the ratio box and OK, and an empty
 * message from it lets the dialog close.
 */
#include "animation/ui/NaWAnimationOptionDetailDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "animation/NaWalkAnimation.h"
#include "animation/ui/NaOkCancelRow.h"
#include "app/NaInputEdit.h"
#include "fileio/ui/NaBmpFileIODlg.h"

// The function object is built on the first call and shared by every dialog. It is returned by
// reference, so assigning to the result replaces the file prompt for later calls. An accepted
// prompt with an empty path counts as a cancel.
NaWAnimationOptionDetailDlg::Browser& NaWAnimationOptionDetailDlg::browser() {
    static Browser b = [](QString& path, QWidget* parent) {
        NaBmpFileIODlg dlg(false, QStringLiteral("bmp"), path,
                           QStringLiteral("AVIファイル（*.avi) (*.avi);;ビットマップファイル (*.bmp) "
                                          "(*.bmp);;jpegファイル (*.jpg) (*.jpg);;pngファイル (*.png) "
                                          "(*.png);;gifファイル(*.gif) (*.gif)"),
                           parent);
        if (dlg.exec() != QDialog::Accepted) return false;
        path = dlg.path();
        return !path.isEmpty();
    };
    return b;
}

NaWAnimationOptionDetailDlg::NaWAnimationOptionDetailDlg(CTalvixDoc& document,
                                                         Na3DViewManager* manager, int viewWidth,
                                                         int viewHeight, QWidget* parent)
    : NaFieldDialog(document, manager, QStringLiteral("動画の保存の詳細"), ColourRow::None, parent),
      m_viewWidth(viewWidth),
      m_viewHeight(viewHeight) {
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("保存の種類："),
           comboBox(1386, {QStringLiteral("編集画面"), QStringLiteral("レンダリング")}, outputKind));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(textEdit(1428, outputPath), 1);
    auto* browse = new QPushButton(QStringLiteral("参照..."), this);
    browse->setObjectName(QStringLiteral("1427"));
    pathRow->addWidget(browse);
    grid->addWidget(new QLabel(QStringLiteral("保存ファイル名："), this), 1, 0);
    grid->addLayout(pathRow, 1, 1);
    auto* size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("横"), this));
    size->addWidget(intEdit(1119, imageWidth, 1, 1, 8000));
    size->addWidget(new QLabel(QStringLiteral("ピクセル"), this));
    size->addWidget(new QLabel(QStringLiteral("縦"), this));
    // Kept in a member because the ratio box switches this edit on and off later.
    m_height = intEdit(1121, imageHeight, 1, 1, 8000);
    size->addWidget(m_height);
    size->addWidget(new QLabel(QStringLiteral("ピクセル"), this));
    grid->addWidget(new QLabel(QStringLiteral("画像の大きさ："), this), 2, 0);
    grid->addLayout(size, 2, 1);
    body()->addLayout(grid);
    QCheckBox* match = checkBox(1124, QStringLiteral("比率を編集画面に合わせる。"), matchViewRatio);
    body()->addWidget(match);
    outer()->addLayout(body());
    naAddOkCancelRow(this, outer());
    // clicked comes only from the user, so showFields() setting the box does not run the slot
    // again.
    connect(match, &QCheckBox::clicked, this, &NaWAnimationOptionDetailDlg::onMatchRatioClicked);
    connect(browse, &QPushButton::clicked, this, &NaWAnimationOptionDetailDlg::onBrowse);
}

bool NaWAnimationOptionDetailDlg::edit(int& kind, int& width, int& height, std::wstring& path,
                                       bool matchRatio) {
    outputKind = kind;
    imageWidth = width;
    imageHeight = height;
    outputPath = path;
    matchViewRatio = matchRatio;
    start();
    // Cancel leaves here, before any reference is written. matchRatio is passed by value, so the
    // final state of the box is not handed back.
    if (exec() != QDialog::Accepted) return false;
    kind = outputKind;
    width = imageWidth;
    height = imageHeight;
    path = outputPath;
    return true;
}

void NaWAnimationOptionDetailDlg::start() {
    showFields();
    m_height->setEnabled(!matchViewRatio);
}

void NaWAnimationOptionDetailDlg::onMatchRatioClicked() {
    readFields(true);
    m_height->setEnabled(!matchViewRatio);
    if (!matchViewRatio) return;
    // The message is dropped and "-" stands in for the typed path, so the state of the file name
    // does not matter while the box is being ticked.
    naCheckOutputDetails(L"-", true, imageWidth, imageHeight, m_viewWidth, m_viewHeight);
    showFields();
}

void NaWAnimationOptionDetailDlg::onBrowse() {
    readFields(true);
    QString path = QString::fromStdWString(outputPath);
    // Calling an empty std::function throws, hence the first test. On a cancel outputPath keeps
    // what was typed.
    if (!browser() || !browser()(path, this)) return;
    outputPath = path.toStdWString();
    showFields();
}

void NaWAnimationOptionDetailDlg::accept() {
    if (!readFields()) return;
    // Runs on the values just read; a message keeps the dialog open with those values still in the
    // fields.
    const std::wstring message = naCheckOutputDetails(outputPath, matchViewRatio != 0, imageWidth,
                                                      imageHeight, m_viewWidth, m_viewHeight);
    if (!message.empty()) {
        showMessage(message);
        return;
    }
    showFields();
    QDialog::accept();
}
