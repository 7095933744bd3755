#pragma once

// The document commands of the subdivision-surface menu, run on the document's stop of the
// command route. Each asks for its selection, skips figures bound to a bone, works inside one
// view update and files one named undo step; messages go through the message box.

#include <vector>

class CTalvixDoc;
class Na3DViewManager;

namespace NaSDivSurfCommands {

inline constexpr unsigned kFromMesh = 33168;
inline constexpr unsigned kToMesh = 33169;
inline constexpr unsigned kSubdivide = 33176;
inline constexpr unsigned kConnect = 33177;
inline constexpr unsigned kMerge = 33178;
inline constexpr unsigned kSeparate = 33182;

void subdivide(CTalvixDoc& doc);
void connect(CTalvixDoc& doc);
void merge(CTalvixDoc& doc);
void separate(CTalvixDoc& doc);

// The figures a command works on: the selection (asked for through the views when there are
// any, else taken as it stands), less figures bound to a bone.
std::vector<int> selectedSurfaces(CTalvixDoc& doc, unsigned commandId, int type, bool whole,
                                  bool part);

// Registers the commands with their enabling rules.
void registerCommands();

}  // namespace NaSDivSurfCommands
