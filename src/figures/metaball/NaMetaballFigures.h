#pragma once

#include <functional>
#include <string>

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
// The size of the document's metaballs: the longest side of the box around them, 0 without any.
double metaballsSize(const CTalvixDoc& document);
// What the approximation degree's dialog tells of a cell size: nothing for a size it takes; for
// 0 or less, that it must be more than 0; for a size too fine to make anything of metaballs of
// the given size (naTooThinBeside), the limit that size sets (naTooThinMessage). So the smallest
// cell follows the metaballs' own size, as the sizes of the add dialogs follow the figure's.
std::wstring cellSizeRefusal(double size, double metaballsSize);

// The add dialogs of the eight metaball kinds come from the add-figure family: it hands the
// shell a runner per command (33042, 33046, 33048, 33073, 33074, 33119, 33218, 33219) that shows
// the dialog modally and returns true on OK. A command without a runner stays disabled.
using AddDialogRunner = std::function<bool(CTalvixDoc& document, Na3DViewManager* manager)>;
void setAddDialog(unsigned commandId, AddDialogRunner runner);
bool hasAddDialog(unsigned commandId);

}  // namespace NaMetaballCommands
