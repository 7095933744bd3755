#pragma once

#include <functional>

class CTalvixDoc;
class Na3DViewManager;

// Registers the metaball family with the shell: the document's polygoniser host, the pick of
// the metaball surface, the eight kinds' property entries and the metaball document commands.
void registerMetaballFigures();

// The metaball document commands as plain functions (the registered handlers call them).
namespace NaMetaballCommands {

// Smooth (33107) and glossy (33147) display of the metaball surface. Smooth rebuilds the
// surface (its normals change); glossy only redraws.
void toggleSmooth(CTalvixDoc& document);
void toggleGlossy(CTalvixDoc& document);
// The approximation degree's OK (33045): the cell size under a wait cursor, one rebuild.
// False when the size was refused (the old one stays).
bool applyCellSize(CTalvixDoc& document, float size);

// The add dialogs of the eight metaball kinds come from the add-figure family: it hands the
// shell a runner per command (33042, 33046, 33048, 33073, 33074, 33119, 33218, 33219) that shows
// the dialog modally and returns true on OK. A command without a runner stays disabled.
using AddDialogRunner = std::function<bool(CTalvixDoc& document, Na3DViewManager* manager)>;
void setAddDialog(unsigned commandId, AddDialogRunner runner);
bool hasAddDialog(unsigned commandId);

}  // namespace NaMetaballCommands
