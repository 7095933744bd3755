#pragma once

// The undo records of subdivision-surface figures. Each points to its figure without owning it
// (the document keeps figures alive while a record can reach them). The swap records exchange
// what they hold with the figure's present state, so undo and redo share one body; those that
// change the control mesh end with the figure's updateSubdivision.

#include <cstdint>
#include <vector>

#include "document/NaCommandBase.h"
#include "document/NaCommandComposite.h"
#include "subdiv/kernel/Na3DSubdivSurfaceElements.h"

class Na3DViewSDivSurf;
class Na3DViewMaterial;

// A composite of one figure's records that rebuilds the figure's display mesh after its children
// are undone or redone.
class Na3DVSSCommandComposite : public NaCommandComposite {
public:
    explicit Na3DVSSCommandComposite(Na3DViewSDivSurf* figure) : m_figure(figure) {}

    Na3DViewSDivSurf* m_figure;

protected:
    bool doUndo() override;
    bool doRedo() override;
};

// Crease flags of listed half-edges (each with its twin) and cusp flags of listed vertices.
class NaSDivSurfCCreaseCuspCommand : public NaCommandBase {
public:
    explicit NaSDivSurfCCreaseCuspCommand(Na3DViewSDivSurf* figure) : m_figure(figure) {}

    // Keeps the list and the present crease flags; false for an index out of range (the flags
    // read so far stay).
    bool recordEdges(const std::vector<int>& halfEdges);
    // Keeps the list and the present cusp flags.
    void recordVertices(const std::vector<int>& vertices);

    Na3DViewSDivSurf* m_figure;
    std::vector<int> m_edges;
    std::vector<bool> m_creases;
    std::vector<int> m_vertices;
    std::vector<bool> m_cusps;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};

// The display properties: selection, part selection, smooth drawing, material, shown flag,
// display mode and level. It does not rebuild the display mesh (its composite does).
class Na3DVSDivSurfCPropCommand : public NaCommandBase {
public:
    explicit Na3DVSDivSurfCPropCommand(Na3DViewSDivSurf* figure);
    void getName(std::wstring& name) const override { name = L"細分割曲面の属性の変更"; }

    bool m_selected;
    bool m_smooth;
    std::vector<bool> m_partSelection;
    Na3DViewMaterial* m_material;
    bool m_shown;
    Na3DViewSDivSurf* m_figure;
    int m_displayMode;
    int m_level;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};

// Sub-material values of listed faces.
class NaSDivSurfChangeSubMaterialsCommand : public NaCommandBase {
public:
    explicit NaSDivSurfChangeSubMaterialsCommand(Na3DViewSDivSurf* figure) : m_figure(figure) {}

    void setFaces(const std::vector<int>& faces);
    void setAllFaces();

    std::vector<int64_t> m_values;
    std::vector<int> m_faces;
    Na3DViewSDivSurf* m_figure;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};

// The texture data of every control face, saved at construction.
class NaSDivSurfChangeTextureCommand : public NaCommandBase {
public:
    explicit NaSDivSurfChangeTextureCommand(Na3DViewSDivSurf* figure);

    std::vector<NaSubdivTexArray> m_saved;
    std::vector<int> m_faces;
    std::vector<int> m_cornerCounts;
    Na3DViewSDivSurf* m_figure;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    void saveAll();
};
