#pragma once

#include <map>
#include <string>
#include <vector>

class CTalvixDoc;
class Na3DTMatrix;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class NaCommandComposite;

// One use of a copy tool: a sequence of passes, each cloning every source figure once under its
// own transform, then one commit that appends the clones to the document, selected, and files a
// single step under the run's name ("図形の複製", "経路に沿った複製", "頂点の位置に複製").
//
// A pass carries group membership over: a copied joint figure gets a new joint group with a
// unique name ("Arm", then "Arm(1)", "Arm(2)" ...), which hangs under the copy of its parent
// joint when that was copied in the same pass, else under the source parent; the other clones
// join their source's group, or its copy, with their skin moved over to the copied skeleton
// where it can be. The links from a group to its copy live only inside a pass, so nothing points
// at a group copy once the run is over or undone.
//
// The run locks the views' scenes and defers the metaball surface update from construction to
// the commit. A run dropped without a commit (an exception during a pass) takes back what its
// passes did: the document is as it was before.
class NaCopyRun {
public:
    NaCopyRun(CTalvixDoc* document, const std::wstring& name);
    ~NaCopyRun();
    NaCopyRun(const NaCopyRun&) = delete;
    NaCopyRun& operator=(const NaCopyRun&) = delete;

    // One pass: clones of `sources` (document figures, in document order) transformed by the
    // world matrix `w`, turned over first when `mirrored`. With `deselect` the clones start
    // unselected (the repeated copy's sources are selected and their clones inherit the flag).
    void pass(const std::vector<Na3DViewFigureBase*>& sources, const Na3DTMatrix& w, bool mirrored,
              bool deselect);

    // Appends every clone, selected, records them after the joint groups' records and files the
    // composite; the views are unlocked. A run that made nothing files nothing. A run whose
    // clones would take the document past a bound on parts (naEditNestingRefusal) is taken back
    // as if dropped, and the user is told why (refusal()). False when nothing was filed. Only
    // the first call acts.
    bool commit();
    // Why the commit took the run back; empty when it did not.
    const std::wstring& refusal() const { return m_refusal; }

    size_t cloneCount() const { return m_clones.size(); }

private:
    void abandon();
    // The copy of `group` in the current pass; null when it has none.
    Na3DViewFigureGroup* copyOf(Na3DViewFigureGroup* group) const;
    // Makes the clone a member of its source's group, or of the group's copy in this pass. The
    // skin follows the copied skeleton (weights naming the copied joints, bind matrices taken
    // through `w`) when every joint that influences it was copied. Otherwise the group is to give
    // the clone fresh bone data once it stands in its place: that bone group is returned (null
    // when there is none). Move paths are copied, mirrored with the copy.
    Na3DViewFigureGroup* joinGroup(Na3DViewFigureBase* source, Na3DViewFigureBase* clone,
                                   Na3DViewFigureGroup* group, Na3DViewFigureGroup* copy,
                                   const Na3DTMatrix& w, bool mirrored);

    CTalvixDoc* m_document;
    NaCommandComposite* m_composite;
    std::vector<Na3DViewFigureBase*> m_clones;
    // The copy of each group in the current pass.
    std::map<Na3DViewFigureGroup*, Na3DViewFigureGroup*> m_links;
    bool m_jointsCopied = false;
    bool m_done = false;
    std::wstring m_refusal;
};
