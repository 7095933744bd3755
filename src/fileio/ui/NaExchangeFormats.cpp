#include "fileio/ui/NaExchangeFormats.h"

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "fileio/ui/Na3dsExportCommand.h"
#include "fileio/ui/NaCsvExportCommands.h"
#include "fileio/ui/NaExchangeCommands.h"
#include "fileio/ui/NaHiddenLineCommand.h"

namespace {

// When the exchange commands are enabled, from the document's counts of shown figures.
bool anyShown(const CTalvixDoc& d) {
    return d.m_shownTotal != 0;
}
bool meshShown(const CTalvixDoc& d) {
    return d.m_shownPerType[kFigTriangleMesh] != 0;
}
// A shown part reference may place meshes: the command looks into the parts itself.
bool meshOrPartShown(const CTalvixDoc& d) {
    return meshShown(d) || d.m_shownPerType[kFigPartReference] != 0;
}
// What the STL file holds: meshes and triangles.
bool trianglesShown(const CTalvixDoc& d) {
    return meshOrPartShown(d) || d.m_shownPerType[kFigTriangle] != 0;
}
// Everything the 3DS file holds as faces.
bool facesShown(const CTalvixDoc& d) {
    for (NaFigureType type :
         {kFigTriangle, kFigNurbsSurface, kFigSubdivisionSurface, kFigMetaBall,
          kFigEllipsoidMetaBall, kFigLineMetaBall, kFigBoxMetaBall, kFigTorusMetaBall,
          kFigCylinderMetaBall, kFigPyramidMetaBall, kFigConeMetaBall})
        if (d.m_shownPerType[type] != 0) return true;
    return meshOrPartShown(d);
}
// Hidden figures are written too.
bool anyFigure(const CTalvixDoc& d) {
    return !d.m_figures.empty();
}

// One line a command: the command, its handler and its enabling rule.
struct ExchangeCommand {
    unsigned id;
    void (*run)(NaExtensionContext&);
    bool (*enabled)(const CTalvixDoc&);
};

const ExchangeCommand kCommands[] = {
    {32863, naOnExportVertices, anyShown}, {33057, naOnExportStl, trianglesShown},
    {33133, naOnExport3ds, facesShown},    {33215, naOnExportVrml, meshShown},
    {32975, naOnExportDxf, anyFigure},
};

}  // namespace

void registerExchangeFormats() {
    // The CSV exports keep the document's own enabling rules (shown points, lines, faces).
    for (unsigned id : {32816u, 32817u, 32818u})
        NaExtensions::addDocumentCommand(
            id, [id](NaExtensionContext& c) { naOnExportCsv(c, id); },
            [id](const NaExtensionContext& c, NaCommandState& state) {
                state.enabled = c.document.IsCommandEnabled(id);
                return true;
            });
    NaExtensions::addDocumentCommand(32776, naOnFileImport);
    // A view command whose drawing is written by the file formats here.
    NaExtensions::addDocumentCommand(33134, naOnHiddenLineRemoval,
                                     [](const NaExtensionContext& c, NaCommandState& state) {
                                         state.enabled = naHiddenLineRemovalEnabled(c);
                                         return true;
                                     });
    for (const ExchangeCommand& command : kCommands)
        NaExtensions::addDocumentCommand(
            command.id, command.run,
            [rule = command.enabled](const NaExtensionContext& c, NaCommandState& state) {
                state.enabled = rule(c.document);
                return true;
            });
}
