#pragma once

#include <string>

class CTalvixDoc;
class Na3DViewManager;

// The document's native-file and clipboard commands, each the work behind one menu item; the
// registration puts them on the document's stop of the command route.
namespace NaNativeFileCommands {

// The private clipboard type of copied figures: a u32 byte count N, then the N bytes of a native
// document holding the figures.
inline constexpr const char* kClipboardType = "application/x-velmora";

// A new, empty document "無題"; unsaved changes are offered for saving first (Cancel, or a save
// that is cancelled or fails, keeps the document as it is).
void OnFileNew(CTalvixDoc& document, Na3DViewManager* manager);           // 57600
void OnFileOpen(CTalvixDoc& document, Na3DViewManager* manager);          // 57601
void OnFileSave(CTalvixDoc& document, Na3DViewManager* manager);          // 33049
void OnFileSaveAs(CTalvixDoc& document, Na3DViewManager* manager);        // 32774
void OnExportSelectedFigures(CTalvixDoc& document, Na3DViewManager* manager);  // 33132
void OnSaveOptions(CTalvixDoc& document);                                  // 33624
void OnEditCopy(CTalvixDoc& document, Na3DViewManager* manager);           // 57634
void OnEditPaste(CTalvixDoc& document, Na3DViewManager* manager);          // 57637
void OnFitToFigures(CTalvixDoc& document, Na3DViewManager* manager);       // 33170

// Whether the clipboard holds copied figures.
bool clipboardHasFigures();
// Whether Save writes to the document's path without asking: a path whose text from its last
// "." on is ".vlm" in any case.
bool savesWithoutDialog(const std::wstring& path);

void registerCommands();

}  // namespace NaNativeFileCommands
