#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaAddPlacement.h"
#include "tools/add/ui/NaAddDialog.h"

// An add dialog whose fields are one plain struct, copied from the class's remembered defaults
// when it opens and copied back by "設定の保存". The remembered record lives for the program's
// run only.
template <class Fields>
class NaAddFieldsDialog : public NaAddDialog {
public:
    Fields fields;

protected:
    NaAddFieldsDialog(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                      Fields& remembered, ColourRow colourRow = ColourRow::Material,
                      bool rememberBox = true, QWidget* parent = nullptr)
        : NaAddDialog(document, manager, title, colourRow, rememberBox, parent),
          fields(remembered),
          m_remembered(remembered) {}

    void remember() override { m_remembered = fields; }

    // The placement of the fields' position and angles in the current user coordinate system.
    NaPlacement placementOf(const NaPlaceFields& place) const;

    // Builds and appends the mesh the generator makes (see naAddMeshFigure).
    bool addMesh(const NaMeshAddOptions& options,
                 const std::function<void(const NaPlacement&, NaTriangleSink&)>& generate,
                 const NaPlaceFields& place, std::wstring& message);
    // The same for a generator of the fields, given a copy of them taken now, placed at their
    // `place`, smoothing edges at 90 degrees.
    template <class Generate>
    bool addMeshOf(const wchar_t* undoName, NaMeshNormals normals, Generate generate,
                   std::wstring& message) {
        const Fields f = fields;
        return addMesh(
            {undoName, normals, 90},
            [&](const NaPlacement& p, NaTriangleSink& s) { generate(f, p, s); }, f.place, message);
    }

    Fields& m_remembered;
};

// Shared by every instantiation.
NaPlacement naDialogPlacement(CTalvixDoc& document, const NaPlaceFields& place);
bool naDialogAddMesh(NaAddDialog& dialog, const NaMeshAddOptions& options,
                     const std::function<void(const NaPlacement&, NaTriangleSink&)>& generate,
                     const NaPlaceFields& place, std::wstring& message);
bool naDialogAddPolyline(NaAddDialog& dialog, const std::vector<Na3DSegment>& segments,
                         const wchar_t* undoName, std::wstring& message);

template <class Fields>
NaPlacement NaAddFieldsDialog<Fields>::placementOf(const NaPlaceFields& place) const {
    return naDialogPlacement(document(), place);
}

template <class Fields>
bool NaAddFieldsDialog<Fields>::addMesh(
    const NaMeshAddOptions& options,
    const std::function<void(const NaPlacement&, NaTriangleSink&)>& generate,
    const NaPlaceFields& place, std::wstring& message) {
    return naDialogAddMesh(*this, options, generate, place, message);
}
