#pragma once

#include <QPoint>
#include <vector>

class Na3DView;
class Na3DViewManager;

// One button release of the part-selection tools: builds a pick object per part of every shown
// part-capable figure, picks among them under a click or a rectangle, filters the hits and
// changes the part selection as one undo step ("図形の一部分を選択" for the left button,
// "図形の部分選択を解除" for the right).
struct NaPartSelectRelease {
    bool left = true;
    bool shift = false;
    QPoint press;
    QPoint release;
    bool onlySelectedFigures = false;
    bool frontSideOnly = false;
    // The selection before a command filters the parts by figure type unless it accepts any.
    bool typeFilter = false;
    std::vector<int> acceptedTypes;

    // Picks in `view` and changes the document's part selection. Returns true when the release
    // reached its selection step (whether or not it changed anything).
    bool run(Na3DViewManager& manager, Na3DView* view) const;
};
