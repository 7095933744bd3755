#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

#include "foundation/Na3DPoint.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
class NaMarkerDrawObject;
class QLineEdit;

// A modeless dialog of coordinate edits that shows points or directions in the current user
// coordinate system as single-precision numbers and gives them back in world terms.
class NaCoordEditsDlg : public QDialog {
    Q_OBJECT

public:
    NaCoordEditsDlg(Na3DViewManager* manager, const QString& title, int rows);

    // Row r shown as a world point (or, for a direction, as a vector).
    void setRow(int r, const Na3DPoint& world, bool vector);
    Na3DPoint getRow(int r, bool vector) const;
    // The numbers the row's edits hold, as stored (user coordinate system, single precision).
    Na3DPoint rowValues(int r) const;

    bool applyOnClose = true;
    std::function<void()> onOk;
    std::function<void()> onCancel;
    std::function<void(int)> onRowFocused;
    std::vector<std::array<QLineEdit*, 3>> edits;

public slots:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    Na3DViewManager* m_manager;
};

// Sets the axis of "move around an axis" (mode 53) by two points.
class NaI3DVByMouseAPivotHandler : public Na3DViewHandler {
public:
    explicit NaI3DVByMouseAPivotHandler(Na3DViewManager* manager);
    ~NaI3DVByMouseAPivotHandler() override;
    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }

    NaCoordEditsDlg* dialog() const { return m_dialog; }
    bool expectsFirstPoint() const { return m_expectFirst; }
    // The dialog's OK: refuses two equal points.
    void confirm();

private:
    Na3DViewManager* m_manager;
    NaCoordEditsDlg* m_dialog;
    bool m_expectFirst = true;
    NaXorOverlay m_rubberBand;
};

// Sets the point of "move around a point" (mode 54).
class NaI3DVByMouseAPointHandler : public Na3DViewHandler {
public:
    explicit NaI3DVByMouseAPointHandler(Na3DViewManager* manager);
    ~NaI3DVByMouseAPointHandler() override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }
    NaCoordEditsDlg* dialog() const { return m_dialog; }

private:
    Na3DViewManager* m_manager;
    NaCoordEditsDlg* m_dialog;
};

// Sets the direction of "move along the given direction" (mode 55) by two points.
class NaI3DVByMouseIndicateHandler : public Na3DViewHandler {
public:
    explicit NaI3DVByMouseIndicateHandler(Na3DViewManager* manager);
    ~NaI3DVByMouseIndicateHandler() override;
    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }

    NaCoordEditsDlg* dialog() const { return m_dialog; }
    // The dialog's OK: refuses a direction without length.
    void confirm();
    // Button "三次元カーソルのＺ軸": the 3D cursor's Z axis as the direction.
    void takeCursorAxis();

private:
    Na3DViewManager* m_manager;
    NaCoordEditsDlg* m_dialog;
    bool m_expectStart = true;
    Na3DPoint m_start;
    NaMarkerDrawObject* m_arrow;
    NaXorOverlay m_rubberBand;
};

// Messages of the three dialogs.
namespace NaMouseValueMessages {
inline constexpr const wchar_t* kSamePoints = L"第１点と第２点には違う点を指定して下さい。";
inline constexpr const wchar_t* kZeroDirection =
    L"移動方向は、長さが０より大きいベクトルで指定して下さい。";
}  // namespace NaMouseValueMessages
