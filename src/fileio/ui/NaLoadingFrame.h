#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "app/NaDocumentFiles.h"
#include "document/NaCommandComposite.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class QWidget;

// The loading frame: every file that enters the document (open, merge, drop, import, paste, the
// files of the command line) is read by one loader thread behind the modal "ファイルの読み込み"
// dialog (or, for paste, simply waited for), which picks the reader by the file's extension:
// ".vlm" the native reader, ".csv", ".dxf", ".stl", ".igs"/".iges" and ".3ds" the exchange
// readers. A reader only builds; what it read reaches the document on the user-interface thread
// after the loader has been joined, and only when the read was complete, so a broken or cancelled
// file leaves the document exactly as it was. The file's problems are told in message boxes on
// the user-interface thread: a file that cannot be reached ("ファイルが開けません。"), an
// unknown type ("この種類のファイルは読み込めません。"), the reader's own message.
//
// Installed as the shell's document files (registerNativeFormat), so the shell's open, merge and
// recent-file paths come here too.

// How a load ended. NothingRead: no figure or other item came from the file (also an unreachable
// file, an unknown type or a broken file); the callers then do nothing further.
enum class NaLoadOutcome { Read, NothingRead, Cancelled };

// Reads the file as the document's new contents (the document's open, the first file of the
// command line, a recent file, the first dropped file): the contents are replaced only after a
// complete read. The caller empties nothing and asks nothing; the eye position to use on opening
// and the views are the document's business afterwards (CTalvixDoc::OnOpenDocument).
bool naReadFile(CTalvixDoc& document, const QString& path);

// Merges the file into the document as one undoable step "ファイルの読み込み" (further files of
// the command line and of a drop), through naMergeFile with the dialog: new groups take names of
// their own and the pose of the document's animation time. False when cancelled or nothing was
// merged.
bool naInsertFile(CTalvixDoc& document, const QString& path);

// The view's drop of its first file: the file replaces the document (whose figures the view has
// already asked about) and gives it its name. False when cancelled or nothing was read.
bool naOpenDroppedFile(CTalvixDoc& document, const QString& path);

// Reads the file into `list` (figures appended; the caller owns them), with or without the
// dialog. The file's groups, parts, materials, textures, coordinate systems and eye positions go
// straight into the document's lists: the caller records them (NaAddFileCommand made before the
// call). Without the dialog nothing is asked and only the reader's own messages are shown.
NaLoadOutcome naLoadFileToList(CTalvixDoc& document, const QString& path,
                               std::vector<Na3DViewFigureBase*>& list, bool withDialog,
                               QWidget* parent);

// The message of a file whose contents could not be taken into the document (its figures could
// not be added: naAddFiguresToDocument): "ファイルが壊れています。".
void naTellBrokenFile(QWidget* parent);

// A merge from its start to its end, the same for every way a file comes into the document
// (ファイル > 読み込み, paste, the further files of a drop and of the command line): the record of
// what the read adds (NaAddFileCommand) is made first, alone or as the first step of `into` (the
// paste's "図形の貼り付け"); then the read (naLoadFileToList, with or without its dialog); then
// naFinishMerge with `prepare`. A read that brings nothing or is cancelled deletes the figures it
// made, and the record takes back what it added to the document's lists. True when merged.
bool naMergeFile(CTalvixDoc& document, const QString& path, bool withDialog,
                 const std::function<void(std::vector<Na3DViewFigureBase*>&)>& prepare,
                 QWidget* parent, std::unique_ptr<NaCommandComposite> into = nullptr);

// The steps of a merge after its read, the same for every way a file comes into the document
// (ファイル > 読み込み, paste, the further files of a drop and of the command line). The read
// (naLoadFileToList) put the file's figures in `figures` and appended its groups from
// `groupsBefore` on; `record` was made before the read (NaAddFileCommand, alone or in a
// composite).
//  1. The incoming groups, in their order, take names no other group has (MakeUniqueName) and
//     the pose of the document's animation time, which is no undo step of its own.
//  2. `prepare` (when given) does what the way in does to the figures before they join: placing
//     them at the 3D cursor, selecting them.
//  3. The figures join the document; `record` joins the history; the figure counters are
//     recounted; every pane and the scene refresh (RaiseRefreshFlags); the document is modified.
// Before all of it, the document with the file is measured against the bounds on parts
// (naEditNestingRefusal): when it would pass one, the figures are deleted, `record` takes back what
// the read added, the user is told why, and the result is false. When the figures cannot join
// (naAddFiguresToDocument), the same happens and the user is told the file is broken.
bool naFinishMerge(CTalvixDoc& document, size_t groupsBefore,
                   std::vector<Na3DViewFigureBase*>& figures, std::unique_ptr<NaCommandBase> record,
                   const std::function<void(std::vector<Na3DViewFigureBase*>&)>& prepare,
                   QWidget* parent);

// The frame as the shell's document files, which are the document's file reader too.
class NaLoadingFrame : public NaDocumentFiles {
public:
    static NaLoadingFrame& instance();

    // Every file: the frame itself tells the user about types it cannot read.
    bool handles(const QString& path) const override;
    bool readFile(CTalvixDoc& document, const std::wstring& path) override;
    bool insert(CTalvixDoc& document, const QString& path) override;
    bool write(CTalvixDoc& document, const QString& path, QString& error) override;
    bool writePrivateCopy(CTalvixDoc& document, const QString& path, QString& error) override;
    // readFile for a path held as a QString.
    bool open(CTalvixDoc& document, const QString& path) { return naReadFile(document, path); }
};
