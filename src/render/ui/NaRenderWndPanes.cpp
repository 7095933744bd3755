/*
 * Lays out the render window's two panes, one for progress and one for the finished render. No
 * signals are connected and no texts beyond the button captions are set here; the owner does both
 * through the public widget pointers.
 */
#include "render/ui/NaRenderWndPanes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

NaRenderWnd_RenderingProgressDlg::NaRenderWnd_RenderingProgressDlg(QWidget* parent)
    : QWidget(parent) {
    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    text1129 = new QLabel(this);
    text1130 = new QLabel(this);
    pauseButton = new QPushButton(QStringLiteral("一時停止"), this);
    stopButton = new QPushButton(QStringLiteral("中止"), this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    // The bar spans all four columns above the two texts and two buttons.
    grid->addWidget(bar, 0, 0, 1, 4);
    grid->addWidget(text1129, 1, 0);
    grid->addWidget(text1130, 1, 1);
    // The elapsed time takes the spare width, which keeps the buttons at the right edge.
    grid->setColumnStretch(1, 1);
    grid->addWidget(pauseButton, 1, 2);
    grid->addWidget(stopButton, 1, 3);
}

NaRenderWnd_RenderingEndMessageDlg::NaRenderWnd_RenderingEndMessageDlg(QWidget* parent)
    : QWidget(parent) {
    text2123 = new QLabel(this);
    closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(text2123, 1);
    row->addWidget(closeButton);
}
