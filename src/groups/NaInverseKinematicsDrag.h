#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewFigureGroup;
class NaCommandComposite;
class NaJointVDrawObject;
class NaMoveJointCommand;

// One drag of an inverse-kinematics marker, apart from the mouse and the views: the joints the
// drag may change as they were at its start, and the solve of each new target. Every solve
// takes the previous one's figure changes back first, so the figures always move from their
// state at the drag's start, while the joints go on from the previous solution.
class NaInverseKinematicsDrag {
public:
    // Records the dragged tree (its frames and values, in `joints`, and the member figures'
    // change state). The marker must outlive the drag.
    NaInverseKinematicsDrag(CTalvixDoc* document, NaJointVDrawObject* marker,
                            NaMoveJointCommand* joints);
    ~NaInverseKinematicsDrag();
    NaInverseKinematicsDrag(const NaInverseKinematicsDrag&) = delete;
    NaInverseKinematicsDrag& operator=(const NaInverseKinematicsDrag&) = delete;

    // The joints the drag may change: the whole tree of the marker's end joint, or the marked
    // node's subtree when no joint lies above a centre marker.
    static std::vector<Na3DViewFigureGroup*> treeOf(const NaJointVDrawObject& marker);
    // The joint whose chain the marker ends (null: a centre marker with no joint above).
    static Na3DViewFigureGroup* endNodeOf(const NaJointVDrawObject& marker);

    const std::vector<Na3DViewFigureGroup*>& tree() const { return m_tree; }
    // Solves towards `target` and moves the member figures to follow.
    void solve(const Na3DPoint& target);
    // Ends the members' change state and hands over the last solve's record (animation keys of
    // animated joints added), or null when nothing was solved.
    NaCommandComposite* finish();

private:
    struct Start {
        Na3DViewFigureGroup* node;
        Na3DPoint xAxis, zAxis, centre;
        double value1, value2;
    };

    CTalvixDoc* m_document;
    NaJointVDrawObject* m_marker;
    std::vector<Na3DViewFigureGroup*> m_tree;
    std::vector<Start> m_start;
    NaCommandComposite* m_solveCommand = nullptr;
    bool m_finished = false;
};
