#include "fileio/ui/NaExchangeFormats.h"

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "fileio/ui/Na3dsExportCommand.h"
#include "fileio/ui/NaCsvExportCommands.h"
#include "fileio/ui/NaExchangeCommands.h"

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
    NaExtensions::addDocumentCommand(
        33057, naOnExportStl, [](const NaExtensionContext& c, NaCommandState& state) {
            state.enabled = c.document.m_shownPerType[kFigTriangleMesh] != 0;
            return true;
        });
    NaExtensions::addDocumentCommand(
        33133, naOnExport3ds, [](const NaExtensionContext& c, NaCommandState& state) {
            state.enabled = c.document.m_shownPerType[kFigTriangleMesh] != 0;
            return true;
        });
}
