#pragma once

#include <QString>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewManager;
class QWidget;
struct NaExtensionContext;

// How a load behind the progress dialog ended.
enum class NaLoadOutcome { Read, NothingRead, Cancelled };

// Reads the file into `list` on a loader thread behind "ファイルの読み込み" (or, without the
// dialog, simply waits for it). The loader is always joined before this returns. The file's
// problems are told in message boxes on this thread: a file that cannot be reached, an unknown
// type, a broken file. NothingRead when the file gave no figure: the caller then records nothing.
NaLoadOutcome naLoadFileToList(CTalvixDoc& document, const QString& path,
                               std::vector<Na3DViewFigureBase*>& list, bool withDialog,
                               QWidget* parent);

// Imports the file as one undo step "ファイルの読み込み": new groups get names no group has yet,
// the placement dialog decides whether the figures go into the 3D cursor. False when nothing was
// added (cancelled, or nothing read); the document is then as it was.
bool naImportFile(CTalvixDoc& document, Na3DViewManager* manager, const QString& path,
                  QWidget* parent);

// Command 32776: the file dialog, then naImportFile.
void naOnFileImport(NaExtensionContext& context);
// Command 33057: every shown triangle mesh into one STL file, binary or text.
void naOnExportStl(NaExtensionContext& context);

// The filter of the file dialogs that read files.
QString naLoadFilter();
