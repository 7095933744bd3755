// Construction, tree, members and their records, properties.
#include "document/Na3DViewFigureGroup.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureBase.h"
#include "document/NaBoneInfPoint.h"
#include "foundation/NaTolerance.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

CTalvixDoc* Na3DViewFigureGroup::s_document = nullptr;
// Both hooks stay null until setJointFigureHooks installs them; until then createJointFigure
// returns null and refreshJointFigure does nothing.
Na3DViewFigureGroup::JointFigureFactory Na3DViewFigureGroup::s_jointFigureFactory = nullptr;
Na3DViewFigureGroup::JointFigureRefresh Na3DViewFigureGroup::s_jointFigureRefresh = nullptr;

// ---- OneFigData ------------------------------------------------------------------------------

Na3DViewFigureGroup::OneFigData::OneFigData(const OneFigData& other) {
    *this = other;
}

// Deep copy: the bone points and move paths are cloned, so both objects can later delete their
// own. Null entries are copied as null, which keeps the index of each entry the same as in the
// source.
Na3DViewFigureGroup::OneFigData& Na3DViewFigureGroup::OneFigData::operator=(
    const OneFigData& other) {
    // Without this test a self-assignment would delete the very data it is about to copy.
    if (this == &other) return *this;
    clearBoneData();
    clearMovePaths();
    if (other.m_bonePoints) {
        m_bonePoints = new std::vector<NaBoneInfPoint*>();
        m_bonePoints->reserve(other.m_bonePoints->size());
        for (const NaBoneInfPoint* p : *other.m_bonePoints)
            m_bonePoints->push_back(p ? new NaBoneInfPoint(*p) : nullptr);
    }
    // The matrices are copied by value, but the joints they are keyed by remain the same group
    // pointers; those groups are not owned here.
    m_bindMatrices = other.m_bindMatrices;
    if (other.m_movePaths) {
        m_movePaths = new std::vector<Na3DNurbsCurve*>();
        m_movePaths->reserve(other.m_movePaths->size());
        for (const Na3DNurbsCurve* c : *other.m_movePaths)
            m_movePaths->push_back(c ? new Na3DNurbsCurve(*c) : nullptr);
    }
    return *this;
}

Na3DViewFigureGroup::OneFigData::~OneFigData() {
    clearBoneData();
    clearMovePaths();
}

// Drops the bone points together with the bind matrices, while the move paths stay; clearMovePaths
// handles those separately.
void Na3DViewFigureGroup::OneFigData::clearBoneData() {
    if (m_bonePoints) {
        for (NaBoneInfPoint* p : *m_bonePoints) delete p;
        delete m_bonePoints;
        m_bonePoints = nullptr;
    }
    m_bindMatrices.clear();
}

void Na3DViewFigureGroup::OneFigData::clearMovePaths() {
    if (!m_movePaths) return;
    for (Na3DNurbsCurve* c : *m_movePaths) delete c;
    delete m_movePaths;
    m_movePaths = nullptr;
}

// Linear search by joint address. The result points into m_bindMatrices, so it must not be kept
// across a change of that list; null means that the joint has no matrix here.
Na3DViewFigureGroup::BindMatrix* Na3DViewFigureGroup::OneFigData::findBindMatrix(
    const Na3DViewFigureGroup* joint) {
    for (auto& e : m_bindMatrices)
        if (e.first == joint) return &e.second;
    return nullptr;
}

const Na3DViewFigureGroup::BindMatrix* Na3DViewFigureGroup::OneFigData::findBindMatrix(
    const Na3DViewFigureGroup* joint) const {
    for (const auto& e : m_bindMatrices)
        if (e.first == joint) return &e.second;
    return nullptr;
}

// ---- construction ----------------------------------------------------------------------------

Na3DViewFigureGroup::Na3DViewFigureGroup() {
    updateJointMatrices();
}

Na3DViewFigureGroup::Na3DViewFigureGroup(const std::wstring& name, int kind)
    : m_name(name), m_kind(kind) {
    setRangesByKind();
    // The first range of kind 3 is 1..10, so its value has to start at 1 to lie inside it.
    if (kind == 3) m_value1 = 1.0;
    updateJointMatrices();
}

// Gives both value ranges their defaults for kinds 0 to 5; another kind keeps the ranges it
// already has. For example, kind 2 gets -pi..pi for the first value and 0..pi for the second.
void Na3DViewFigureGroup::setRangesByKind() {
    constexpr double pi = NaPi;
    switch (m_kind) {
        case 0:
            m_min1 = 0, m_max1 = 0, m_min2 = -pi, m_max2 = pi;
            break;
        case 1:
            m_min1 = 0, m_max1 = 1, m_min2 = -pi, m_max2 = pi;
            break;
        case 2:
            m_min1 = -pi, m_max1 = pi, m_min2 = 0, m_max2 = pi;
            break;
        case 3:
            m_min1 = 1, m_max1 = 10, m_min2 = -pi, m_max2 = pi;
            break;
        case 4:
            m_min1 = 0, m_max1 = pi, m_min2 = -pi, m_max2 = pi;
            break;
        case 5:
            m_min1 = 0, m_max1 = 1, m_min2 = -pi, m_max2 = pi;
            break;
        default:
            break;
    }
}

Na3DViewFigureGroup::~Na3DViewFigureGroup() {
    // Members are not touched: they may already be gone when the whole document is dropped.
    for (auto& m : m_members) delete m.second;
    // This frees the list, not the child groups. The parent's list is not touched either, so a
    // group that goes away while its tree lives on has to be taken out first with unlinkFromTree.
    delete m_children;
    delete m_path;
    delete m_animationCurve1;
    delete m_animationCurve2;
}

void Na3DViewFigureGroup::setJointFigureHooks(JointFigureFactory factory,
                                              JointFigureRefresh refresh) {
    s_jointFigureFactory = factory;
    s_jointFigureRefresh = refresh;
}

// Hands the new figure to the caller without storing it in m_jointFigure. Kind 0 has no joint
// figure and gives null.
Na3DViewFigureBase* Na3DViewFigureGroup::createJointFigure() {
    if (m_kind == 0 || !s_jointFigureFactory) return nullptr;
    return s_jointFigureFactory(this);
}

void Na3DViewFigureGroup::refreshJointFigure() {
    if (m_jointFigure && s_jointFigureRefresh) s_jointFigureRefresh(m_jointFigure, this);
}

// ---- members ---------------------------------------------------------------------------------

std::pair<Na3DViewFigureBase*, Na3DViewFigureGroup::OneFigData*>* Na3DViewFigureGroup::memberEntry(
    const Na3DViewFigureBase* figure) {
    // m_memberAt maps a figure to its index in m_members. An index survives growth of the vector,
    // whereas the returned pointer holds only until members are added or places are closed.
    const auto it = m_memberAt.find(figure);
    return it == m_memberAt.end() ? nullptr : &m_members[it->second];
}

const std::pair<Na3DViewFigureBase*, Na3DViewFigureGroup::OneFigData*>*
Na3DViewFigureGroup::memberEntry(const Na3DViewFigureBase* figure) const {
    const auto it = m_memberAt.find(figure);
    return it == m_memberAt.end() ? nullptr : &m_members[it->second];
}

// Removal leaves {null, null} places behind; this closes them in one pass, keeping the members'
// order. With [A, -, B, -, C], A stays at 0, B moves from 2 to 1, C from 4 to 2, and the list is
// cut to 3.
void Na3DViewFigureGroup::closeVacantPlaces() {
    if (m_vacant == 0) return;
    size_t to = 0;
    for (size_t from = 0; from < m_members.size(); ++from) {
        if (!m_members[from].first) continue;
        if (to != from) {
            // The data pointer moves without being cloned. The old place is either overwritten
            // later in the pass or cut off by the resize, so the data keeps a single owner.
            m_members[to] = m_members[from];
            // The index must follow the move, or later lookups of this figure would reach another
            // member's entry.
            m_memberAt[m_members[to].first] = to;
        }
        ++to;
    }
    m_members.resize(to);
    m_vacant = 0;
}

// Takes ownership of `data`, which may be null. A figure that is already a member keeps its place
// and has its data replaced, so a figure is listed once at most.
void Na3DViewFigureGroup::addFigure(Na3DViewFigureBase* figure, OneFigData* data) {
    if (auto* m = memberEntry(figure)) {
        // Handing in the data the member already holds is allowed; deleting it then would leave a
        // dangling pointer.
        if (m->second != data) delete m->second;
        m->second = data;
        figure->setGroup(this);
        return;
    }
    // The size before the append is the index the new entry gets, so this has to come before the
    // emplace_back.
    m_memberAt.emplace(figure, m_members.size());
    m_members.emplace_back(figure, data);
    figure->setGroup(this);
}

void Na3DViewFigureGroup::addFigureWithData(
    Na3DViewFigureBase* figure, std::vector<NaBoneInfPoint*>* bonePoints,
    const std::vector<std::pair<Na3DViewFigureGroup*, BindMatrix>>& binds) {
    // The bone point vector is adopted along with its points, so the caller must not delete it
    // afterwards; the bind matrices are copied.
    auto* data = new OneFigData();
    data->m_bonePoints = bonePoints;
    data->m_bindMatrices = binds;
    addFigure(figure, data);
}

void Na3DViewFigureGroup::addFigure(Na3DViewFigureBase* figure, bool withBoneData) {
    // An existing member loses its present data here and starts again with an empty record; bone
    // data is rebuilt only when asked for and when this group is a bone.
    addFigure(figure, new OneFigData());
    if (withBoneData && isBone()) rebindMember(figure);
}

// Empties the figure's place instead of erasing it, so the indices of the members behind it stay
// valid and no shifting is needed. The figure itself is not deleted, only its data.
bool Na3DViewFigureGroup::removeFigure(Na3DViewFigureBase* figure) {
    const auto it = m_memberAt.find(figure);
    if (it == m_memberAt.end()) return false;
    auto& m = m_members[it->second];
    delete m.second;
    m = {nullptr, nullptr};
    m_memberAt.erase(it);
    ++m_vacant;
    // Vacant places at the end go at once; the others once they are half of the list.
    while (!m_members.empty() && !m_members.back().first) {
        m_members.pop_back();
        // The counter must drop with each place removed, as it has to equal the number of empty
        // places still in the list.
        --m_vacant;
    }
    // Closing is put off until more than 16 places, and more than half of the list, are vacant.
    // With 40 places, 20 vacant ones stay (40 > 40 fails) and the 21st triggers it. Since members
    // can shift here, positions in m_members must not be kept across a removal.
    if (m_vacant > 16 && 2 * m_vacant > m_members.size()) closeVacantPlaces();
    figure->setGroup(nullptr);
    return true;
}

// Detaches the figures and deletes their data, but not the figures. Returns false when there was
// no member to remove.
bool Na3DViewFigureGroup::removeAllFigures() {
    if (memberCount() == 0) return false;
    for (auto& m : m_members) {
        if (!m.first) continue;
        m.first->setGroup(nullptr);
        delete m.second;
    }
    m_members.clear();
    m_memberAt.clear();
    m_vacant = 0;
    return true;
}

// Lists the members in their stored order, skipping vacant places. cloneAllFigureData and
// copyBindMatrices walk the same way, so entry i of their lists belongs to figure i here, as long
// as the membership is unchanged.
void Na3DViewFigureGroup::getFigures(std::vector<Na3DViewFigureBase*>& out) const {
    out.clear();
    out.reserve(memberCount());
    for (const auto& m : m_members)
        if (m.first) out.push_back(m.first);
}

void Na3DViewFigureGroup::selectFigures(bool select) {
    // Going through setSelected lets a figure refuse, for instance while it is hidden.
    for (auto& m : m_members)
        if (m.first) m.first->setSelected(select);
}

void Na3DViewFigureGroup::showFigures(bool show) {
    for (auto& m : m_members) {
        if (!m.first) continue;
        m.first->m_shown = show;
        // A hidden figure must not stay selected. The flag is written directly because setSelected
        // refuses changes while the figure is hidden, which it already is at this point. Showing
        // it again does not bring the selection back.
        if (!show) m.first->m_selected = false;
    }
}

bool Na3DViewFigureGroup::hasMember(const Na3DViewFigureBase* figure) const {
    return m_memberAt.count(figure) != 0;
}

// True means that the figure is a member, even if `data` comes back null because the member has no
// record. On false, `data` is left as it was.
bool Na3DViewFigureGroup::findFigureData(const Na3DViewFigureBase* figure,
                                         OneFigData*& data) const {
    const auto* m = memberEntry(figure);
    if (!m) return false;
    data = m->second;
    return true;
}

// Null stands for both a non-member and a member without data; findFigureData tells the two apart.
const Na3DViewFigureGroup::OneFigData* Na3DViewFigureGroup::figureData(
    const Na3DViewFigureBase* figure) const {
    OneFigData* d = nullptr;
    findFigureData(figure, d);
    return d;
}

// Fills `out` with a deep copy that the caller may change freely. A member without data yields an
// empty record and still returns true; for a non-member `out` is untouched.
bool Na3DViewFigureGroup::getFigureData(const Na3DViewFigureBase* figure, OneFigData& out) const {
    OneFigData* d = nullptr;
    if (!findFigureData(figure, d)) return false;
    if (d)
        out = *d;
    else
        out = OneFigData();
    return true;
}

// The caller owns the clone. Null is returned for a non-member as well as for a member without
// data.
Na3DViewFigureGroup::OneFigData* Na3DViewFigureGroup::copyFigureData(
    const Na3DViewFigureBase* figure) const {
    const OneFigData* d = figureData(figure);
    return d ? d->clone() : nullptr;
}

// Copies `data` into the member's record, so the caller keeps its own, in contrast to
// replaceFigureData, which takes the pointer over.
bool Na3DViewFigureGroup::setFigureData(const OneFigData& data, const Na3DViewFigureBase* figure) {
    auto* m = memberEntry(figure);
    if (!m) return false;
    if (m->second)
        *m->second = data;
    else
        m->second = new OneFigData(data);
    return true;
}

bool Na3DViewFigureGroup::replaceFigureData(const Na3DViewFigureBase* figure, OneFigData* data) {
    auto* m = memberEntry(figure);
    if (!m) {
        // Ownership passes to this call even when it fails, so the record is deleted here rather
        // than leaked.
        delete data;
        return false;
    }
    if (m->second != data) delete m->second;
    m->second = data;
    return true;
}

// The caller owns both the list and its records. A member without data adds a null entry, so that
// positions still match the members.
std::vector<Na3DViewFigureGroup::OneFigData*>* Na3DViewFigureGroup::cloneAllFigureData() const {
    auto* list = new std::vector<OneFigData*>();
    list->reserve(memberCount());
    for (const auto& m : m_members)
        if (m.first) list->push_back(m.second ? m.second->clone() : nullptr);
    return list;
}

// Puts back a list made by cloneAllFigureData and takes over its records. Matching is by position
// alone, so the group must hold the same members in the same order as when the list was made.
void Na3DViewFigureGroup::restoreAllFigureData(std::vector<OneFigData*>& list) {
    // Vacant places have to go first, because the list has none. With members [A, -, B] and
    // records [a, b], b would otherwise land in the empty place instead of at B.
    closeVacantPlaces();
    const size_t n = std::min(list.size(), m_members.size());
    for (size_t i = 0; i < n; ++i) {
        if (m_members[i].second != list[i]) delete m_members[i].second;
        m_members[i].second = list[i];
    }
    // Entries without a member (the list does not fit) are not leaked.
    for (size_t i = n; i < list.size(); ++i) delete list[i];
    // The records now belong to the members; emptying the list keeps its holder from deleting them
    // again.
    list.clear();
}

// Exchanges records by position without copying. The list then holds the former ones, so a second
// call with the same list and members undoes the first. Entries beyond the shorter side stay where
// they are.
void Na3DViewFigureGroup::swapAllFigureData(std::vector<OneFigData*>& list) {
    closeVacantPlaces();
    const size_t n = std::min(list.size(), m_members.size());
    for (size_t i = 0; i < n; ++i) std::swap(m_members[i].second, list[i]);
}

// Copies just the bind matrices, which is lighter than cloning whole records. A member without
// data contributes an empty list to keep the positions aligned.
std::vector<Na3DViewFigureGroup::BindList> Na3DViewFigureGroup::copyBindMatrices() const {
    std::vector<BindList> lists;
    lists.reserve(memberCount());
    for (const auto& m : m_members)
        if (m.first) lists.push_back(m.second ? m.second->m_bindMatrices : BindList());
    return lists;
}

// The counterpart of copyBindMatrices: calling it twice restores the first state. A member without
// data is skipped, and its entry in `lists` stays unchanged.
void Na3DViewFigureGroup::swapBindMatrices(std::vector<BindList>& lists) {
    closeVacantPlaces();
    const size_t n = std::min(lists.size(), m_members.size());
    for (size_t i = 0; i < n; ++i)
        if (m_members[i].second) std::swap(m_members[i].second->m_bindMatrices, lists[i]);
}

bool Na3DViewFigureGroup::hasMovePaths() const {
    // Kinds outside 1..5 answer false even if a member's record holds move paths.
    if (m_kind < 1 || m_kind > 5) return false;
    return std::any_of(m_members.begin(), m_members.end(),
                       [](const auto& m) { return m.second && m.second->m_movePaths; });
}

// ---- tree ------------------------------------------------------------------------------------

void Na3DViewFigureGroup::addChild(Na3DViewFigureGroup* node) {
    // The list exists only while there are children: it is made on demand and dropped when it runs
    // empty. The node's m_parent is not set here, so the caller has to keep both directions in
    // step.
    if (!m_children) m_children = new std::vector<Na3DViewFigureGroup*>();
    if (std::find(m_children->begin(), m_children->end(), node) == m_children->end())
        m_children->push_back(node);
}

// Removes the link from this side only; the node keeps its m_parent. A node that is not in the
// list is ignored.
void Na3DViewFigureGroup::removeChild(Na3DViewFigureGroup* node) {
    if (!m_children) return;
    auto it = std::find(m_children->begin(), m_children->end(), node);
    if (it != m_children->end()) m_children->erase(it);
    if (m_children->empty()) dropChildList();
}

void Na3DViewFigureGroup::addChildren(const std::vector<Na3DViewFigureGroup*>& nodes) {
    if (nodes.empty()) return;
    if (!m_children) m_children = new std::vector<Na3DViewFigureGroup*>();
    // The set replaces addChild's search through the list for each node, which would grow
    // quadratic for many nodes. It also filters out repeats within `nodes`.
    std::unordered_set<const Na3DViewFigureGroup*> present(m_children->begin(), m_children->end());
    for (Na3DViewFigureGroup* node : nodes)
        if (present.insert(node).second) m_children->push_back(node);
}

void Na3DViewFigureGroup::removeChildren(
    const std::unordered_set<const Na3DViewFigureGroup*>& nodes) {
    if (!m_children) return;
    // One pass over the list removes all the given nodes, with the order of the remaining children
    // kept.
    std::erase_if(*m_children, [&](const Na3DViewFigureGroup* c) { return nodes.count(c) != 0; });
    if (m_children->empty()) dropChildList();
}

// Takes this group out and hands its children to its parent, behind the children already there.
// With P holding [A, N, B] and N holding [C, D], unlinking N leaves P with [A, B, C, D]. Without a
// parent, the children become roots.
void Na3DViewFigureGroup::unlinkFromTree() {
    if (m_parent) m_parent->removeChild(this);
    if (m_children) {
        for (Na3DViewFigureGroup* child : *m_children) {
            child->m_parent = m_parent;
            if (m_parent) m_parent->addChild(child);
        }
        dropChildList();
    }
    // This comes last because the loop above still needs the old parent.
    m_parent = nullptr;
}

// Walks the tree with an explicit stack, so deep trees cost no recursion. A parent comes before
// its descendants, but siblings come out last first: children [A, B], with C under A, give B, A,
// C. This group itself is not included.
void Na3DViewFigureGroup::collectDescendants(std::vector<Na3DViewFigureGroup*>& out) const {
    out.clear();
    std::vector<Na3DViewFigureGroup*> stack;
    if (m_children) stack.assign(m_children->begin(), m_children->end());
    while (!stack.empty()) {
        Na3DViewFigureGroup* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        if (n->m_children) stack.insert(stack.end(), n->m_children->begin(), n->m_children->end());
    }
}

// Climbs as long as the parents are bones and returns the topmost of that unbroken run. With a
// non-bone R above bones A, B, C, calling it on C gives A. A group that is no bone returns itself.
Na3DViewFigureGroup* Na3DViewFigureGroup::boneChainRoot() {
    Na3DViewFigureGroup* root = this;
    for (Na3DViewFigureGroup* p = m_parent; p && p->isBone(); p = p->m_parent) root = p;
    return isBone() ? root : this;
}

// Collects the whole chain from its root, whichever of its bones is asked; for a group that is no
// bone, `out` ends up empty.
void Na3DViewFigureGroup::collectBoneChain(std::vector<Na3DViewFigureGroup*>& out) const {
    out.clear();
    if (!isBone()) return;
    Na3DViewFigureGroup* top = const_cast<Na3DViewFigureGroup*>(this)->boneChainRoot();
    std::vector<Na3DViewFigureGroup*> stack{top};
    while (!stack.empty()) {
        Na3DViewFigureGroup* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        // A joint that is no bone is listed as an end of the chain, but nothing below it is
        // visited.
        if (!n->isBone() || !n->m_children) continue;
        // Children of kind 0 are left out along with everything below them.
        for (Na3DViewFigureGroup* c : *n->m_children)
            if (c->m_kind != 0) stack.push_back(c);
    }
}

// Replaces the list as given: repeats are not filtered and the nodes' m_parent is not set. An
// empty list ends as a null m_children, as elsewhere.
void Na3DViewFigureGroup::setChildList(const std::vector<Na3DViewFigureGroup*>& list) {
    if (!m_children) m_children = new std::vector<Na3DViewFigureGroup*>();
    *m_children = list;
    if (m_children->empty()) dropChildList();
}

void Na3DViewFigureGroup::dropChildList() {
    delete m_children;
    m_children = nullptr;
}

// ---- properties ------------------------------------------------------------------------------

void Na3DViewFigureGroup::setKind(const int& kind) {
    // The value ranges are left alone; setRangesByKind is not run for the new kind.
    m_kind = kind;
    // The pointer is only forgotten, not deleted, so the figure has to be dealt with by whoever
    // holds it.
    if (kind == 0) m_jointFigure = nullptr;
}

void Na3DViewFigureGroup::setCentre(const Na3DPoint& centre) {
    m_centre = centre;
    // Here and in the setters below, the refresh comes after the assignment, since the hook is
    // handed this group and should find the new values in it.
    refreshJointFigure();
}

// The values are stored as passed; they are not clamped to the ranges here.
void Na3DViewFigureGroup::setValues(double value1, double value2) {
    m_value1 = value1;
    m_value2 = value2;
    refreshJointFigure();
}

void Na3DViewFigureGroup::setRange1(double min, double max) {
    m_min1 = min;
    m_max1 = max;
    refreshJointFigure();
}

void Na3DViewFigureGroup::setRange2(double min, double max) {
    m_min2 = min;
    m_max2 = max;
    refreshJointFigure();
}

void Na3DViewFigureGroup::setBoneJoint(bool bone) {
    m_boneJoint = bone;
    refreshJointFigure();
}

void Na3DViewFigureGroup::setBoneWeights(float origin, float tip) {
    m_originWeight = origin;
    m_tipWeight = tip;
    refreshJointFigure();
}

void Na3DViewFigureGroup::setUseLimits(bool use) {
    m_useLimits = use;
    refreshJointFigure();
}

void Na3DViewFigureGroup::setIKLock(bool lock) {
    m_ikLocked = lock;
    refreshJointFigure();
}

void Na3DViewFigureGroup::setFollowPath(bool follow) {
    m_followPath = follow;
    refreshJointFigure();
}

// Stores a copy of the curve unchanged, so it has to be relative to the joint already;
// setPathFromCurve does that conversion. Kinds other than 5 ignore the call.
void Na3DViewFigureGroup::setPath(const Na3DNurbsCurve& curve) {
    if (m_kind != 5) return;
    if (m_path)
        *m_path = curve;
    else
        m_path = new Na3DNurbsCurve(curve);
    refreshJointFigure();
}

// On success keeps the vector both as given and at unit length: (0, 3, 4) has length 5 and gives
// the axis (0, 0.6, 0.8). On failure both stay as they were and nothing is refreshed. The Z axis
// is not adjusted to stay perpendicular.
bool Na3DViewFigureGroup::setXAxis(const Na3DPoint& v) {
    const double len = v.length();
    // An axis has a direction unless rounding at the joint's centre is all it holds: a rig drawn
    // in metres keeps axes as short as its bones.
    if (!(len > naRoundingAllowance(naLargestCoordinate(m_centre))) || !std::isfinite(len))
        return false;
    m_xAxisVector = v;
    m_xAxis = v * (1.0 / len);
    refreshJointFigure();
    return true;
}

// Works like setXAxis, and the limit likewise grows with the coordinates of the centre, so the
// centre should be set before the axes. Writing the test as !(len > limit) also rejects a NaN
// length.
bool Na3DViewFigureGroup::setZAxis(const Na3DPoint& v) {
    const double len = v.length();
    // An axis has a direction unless rounding at the joint's centre is all it holds: a rig drawn
    // in metres keeps axes as short as its bones.
    if (!(len > naRoundingAllowance(naLargestCoordinate(m_centre))) || !std::isfinite(len))
        return false;
    m_zAxisVector = v;
    m_zAxis = v * (1.0 / len);
    refreshJointFigure();
    return true;
}

// Turns a curve in scene coordinates into the joint's path: the centre goes to the curve's start
// and the path is stored relative to it. With the start at (10, 0, 0), a control point at (12, 1,
// 0) becomes (2, 1, 0).
void Na3DViewFigureGroup::setPathFromCurve(const Na3DNurbsCurve& curve) {
    if (m_kind != 5) return;
    double u0 = 0, u1 = 0;
    Na3DPoint start;
    if (curve.getParamRange(u0, u1)) curve.getPoint(start, u0);
    m_centre = start;
    // With the axes reset to plain X and Z, moving the control points is enough to make the curve
    // relative; no rotation is needed.
    m_xAxisVector = m_xAxis = Na3DPoint(1, 0, 0);
    m_zAxisVector = m_zAxis = Na3DPoint(0, 0, 1);
    Na3DNurbsCurve shifted(curve);
    for (int i = 0; i < shifted.getControlPointCount(); ++i) {
        Na3DPoint p;
        if (shifted.getControlPoint(p, i)) shifted.setControlPoint(p - start, i);
    }
    // The control points have moved, so the box copied from the original curve no longer fits.
    shifted.recalcBoundingBox();
    if (m_path)
        *m_path = shifted;
    else
        m_path = new Na3DNurbsCurve(shifted);
    refreshJointFigure();
}

// Copies the joint's own settings; the members, their data, the parent and the children of `other`
// stay as they are.
void Na3DViewFigureGroup::copyPropertiesTo(Na3DViewFigureGroup& other) const {
    // Copying onto itself would delete the animation curves below before they are cloned.
    if (&other == this) return;
    other.m_kind = m_kind;
    other.m_selectionLock = m_selectionLock;
    other.m_name = m_name;
    other.m_xAxisVector = m_xAxisVector;
    other.m_zAxisVector = m_zAxisVector;
    other.m_xAxis = m_xAxis;
    other.m_zAxis = m_zAxis;
    other.m_centre = m_centre;
    other.m_value1 = m_value1;
    other.m_value2 = m_value2;
    // Both groups now point to the same joint figure; it is not cloned, unlike the path and the
    // animation curves.
    other.m_jointFigure = m_jointFigure;
    other.m_boneJoint = m_boneJoint;
    other.m_originWeight = m_originWeight;
    other.m_tipWeight = m_tipWeight;
    other.m_useLimits = m_useLimits;
    other.m_min1 = m_min1;
    other.m_max1 = m_max1;
    other.m_min2 = m_min2;
    other.m_max2 = m_max2;
    other.m_ikLocked = m_ikLocked;
    if (m_path) {
        if (other.m_path)
            *other.m_path = *m_path;
        else
            other.m_path = new Na3DNurbsCurve(*m_path);
    } else {
        delete other.m_path;
        other.m_path = nullptr;
    }
    other.m_followPath = m_followPath;
    delete other.m_animationCurve1;
    delete other.m_animationCurve2;
    other.m_animationCurve1 = m_animationCurve1 ? new Na2DNurbsCurve(*m_animationCurve1) : nullptr;
    other.m_animationCurve2 = m_animationCurve2 ? new Na2DNurbsCurve(*m_animationCurve2) : nullptr;
    other.m_rangeTop1 = m_rangeTop1;
    other.m_rangeBottom1 = m_rangeBottom1;
    other.m_rangeTop2 = m_rangeTop2;
    other.m_rangeBottom2 = m_rangeBottom2;
    other.m_metaballFusion = m_metaballFusion;
    other.m_pathParameter = m_pathParameter;
    // The matrices are not copied but worked out again, which has to wait until the properties
    // above are in place.
    other.updateJointMatrices();
}
