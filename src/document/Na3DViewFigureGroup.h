#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

class CTalvixDoc;
class Na2DNurbsCurve;
class Na3DNurbsCurve;
class Na3DViewFigureBase;
class NaBoneInfPoint;
class NaCommandComposite;

// One node of the document's group and joint tree. Kind 0 is a plain group ("グループ"): a
// named set of member figures. Kinds 1..5 are joints ("関節"): besides their members they
// carry a local frame (centre and two axes), one or two joint values with optional limits, and
// the matrices that turn a change of those values into a movement of the members and of the
// nodes below. Joints of kinds 1..4 can be bones: their members then carry per-control-point
// bone influences (skinning). Joints can be animated by curves over the document's animation
// time, and their members' control points can carry move paths over that time.
//
// Joint kinds and values:
//   1 translation "移動関節"       value1 distance along X in units of |xAxisVector|
//   2 rotation "回転関節"          value1 angle about Z, radians
//   3 scale "拡大関節"             value1 factor along X
//   4 free rotation "自由回転関節" value1 tilt from X, value2 direction about X, radians
//   5 path "移動経路関節"          value1 position along the path, 0..1
//
// The document's group list owns every node. A node owns its member records, the records'
// bone points, bind matrices and move paths, its path and its animation curves; it does not own
// its member figures, parent, children or joint figure.
//
// Matrices act on column vectors and A*B applies B first. R is the rotation with the columns
// xAxis, Y = zAxis x xAxis, zAxis; V the local joint transform of the present values. The five
// matrices are derived data, recomputed by `updateJointMatrices` (constructors,
// `copyPropertiesTo`, `setJointValues`) and never stored in files.
//
// Where the code is:
//   Na3DViewFigureGroup.cpp            construction, tree, members and records, properties
//   Na3DViewFigureGroup_Joint.cpp      joint matrices, value changes, pose application
//   Na3DViewFigureGroup_Bones.cpp      bone influences, binding, bind matrices
//   Na3DViewFigureGroup_Animation.cpp  animation curves and keys, move paths
class Na3DViewFigureGroup {
public:
    // A 3x4 affine matrix stored row by row; the fourth row is implied (0, 0, 0, 1). It maps the
    // position a control point had when it was bound to its present position, as far as one
    // joint is concerned.
    struct BindMatrix {
        double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    };

    // The record of one member figure.
    class OneFigData {
    public:
        OneFigData() = default;
        OneFigData(const OneFigData& other);
        OneFigData& operator=(const OneFigData& other);
        virtual ~OneFigData();
        OneFigData* clone() const { return new OneFigData(*this); }

        // Deletes the bone points and their list and empties the bind matrices.
        void clearBoneData();
        // Deletes every move path and the list.
        void clearMovePaths();
        // The bind matrix of a joint, or null when the record has none for it.
        BindMatrix* findBindMatrix(const Na3DViewFigureGroup* joint);
        const BindMatrix* findBindMatrix(const Na3DViewFigureGroup* joint) const;

        // One entry per control point, in the figure's control-point order; null where the
        // point has no influence. Null list: no bone data.
        std::vector<NaBoneInfPoint*>* m_bonePoints = nullptr;
        // One entry per joint named in any bone point, in the order the joints were first met.
        std::vector<std::pair<Na3DViewFigureGroup*, BindMatrix>> m_bindMatrices;
        // One entry per control point: the point's displacement in the joint's rest-pose local
        // coordinates as a curve over the animation time; null where it has none.
        std::vector<Na3DNurbsCurve*>* m_movePaths = nullptr;
    };

    // Plain group, empty name.
    Na3DViewFigureGroup();
    // Sets the ranges of the kind; a scale joint starts at value 1 (a factor of 0 has no
    // inverse).
    Na3DViewFigureGroup(const std::wstring& name, int kind);
    Na3DViewFigureGroup(const Na3DViewFigureGroup&) = delete;
    Na3DViewFigureGroup& operator=(const Na3DViewFigureGroup&) = delete;
    // Deletes the member records, the children list (not the children), the path and the
    // curves. The members' group pointers are left: the caller removes the members first, or
    // deletes the figures with the node.
    virtual ~Na3DViewFigureGroup();

    // ---- members -------------------------------------------------------------------------
    // Members keep the order in which they were added. A figure is a member of at most one node
    // and its getGroup answers that node; these operations keep both sides in step.

    // Makes `figure` a member with `data` (owned from now on; may be null). A figure that is
    // already a member takes the new record in place of its old one.
    virtual void addFigure(Na3DViewFigureBase* figure, OneFigData* data);
    // A member with a record that takes over `bonePoints` (may be null) and copies of the bind
    // matrices; no move paths.
    void addFigureWithData(Na3DViewFigureBase* figure, std::vector<NaBoneInfPoint*>* bonePoints,
                           const std::vector<std::pair<Na3DViewFigureGroup*, BindMatrix>>& binds);
    // A member with an empty record; with `withBoneData` on a bone joint, the record gets the
    // influences that `rebindMember` computes.
    void addFigure(Na3DViewFigureBase* figure, bool withBoneData);
    // False when not a member; else clears the figure's group and deletes its record.
    virtual bool removeFigure(Na3DViewFigureBase* figure);
    // False when there are no members.
    bool removeAllFigures();
    bool clearFigures() { return removeAllFigures(); }
    int getFigureCount() const { return static_cast<int>(memberCount()); }
    size_t memberCount() const { return m_members.size() - m_vacant; }
    // Clears `out`, then appends the members in member order.
    void getFigures(std::vector<Na3DViewFigureBase*>& out) const;
    void selectFigures(bool select);
    // Hiding also clears the members' selected flags.
    void showFigures(bool show);
    bool hasMember(const Na3DViewFigureBase* figure) const;

    // Records: a figure that is not a member gives false (or null) and nothing changes.
    bool findFigureData(const Na3DViewFigureBase* figure, OneFigData*& data) const;
    const OneFigData* figureData(const Na3DViewFigureBase* figure) const;
    // Deep copy into `out` (only for members that have a record).
    bool getFigureData(const Na3DViewFigureBase* figure, OneFigData& out) const;
    // A new deep copy, or null when none or not a member.
    OneFigData* copyFigureData(const Na3DViewFigureBase* figure) const;
    // Stores a copy of `data` in place of the member's record.
    bool setFigureData(const OneFigData& data, const Na3DViewFigureBase* figure);
    // Stores `data` (owned) in place of the member's record; false (and `data` deleted) when the
    // figure is not a member.
    bool replaceFigureData(const Na3DViewFigureBase* figure, OneFigData* data);
    // A new list with a deep copy of every member's record (null where none), in member order;
    // the caller owns it.
    std::vector<OneFigData*>* cloneAllFigureData() const;
    // Member i takes entry i of the list (ownership passes); the list must have one entry per
    // member. The list object itself stays the caller's.
    void restoreAllFigureData(std::vector<OneFigData*>& list);
    // Exchanges the members' records with the list's, position by position (no copies).
    void swapAllFigureData(std::vector<OneFigData*>& list);
    // The bind matrices of every member record (empty where a member has none), in member
    // order: all that a pose change alters in the records.
    using BindList = std::vector<std::pair<Na3DViewFigureGroup*, BindMatrix>>;
    std::vector<BindList> copyBindMatrices() const;
    // Exchanges the members' bind matrices with the lists', position by position.
    void swapBindMatrices(std::vector<BindList>& lists);
    // A joint with at least one member record that holds move paths.
    bool hasMovePaths() const;

    // ---- tree ---------------------------------------------------------------------------
    // Neither sets the child's parent: callers do.
    void addChild(Na3DViewFigureGroup* node);
    void removeChild(Na3DViewFigureGroup* node);
    // The same for many nodes at once, each list searched once instead of once a node: appends
    // in order those not yet children; removes those listed, keeping the others' order.
    void addChildren(const std::vector<Na3DViewFigureGroup*>& nodes);
    void removeChildren(const std::unordered_set<const Na3DViewFigureGroup*>& nodes);
    // The parent drops this node and adopts its children; the node ends with no parent and no
    // children list. Members stay.
    void unlinkFromTree();
    // Every descendant (not the node): children are stacked in list order and the top is taken
    // first, so the last child and its subtree come first.
    void collectDescendants(std::vector<Na3DViewFigureGroup*>& out) const;
    // The chain of bones through this node: from the topmost consecutive bone above it, that
    // joint and its descendants, descending only below bones (joints below a bone that are no
    // bones are included as leaves). Empty unless the node is a bone.
    void collectBoneChain(std::vector<Na3DViewFigureGroup*>& out) const;
    // The topmost node of the run of consecutive bones that holds this node; the node itself
    // when it is no bone.
    Na3DViewFigureGroup* boneChainRoot();
    void setChildList(const std::vector<Na3DViewFigureGroup*>& list);
    void dropChildList();
    const std::vector<Na3DViewFigureGroup*>* children() const { return m_children; }
    Na3DViewFigureGroup* parent() const { return m_parent; }

    // ---- properties ----------------------------------------------------------------------
    // Every setter below refreshes the joint figure (when there is one).
    int getKind() const { return m_kind; }
    // Kind 0 drops the joint figure link. Ranges and path are left as they are.
    void setKind(const int& kind);
    virtual void setSelectionLock(bool lock) { m_selectionLock = lock; }
    bool isSelectionLocked() const { return m_selectionLock; }
    void setCentre(const Na3DPoint& centre);
    // Stores only: no matrix is recomputed and nothing moves.
    void setValues(double value1, double value2);
    void setRange1(double min, double max);
    void setRange2(double min, double max);
    void setBoneJoint(bool bone);
    void setBoneWeights(float origin, float tip);
    void setUseLimits(bool use);
    void setIKLock(bool lock);
    void setFollowPath(bool follow);
    // Kind 5 only: a copy of the curve becomes the path.
    void setPath(const Na3DNurbsCurve& curve);
    // False and no change when |v| < NaEpsilon.
    bool setXAxis(const Na3DPoint& v);
    bool setZAxis(const Na3DPoint& v);
    // Kind 5 only: the centre moves to the curve's start, the frame becomes the world frame and
    // the path is the curve relative to the centre.
    void setPathFromCurve(const Na3DNurbsCurve& curve);
    void setJointFigure(Na3DViewFigureBase* figure) { m_jointFigure = figure; }
    Na3DViewFigureBase* getJointFigure() const { return m_jointFigure; }
    // Metaball fusion: 0 "制限なし", 1 "子孫と融合", 2 "先祖/子孫と融合". Stores only; the
    // caller rebuilds the metaball surface.
    int metaballFusion() const { return m_metaballFusion; }
    void setMetaballFusion(int mode) { m_metaballFusion = mode; }
    // Copies every property (not members, parent or children) and recomputes `other`'s
    // matrices.
    void copyPropertiesTo(Na3DViewFigureGroup& other) const;
    // Lets the joint figure mirror the node again.
    void refreshJointFigure();

    bool isBone() const { return m_kind >= 1 && m_kind <= 4 && m_boneJoint; }
    bool isJoint() const { return m_kind != 0; }
    bool hasAnimation() const { return m_animationCurve1 || m_animationCurve2; }
    void getPoseMatrices(const Na3DTMatrix*& unpose, const Na3DTMatrix*& pose) const {
        unpose = &m_unposeMatrix;
        pose = &m_poseMatrix;
    }
    const Na3DNurbsCurve* getPath() const { return m_path; }

    // ---- joint matrices and value changes (Na3DViewFigureGroup_Joint.cpp) ----------------
    void updateJointMatrices();
    // The world transform by which point q moves when the values change to (a, b): relative
    // measures from the present values, absolute from the rest pose.
    void getPointTransform(Na3DTMatrix& out, const Na3DPoint& q, double a, double b,
                           bool absolute) const;
    void getJointTransform(Na3DTMatrix& out, double a, double b, bool absolute) const;
    void setDeltaMatrix(const Na3DTMatrix& m, bool recursive);
    // The deltas of the children's subtrees and of this node for new values; stores the values
    // (a scale factor never closer to 0 than 0.001).
    void setJointDelta(double a, double b);
    // Sets the values and moves everything that depends on them; no undo records, no clamp.
    void applyJointValues(double a, double b);
    // The same as an undoable step (clamped to the limits when they are on): appends the undo
    // records to `composite`; with `recordKeys` the new values become animation keys at the
    // document's time. `time` is the animation time of the move paths.
    void setJointValues(NaCommandComposite* composite, double a, double b, bool recordKeys,
                        double time);
    // The values of the animation curves at time t clamped to the limits; false for a plain
    // group or when a curve has no value there.
    bool animationValuesAt(float t, double& a, double& b) const;
    // Poses the nodes for animation time t as `applyAnimationAt` node by node would, without
    // undo records (playing and showing frames): the frames follow value by value, and each
    // member figure then moves once, by all its node went through.
    static void poseAnimationAt(const std::vector<Na3DViewFigureGroup*>& nodes, float t);
    // The solver's step: sets the values and moves the frames of the descendants only.
    void solveStep(double a, double b);
    // Moves the frame by the node's delta matrix (centre and axes; axis lengths kept).
    void moveFrameByDelta();

    // ---- bones (Na3DViewFigureGroup_Bones.cpp) --------------------------------------------
    // For every bind matrix B of every member record: B := joint.delta * B.
    void accumulateBindMatrices();
    // Bone joints: every bind matrix of members with bone points and the member itself are
    // transformed by m (the joint was moved as a whole).
    void transformBoundMembers(const Na3DTMatrix& m);
    // The influences of a point from the nearest bone of the chain below this bone joint; null
    // when the node is no bone or no bone has length.
    NaBoneInfPoint* computeBoneInfluence(const Na3DPoint& point);
    // Rebuilds a member's bone points (move paths stay) on a bone joint with members.
    void rebindMember(Na3DViewFigureBase* figure);
    void rebindAllMembers();
    // The figure interface's hook after a member's vertices changed.
    virtual void rebuildBoneData(Na3DViewFigureBase* figure) { rebindMember(figure); }

    // ---- animation (Na3DViewFigureGroup_Animation.cpp) ------------------------------------
    // The curves (either may be null) and their display ranges; without curve 1 the ranges
    // are defaults by kind.
    void getAnimationData(const Na2DNurbsCurve*& curve1, float& top1, float& bottom1,
                          const Na2DNurbsCurve*& curve2, float& top2, float& bottom2) const;
    // Takes ownership of the new curves (deleting the old ones first: the node's own curves
    // must not be passed back) and widens the ranges to cover them.
    void setAnimationData(Na2DNurbsCurve* curve1, float top1, float bottom1,
                          Na2DNurbsCurve* curve2, float top2, float bottom2);
    void fitAnimationRanges();
    // Flat cubic curves at the present values (time 0..1).
    void makeConstantAnimationCurves(Na2DNurbsCurve& curve1, Na2DNurbsCurve& curve2) const;
    // The parameter at which the curve's x equals t; false when there is none.
    static bool findAnimationCurveParameter(const Na2DNurbsCurve& curve, double& u, double t);
    // Makes the curve take `value` at parameter u (inserting a key when no control point lies
    // there); the control points' x stays non-decreasing.
    static void setAnimationKey(Na2DNurbsCurve& curve, double u, double value);
    // The present values become keys at the document's animation time.
    void recordAnimationKeys(NaCommandComposite* composite);
    // Sets the values from the curves at time t (undoable, into `composite`).
    virtual void applyAnimationAt(NaCommandComposite* composite, float t);
    // Move paths of a member's control points: records world displacements at the node's path
    // parameter / gives the world displacement of each listed point at that parameter.
    void recordMovePathKeys(Na3DViewFigureBase* figure, const std::vector<Na3DPoint>& displacements,
                            const std::vector<int>& indices);
    void evaluateMovePaths(Na3DViewFigureBase* figure, std::vector<Na3DPoint>& displacements,
                           const std::vector<int>& indices);

    // ---- joint figure ------------------------------------------------------------------
    // A new figure of kind 17 that shows this joint (null for a plain group or while no figure
    // family registered the joint kind).
    virtual Na3DViewFigureBase* createJointFigure();
    // Registered by the joint figure family: how to make the figure of a node, and how a figure
    // mirrors its node again.
    using JointFigureFactory = Na3DViewFigureBase* (*)(Na3DViewFigureGroup* node);
    using JointFigureRefresh = void (*)(Na3DViewFigureBase* figure, Na3DViewFigureGroup* node);
    static void setJointFigureHooks(JointFigureFactory factory, JointFigureRefresh refresh);

    // The document the nodes belong to, set by the document's constructor.
    static CTalvixDoc* s_document;

    // ---- data (named as the node's fields; see the class comment) -----------------------
    // Scratch word of the tree operations (a mark, or a list index while a tree is built);
    // every user sets it to 0 on all nodes first. Not stored.
    uint32_t m_marked = 0;
    bool m_selectionLock = false;
    std::wstring m_name;
    Na3DViewFigureGroup* m_parent = nullptr;
    std::vector<Na3DViewFigureGroup*>* m_children = nullptr;  // absent when empty
    int m_kind = 0;
    Na3DPoint m_xAxisVector{1, 0, 0};
    Na3DPoint m_zAxisVector{0, 0, 1};
    Na3DPoint m_xAxis{1, 0, 0};
    Na3DPoint m_zAxis{0, 0, 1};
    Na3DPoint m_centre{0, 0, 0};
    double m_value1 = 0;
    double m_value2 = 0;
    bool m_boneJoint = false;
    float m_originWeight = 0;
    float m_tipWeight = 0;
    bool m_useLimits = false;
    bool m_ikLocked = false;
    double m_min1 = 0, m_max1 = 0;
    double m_min2 = 0, m_max2 = 0;
    Na3DTMatrix m_deltaMatrix;
    Na3DTMatrix m_unposeMatrix;
    Na3DTMatrix m_poseMatrix;
    Na3DTMatrix m_worldToJoint;
    Na3DTMatrix m_jointToWorld;
    double m_pathParameter = 0;
    Na3DNurbsCurve* m_path = nullptr;
    bool m_followPath = true;
    Na2DNurbsCurve* m_animationCurve1 = nullptr;
    Na2DNurbsCurve* m_animationCurve2 = nullptr;
    float m_rangeTop1 = 0, m_rangeBottom1 = 0;
    float m_rangeTop2 = 0, m_rangeBottom2 = 0;
    int m_metaballFusion = 0;

private:
    void setRangesByKind();
    void clampToLimits(double& a, double& b) const;
    // The local transform V of the present values and its inverse.
    void localTransform(Na3DTMatrix& v, Na3DTMatrix& vinv) const;
    // The path position and direction angles at the parameter of value v.
    bool pathFrame(double v, Na3DPoint& p, double& ay, double& az) const;
    // The move along the path from its frame at value `from` to its frame at value `to`: turned
    // with the path when the group follows it, else only carried. False without both frames.
    bool pathMove(Na3DTMatrix& out, double from, double to) const;
    // The member's record, a new empty one when it has none; null when it is not a member.
    OneFigData* recordToFill(const Na3DViewFigureBase* figure);
    // value1 of a scale joint as a usable factor (never 0).
    double scaleFactor() const;
    // Conj(w) = T(c) R w R^T T(-c).
    Na3DTMatrix conjugate(const Na3DTMatrix& w) const;
    void frameRotation(Na3DTMatrix& r) const;

    // A member's place in m_members, or null when it is none.
    std::pair<Na3DViewFigureBase*, OneFigData*>* memberEntry(const Na3DViewFigureBase* figure);
    const std::pair<Na3DViewFigureBase*, OneFigData*>* memberEntry(
        const Na3DViewFigureBase* figure) const;
    // Closes the places removed members left, keeping the order of the others.
    void closeVacantPlaces();

    // The members in member order. Removing one leaves its place vacant ({null, null}) until
    // vacant places are half of the list, so that removing many members one by one does not
    // move the rest each time; every walk over the list passes vacant places by.
    std::vector<std::pair<Na3DViewFigureBase*, OneFigData*>> m_members;
    // Each member's position in m_members, so that finding a member does not scan the list.
    std::unordered_map<const Na3DViewFigureBase*, size_t> m_memberAt;
    size_t m_vacant = 0;
    Na3DViewFigureBase* m_jointFigure = nullptr;

    static JointFigureFactory s_jointFigureFactory;
    static JointFigureRefresh s_jointFigureRefresh;
};
