#include "fileio/ui/NaExchangeFormats.h"

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "fileio/ui/NaExchangeCommands.h"

void registerExchangeFormats() {
    NaExtensions::addDocumentCommand(32776, naOnFileImport);
    NaExtensions::addDocumentCommand(
        33057, naOnExportStl, [](const NaExtensionContext& c, NaCommandState& state) {
            state.enabled = c.document.m_shownPerType[kFigTriangleMesh] != 0;
            return true;
        });
}
