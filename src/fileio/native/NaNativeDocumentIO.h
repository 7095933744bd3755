#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
class NaPreviewSource;
class NaReadProgress;
struct NaNativeReadTarget;
struct NaNativeSettings;

// The document-level steps of saving, opening and merging native documents, without any window:
// the commands and the loader of the layer above call them.

// The document's own part of the settings snapshot (voxel size, background and sky options,
// animation time, memo, preview option); the views' and the render settings' parts are the
// caller's.
void naTakeDocumentSettings(const CTalvixDoc& document, NaNativeSettings& settings);

// Makes `target` ready to open a file as the document's new contents: nothing of the document
// is merged into; the file's material named like the default material becomes material 0.
// `target.settings` starts from `present` (what a file lacks keeps its value).
void naPrepareOpen(CTalvixDoc& document, NaNativeReadTarget& target,
                   const NaNativeSettings& present);
// Makes `target` ready to merge a file into the open document (add, paste, import): materials
// and textures of existing names are the document's, numbers start after the document's items,
// and the file's settings chunks are not taken.
void naPrepareInsert(CTalvixDoc& document, NaNativeReadTarget& target);

// What a read ended with: code -1 success, else the exception code (1 broken or version, 2
// cannot open, 5 cancelled) with the message for the user (empty for 5).
struct NaNativeReadResult {
    int code = -1;
    std::wstring message;
    bool ok() const { return code < 0; }
};

// Reads `path` into `target` (on any thread). Never throws: on failure everything read is
// dropped and the result says why.
NaNativeReadResult naReadNativeFile(const std::wstring& path, NaNativeReadTarget& target,
                                    NaReadProgress* progress = nullptr,
                                    const std::atomic<bool>* cancel = nullptr);

// Appends the figures to the document's list, each told it was added. Adding may build a metaball
// surface, which can fail for want of memory (std::bad_alloc, std::length_error): then every
// figure added here leaves the list again (told so), the surface is rebuilt from what remains,
// the figures stay the caller's and the result is false. True when all were added.
bool naAddFiguresToDocument(CTalvixDoc& document, const std::vector<Na3DViewFigureBase*>& figures);
// For tests: called with each figure's place in the list before it joins the document; what it
// throws fails the addition as a want of memory would. An empty function removes it.
void naSetFigureAddProbe(std::function<void(size_t)> probe);

// On the user-interface thread after a successful read, inside the views' update bracket:
// Open: the document's contents become the file's (as after ClearContents) with the document-
// level settings it carried; the views' and render settings stay in `target.settings` for the
// caller. False when the file's contents could not be taken in (its figures could not be added,
// memory ran out): what the file brought is dropped, `target` is emptied, and the document holds
// its own contents again, with its settings, history and modified flag as they were.
bool naCommitOpen(CTalvixDoc& document, NaNativeReadTarget& target);
// Merge: the file's items go after the document's; its figures into the document's list, or
// into `figures` when given (paste and import place them first). False when the figures could
// not be added: they stay in `target`, the items are in the document (the caller's record of
// the merge takes them out).
bool naCommitInsert(CTalvixDoc& document, NaNativeReadTarget& target,
                    std::vector<Na3DViewFigureBase*>* figures = nullptr);
