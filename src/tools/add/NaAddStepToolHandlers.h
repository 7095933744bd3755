#pragma once

#include "tools/add/NaAddToolHandler.h"

class NaAddPointDlg;
class NaAddSegmentDlg;
class NaAddTriangleDlg;

// The tools that add one figure per step: every completed figure is its own undo step at once,
// and the tool stays for the next. Undo and Redo work while they run, but only on the figures
// this use of the tool added. A double click, "閉じる", Escape or the command again end them;
// nothing is pending then.

// Point (mode 18): a click adds a point figure there.
class NaAddPointHandler : public NaAddToolHandler {
public:
    explicit NaAddPointHandler(Na3DViewManager& manager);
    ~NaAddPointHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override {
        text = L"クリック：指定の位置に点を追加します。";
    }
    NaAddPointDlg* dialog() const { return m_dialog; }

private:
    void finish();
    NaAddPointDlg* m_dialog;
};

// Segment (mode 19): two clicks, start and end; the right button forgets the start.
class NaAddSegmentHandler : public NaAddToolHandler {
public:
    explicit NaAddSegmentHandler(Na3DViewManager& manager);
    ~NaAddSegmentHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override {
        text = L"左クリック：線分の頂点を指定します。右クリック：始点を解除します。";
    }
    NaAddSegmentDlg* dialog() const { return m_dialog; }

private:
    void finish();
    NaAddSegmentDlg* m_dialog;
};

// Triangle (mode 20): three clicks, the corners in order; the right button steps back.
class NaAddTriangleHandler : public NaAddToolHandler {
public:
    explicit NaAddTriangleHandler(Na3DViewManager& manager);
    ~NaAddTriangleHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override {
        text = L"左クリック：三角形の頂点を指定します。右クリック：直前の点を解除します。";
    }
    NaAddTriangleDlg* dialog() const { return m_dialog; }

private:
    void finish();
    NaAddTriangleDlg* m_dialog;
};
