#pragma once

#include <QString>

#include "app/NaAppSettings.h"

class QDomDocument;

// The settings file "Velmora.xml": one "ApplicationState" element tree holding a complete
// snapshot of NaAppSettings. Reading applies whatever elements are present on top of the values
// already in the settings (the defaults), clamping every number to its valid range; writing
// replaces the whole file.
namespace NaSettingsFile {

enum class LoadResult { Loaded, NoFile, Unreadable };

// Applies the file to `settings`. A missing file collapses the material editor pane and expands
// the animation pane; an unreadable or malformed file leaves everything as it is. After a version
// upgrade (`versionChanged`) the three pane states are forced to their first-run values.
LoadResult load(const QString& path, NaAppSettings& settings, bool versionChanged);

// Applies an already parsed document (the same rules as load).
void apply(const QDomDocument& doc, NaAppSettings& settings, bool versionChanged);

// The file content of a snapshot (UTF-8, no indentation).
QByteArray build(const NaAppSettings& settings);

// Writes the snapshot: into a temporary file beside `path`, renamed over it when complete, so
// that a failed write never destroys the previous file. Returns false on any failure.
bool save(const QString& path, const NaAppSettings& settings);

// The C library's decimal conversions as the file's numbers are read: leading blanks, an
// optional sign and the longest number that follows; 0 when there is none. Independent of the
// process locale.
int toInt(const QString& text);
double toReal(const QString& text);

}  // namespace NaSettingsFile
