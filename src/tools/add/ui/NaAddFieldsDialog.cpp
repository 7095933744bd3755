/*
 * Holds the code that the field dialog template forwards to, so its instantiations share one copy.
 * The placement uses the user coordinate system current at the call, and a null figure from the
 * commit functions becomes false.
 */
#include "tools/add/ui/NaAddFieldsDialog.h"

#include "document/CTalvixDoc.h"

NaPlacement naDialogPlacement(CTalvixDoc& document, const NaPlaceFields& place) {
    return naPlacement(document.GetCurrentUCSMatrix(), place.x, place.y, place.z, place.ax,
                       place.ay, place.az);
}

bool naDialogAddMesh(NaAddDialog& dialog, const NaMeshAddOptions& options,
                     const std::function<void(const NaPlacement&, NaTriangleSink&)>& generate,
                     const NaPlaceFields& place, std::wstring& message) {
    const NaPlacement placement = naDialogPlacement(dialog.document(), place);
    return naAddMeshFigure(
               dialog.document(), dialog.material(), options,
               [&](NaTriangleSink& sink) { generate(placement, sink); }, message) != nullptr;
}

// Unlike the mesh helper, this one applies no placement: the segments go on as given.
bool naDialogAddPolyline(NaAddDialog& dialog, const std::vector<Na3DSegment>& segments,
                         const wchar_t* undoName, std::wstring& message) {
    return naAddPolylineFigure(dialog.document(), dialog.material(), segments, undoName, message) !=
           nullptr;
}
