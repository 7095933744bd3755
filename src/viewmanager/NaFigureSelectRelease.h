#pragma once

#include <QPoint>
#include <vector>

class Na3DView;
class Na3DViewManager;

// One button release of the whole-figure selection tools: what the gesture was, which figures it
// picks and the selection change it registers as one undo step ("図形の選択" for the left button,
// "図形の選択解除" for the right).
struct NaFigureSelectRelease {
    int selectionMode = 0;  // 0 rectangle or click, 1 polygon
    bool sameGroup = false;
    bool left = true;
    bool shift = false;
    QPoint press;
    QPoint release;
    std::vector<int> polygonX, polygonY;
    // The selection before a command filters by type unless it accepts any type.
    bool typeFilter = false;
    std::vector<int> acceptedTypes;
    bool beforeCommand = false;

    // Picks in `view` and changes the document's selection. Returns true when the release
    // reached its selection step (whether or not it changed anything).
    bool run(Na3DViewManager& manager, Na3DView* view) const;
};
