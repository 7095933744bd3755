#pragma once

#include <QString>

#include "app/NaAppSettings.h"

class QDomDocument;
class QIODevice;

// The settings file "Velmora.xml": one "ApplicationState" element tree holding a complete
// snapshot of NaAppSettings. Reading applies whatever elements are present on top of the values
// already in the settings (the defaults), clamping every number to its valid range; writing
// replaces the whole file.
namespace NaSettingsFile {

enum class LoadResult { Loaded, NoFile, Unreadable };

// Applies the file to `settings`. A missing file collapses the material editor pane and expands
// the animation pane; an unreadable or malformed file leaves everything as it is, and `why` (when
// given) receives the reason: the system's for a file that cannot be opened, else
// "ファイルが壊れています。". After a version upgrade (`versionChanged`) the three pane states are
// forced to their first-run values.
LoadResult load(const QString& path, NaAppSettings& settings, bool versionChanged,
                QString* why = nullptr);

// Why save() could not keep settings at `path`, as far as can be told without writing: the
// system's reason where the file is there and may not be written, or where the nearest folder on
// the way to it that exists is no folder or one the user may not write into (a read-only home, a
// configuration folder named by a file); empty where nothing stands in the way.
QString cannotKeep(const QString& path);

// Reads the file's element tree into `doc` in one streaming pass. false for a file that is not
// well-formed XML, has no root element, nests deeper than the real file ever does or holds far
// more elements than it; such a file counts as broken. Of the "CameraWindowState" entries only
// those the reader can use are kept: a non-zero ID, the last entry of each ID, and no more than
// there can be mini views.
bool parse(QIODevice& in, QDomDocument& doc);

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
