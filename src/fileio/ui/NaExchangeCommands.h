#pragma once

#include <QString>
#include <vector>

#include "fileio/ui/NaLoadingFrame.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewManager;
class QWidget;
struct NaExtensionContext;

// Imports the file as one undo step "ファイルの読み込み": new groups get names no group has yet,
// the placement dialog decides whether the figures go into the 3D cursor. False when nothing was
// added (cancelled, or nothing read); the document is then as it was.
bool naImportFile(CTalvixDoc& document, Na3DViewManager* manager, const QString& path,
                  QWidget* parent);

// Command 32776: the file dialog, then naImportFile.
void naOnFileImport(NaExtensionContext& context);
// Command 33057: every shown triangle mesh and triangle into one STL file, binary or text; the
// other shown surfaces, which the file does not take, are named after the export.
void naOnExportStl(NaExtensionContext& context);
// Command 32975: the whole scene into one DXF file.
void naOnExportDxf(NaExtensionContext& context);
// Command 33215: the shown triangle meshes into a VRML 1.0 file with their textures as PNG; the
// other shown figures, which the file does not hold, are named in a note after writing.
void naOnExportVrml(NaExtensionContext& context);

// The application's work folder with a trailing "/", where the file dialogs start; empty
// without one.
QString naWorkFolderPath();
// Makes the folder of `path` the work folder.
void naRememberFolderOf(const QString& path);

// The filter of the file dialogs that read files.
QString naLoadFilter();
