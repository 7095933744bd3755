#pragma once

#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "tools/add/ui/NaAddCameraPathDlg.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class CTalvixDoc;
class Na3DView;
class Na3DViewManager;
class Na3DViewMaterial;
class NaArrowDrawObject;

// How the camera of the new paths looks: 0 along the path, 1 in `look` (a direction), 2 at `look`
// (a point); `look` in the current user coordinate system.
struct NaCameraPathLook {
    int mode = 0;
    Na3DPoint look{1, 0, 0};
};

// The keys of one chain of segments (user coordinates, in walking order): one key per vertex,
// with look-at and up points in user coordinates. In mode 0 a key looks along the chain (at an
// inner vertex along the chord from the previous to the next vertex), in mode 1 in the given
// direction, in mode 2 at the given point; its look-at and up points lie at a distance from the
// eye that follows the neighbouring segments' lengths, the up vector being the user coordinate
// system's Z axis tilted with the look direction's elevation.
void naCameraKeysFromChain(const std::vector<Na3DSegment>& chain, const NaCameraPathLook& look,
                           std::vector<Na3DPoint>& eyes, std::vector<Na3DPoint>& targets,
                           std::vector<Na3DPoint>& ups);

// Replaces the polylines at `polylines` (document indices) by camera paths, one per connected
// chain, as one undo step "カメラ経路の作成". With several polylines the paths are named
// "name_1", "name_2" … after their polyline; with one, every path takes the name itself.
void naMakeCameraPathsFromPolylines(CTalvixDoc& doc, const std::vector<int>& polylines,
                                    const std::wstring& name, const NaCameraPathLook& look);

// The tool of command 33051 (mode 52): turns the selected polylines into camera paths through the
// modeless dialog "ポリラインからカメラ経路の作成". In the direction mode two clicks in a view give
// the direction (shown as an arrow), in the point mode a click gives the point looked at (shown as
// a marker). A double click presses the dialog's OK.
class NaMakeCPathFromPLineHandler : public Na3DViewHandler, public NaCameraPathTool {
public:
    NaMakeCPathFromPLineHandler(Na3DViewManager* manager, const std::vector<int>& polylines);
    ~NaMakeCPathFromPLineHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return false; }
    bool enablesHistoryOnCommand() override { return false; }

    // NaCameraPathTool
    void cancelDirectionPick() override { resetDirectionPick(); }
    void makeCameraPaths() override;
    void resetDirectionPick() {
        m_waitingForFirst = true;
        m_band.clear();
    }

    NaAddCameraPathDlg* dialog() const { return m_dialog; }
    bool waitingForFirstPoint() const { return m_waitingForFirst; }
    const NaArrowDrawObject* arrow() const { return m_arrow; }

private:
    int lookMode() const;

    QPointer<NaAddCameraPathDlg> m_dialog;
    std::vector<int> m_polylines;
    bool m_waitingForFirst = true;
    Na3DPoint m_first;
    NaXorOverlay m_band;
    Na3DViewMaterial* m_arrowMaterial;
    NaArrowDrawObject* m_arrow;
    Na3DViewManager* m_manager;
};
