#pragma once

// The document commands of the subdivision-surface menu, run on the document's stop of the
// command route. Each asks for its selection, skips figures bound to a bone, works inside one
// view update and files one named undo step; messages go through the message box.

#include <functional>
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

// 33168 and 33169 run their option dialog (403, 404) through `ask`, which returns false on
// Cancel; without one they take the dialogs' present values.
void fromMesh(CTalvixDoc& doc,
              const std::function<bool(int& mergeToQuads, float& angle)>& ask = {});
void toMesh(CTalvixDoc& doc, const std::function<bool(int& source)>& ask = {});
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
