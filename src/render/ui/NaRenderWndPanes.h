#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress pane of the render window: the bar, what is being done ("12 / 240" rows or
// "前処理計算中..."), the elapsed time, and the "一時停止"/"再開" and "中止" buttons.
class NaRenderWnd_RenderingProgressDlg : public QWidget {
    Q_OBJECT
public:
    explicit NaRenderWnd_RenderingProgressDlg(QWidget* parent = nullptr);

    QProgressBar* bar;
    QLabel* text1129;  // rows or the pre-pass text
    QLabel* text1130;  // elapsed time
    QPushButton* pauseButton;
    QPushButton* stopButton;
};

// The pane that tells how long the finished render took, with "閉じる".
class NaRenderWnd_RenderingEndMessageDlg : public QWidget {
    Q_OBJECT
public:
    explicit NaRenderWnd_RenderingEndMessageDlg(QWidget* parent = nullptr);

    QLabel* text2123;
    QPushButton* closeButton;
};
