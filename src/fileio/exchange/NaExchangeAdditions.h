#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CTalvixDoc;
class Na3DViewEyePosition;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class NaOpenGLTexture;

// What an exchange reader adds to the document besides its figures: groups, parts, materials,
// textures, eye positions, and the groups its figures join. The reader runs on the loader thread
// while the user-interface thread may still paint the panes that list the document's groups and
// materials, so nothing goes into the document's lists there: the reader collects it here,
// reading the document only, and commit() hands everything over on the user-interface thread.
// Whatever is not committed is deleted with this object, which is the whole rollback of a failed
// or stopped read.
//
// The figures the reader made stay in the caller's list; the reader deletes those itself when it
// fails, before these groups and materials go. A membership pairs such a figure with the group
// it joins at the commit: one added here, or a group the document already has (which the loader
// thread must not change).
class NaExchangeAdditions {
public:
    using Membership = std::pair<Na3DViewFigureBase*, Na3DViewFigureGroup*>;

    explicit NaExchangeAdditions(CTalvixDoc& document);
    ~NaExchangeAdditions();
    NaExchangeAdditions(const NaExchangeAdditions&) = delete;
    NaExchangeAdditions& operator=(const NaExchangeAdditions&) = delete;
    // A read's result carries its additions to the thread that commits them. The moved-from
    // object is left empty, for the same document.
    NaExchangeAdditions(NaExchangeAdditions&& other) noexcept;
    NaExchangeAdditions& operator=(NaExchangeAdditions&& other) noexcept;

    CTalvixDoc& document() const { return *m_document; }

    // The read is to replace the document's contents (an open, committed after the document
    // was emptied): of the document only its first material is seen, and parts are numbered
    // from 0, so that the read finds what it would find in the emptied document.
    void setReplacing(bool replacing) { m_replacing = replacing; }
    bool replacing() const { return m_replacing; }

    // A new plain group of that name (kept here until committed).
    Na3DViewFigureGroup* addGroup(const std::wstring& name);
    // The material of that name: the document's, else one added here; null when none.
    Na3DViewMaterial* findMaterial(const std::wstring& name) const;
    // Takes ownership; the name map gets the material's name when committed.
    void addMaterial(Na3DViewMaterial* material);
    // The document's colour material "赤R緑G青B" (red in the low byte of 0x00BBGGRR), found in the
    // document or here, or made here once.
    Na3DViewMaterial* materialByColor(uint32_t color);
    // The document's first material ("デフォルト"); null for a document without materials.
    Na3DViewMaterial* defaultMaterial() const;
    void addTexture(NaOpenGLTexture* texture);
    void addPart(Na3DViewFigureBlock* part);
    // Deletes parts added here that the read found no use for (nothing else refers to them).
    void deleteParts(const std::vector<Na3DViewFigureBlock*>& parts);
    // The index the next added part gets in the document's part list.
    int nextPartIndex() const;
    void addEyePosition(Na3DViewEyePosition* eye);
    // `figure` joins `group` at the commit.
    void addMembership(Na3DViewFigureBase* figure, Na3DViewFigureGroup* group);
    // Forgets the memberships of a figure the reader drops.
    void dropMemberships(const Na3DViewFigureBase* figure);

    const std::vector<Na3DViewFigureGroup*>& groups() const { return m_groups; }
    const std::vector<Na3DViewMaterial*>& materials() const { return m_materials; }
    const std::vector<NaOpenGLTexture*>& textures() const { return m_textures; }
    const std::vector<Na3DViewFigureBlock*>& parts() const { return m_parts; }
    const std::vector<Na3DViewEyePosition*>& eyePositions() const { return m_eyePositions; }
    const std::vector<Membership>& memberships() const { return m_memberships; }
    // Nothing is held.
    bool empty() const;

    // User-interface thread: appends everything, in the order it was added, to the document's
    // lists (materials with their names), puts the figures into the groups they join, raises the
    // panes' refresh flags and leaves this object empty. The parts are told to recompute their
    // boxes.
    void commit();
    // Deletes everything not committed.
    void discard();
    // A read that failed: deletes the figures it appended to `list` beyond `from` (before their
    // groups and materials go), then everything not committed.
    void rollBack(std::vector<Na3DViewFigureBase*>& list, std::size_t from);

private:
    CTalvixDoc* m_document;
    bool m_replacing = false;
    std::vector<Na3DViewFigureGroup*> m_groups;
    std::vector<Na3DViewMaterial*> m_materials;
    std::vector<NaOpenGLTexture*> m_textures;
    std::vector<Na3DViewFigureBlock*> m_parts;
    std::vector<Na3DViewEyePosition*> m_eyePositions;
    std::vector<Membership> m_memberships;
};
