#pragma once

#include <string>
#include <utility>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandComposite;

// A node of the group and joint tree, as far as the document, its undo records and the figure
// interface use it: name, joint kind, tree links, flags, and the member figures with their
// per-member records. The groups layer derives joints, bones and poses from it.
//
// Joint kinds: 0 plain group, 1 translation, 2 rotation, 3 scale, 4 free rotation, 5 move along
// a path.
class Na3DViewFigureGroup {
public:
    // Per-member record: per-control-point bone influences and move-path references. The groups
    // layer may derive richer records; copies go through `clone`.
    class OneFigData {
    public:
        OneFigData() = default;
        OneFigData(const OneFigData&) = default;
        virtual ~OneFigData() = default;
        virtual OneFigData* clone() const { return new OneFigData(*this); }

        // Entry i belongs to control point i; 0 where a control point has no influence.
        std::vector<double> m_boneInfluences;
        // Entry i is non-zero for a control point that has a move path.
        std::vector<int> m_movePaths;
    };

    Na3DViewFigureGroup(const std::wstring& name, int kind);
    Na3DViewFigureGroup(const Na3DViewFigureGroup&) = delete;
    Na3DViewFigureGroup& operator=(const Na3DViewFigureGroup&) = delete;
    // Deletes the member records and the children list (not the children: the document's group
    // list owns every node).
    virtual ~Na3DViewFigureGroup();

    // Makes `figure` a member with `data` (owned from now on; may be null) and sets its group.
    virtual void addFigure(Na3DViewFigureBase* figure, OneFigData* data);
    // Drops the membership, clears the figure's group and deletes its record; false when the
    // figure is not a member.
    virtual bool removeFigure(Na3DViewFigureBase* figure);
    // A new copy of the member's record; null when none or not a member.
    OneFigData* copyFigureData(const Na3DViewFigureBase* figure) const;
    // Stores `data` (owned) in place of the member's record; false (and `data` deleted) when the
    // figure is not a member.
    bool replaceFigureData(const Na3DViewFigureBase* figure, OneFigData* data);
    bool hasMember(const Na3DViewFigureBase* figure) const;
    const OneFigData* figureData(const Na3DViewFigureBase* figure) const;
    size_t memberCount() const { return m_members.size(); }

    void addChild(Na3DViewFigureGroup* node);
    void removeChild(Na3DViewFigureGroup* node);
    // The parent drops this node and adopts its children; the node ends with no parent and no
    // children list.
    void unlinkFromTree();

    virtual void setSelectionLock(bool lock) { m_selectionLock = lock; }
    bool isSelectionLocked() const { return m_selectionLock; }
    bool isBone() const { return m_kind >= 1 && m_kind <= 4 && m_bone; }
    bool isJoint() const { return m_kind != 0; }

    // Metaball fusion: 0 no restriction, 1 the node's metaballs fuse only with its descendants'
    // (the node closes its subtree), 2 they fuse only along its line of ancestors and
    // descendants. Changing it changes which metaballs blend; the caller rebuilds the surface.
    int metaballFusion() const { return m_metaballFusion; }
    void setMetaballFusion(int mode) { m_metaballFusion = mode; }

    // Recomputes a member's per-control-point bone data. Plain nodes have none; bone joints of
    // the groups layer override it.
    virtual void rebuildBoneData(Na3DViewFigureBase* figure) { (void)figure; }
    // A new figure of kind 17 that draws and picks this joint; plain nodes have none (null).
    virtual Na3DViewFigureBase* createJointFigure() { return nullptr; }
    // Poses the node for the animation time `t` (0..1), adding the undo records of what changed
    // to `command`. Plain nodes carry no animation; joints of the groups layer override it.
    virtual void applyAnimationAt(NaCommandComposite* command, float t) {
        (void)command;
        (void)t;
    }

    // The document the nodes belong to, set by the document's constructor.
    static CTalvixDoc* s_document;

    std::wstring m_name;
    int m_kind = 0;
    bool m_bone = false;
    bool m_selectionLock = false;
    bool m_eraseMark = false;
    int m_metaballFusion = 0;
    Na3DViewFigureGroup* m_parent = nullptr;
    std::vector<Na3DViewFigureGroup*>* m_children = nullptr;  // absent when empty

private:
    std::vector<std::pair<Na3DViewFigureBase*, OneFigData*>> m_members;
};
