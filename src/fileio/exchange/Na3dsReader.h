#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/NaExchangeRead.h"
#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewEyePosition;
class Na3DViewFigureBase;
class NaExchangeAdditions;
class NaLoadMonitor;
class NaViewCamera;
class QIODevice;

// A camera object of a 3DS file, its values as the file gives them.
struct Na3dsCamera {
    std::wstring name;
    Na3DPoint position;
    Na3DPoint target;
    float bank = 0.0f;
    // The focal length in millimetres.
    float lens = 0.0f;
};

struct Na3dsReadResult {
    // A broken or foreign file: the user's message; nothing was read.
    std::wstring message;
    // The read was stopped: nothing was read, and nothing is told.
    bool stopped = false;
    // A texture map's image could not be read (the material came without it).
    bool unreadableImage = false;
    std::vector<Na3dsCamera> cameras;

    bool ok() const { return message.empty() && !stopped; }
};

// Reads a 3DS file (a tree of chunks: u16 id, u32 length counting the 6 header bytes, payload and
// sub-chunks, little-endian throughout) from `in`, positioned at its start, `fileSize` bytes.
//
// Triangle objects become mesh figures and lights light figures, appended to `list`; each mesh or
// light object gets a group named after it, materials and the images of their texture maps become
// materials and textures, all kept in `additions`; cameras come back in the result. Texture map
// names are looked for in `imageFolder` (a name differing only in case is found too).
//
// Every chunk must lie inside its parent and every count must fit its chunk; a file that breaks
// this, or does not start with the main chunk, is refused with the message of the result. On any
// failure or stop the figures appended here are taken out of `list` and deleted and `additions`
// is emptied: the caller's document and list are as they were.
Na3dsReadResult naRead3ds(QIODevice& in, std::int64_t fileSize, const QString& imageFolder,
                          NaExchangeAdditions& additions, std::vector<Na3DViewFigureBase*>& list,
                          NaLoadMonitor& monitor);

// The loader's reader of ".3ds" files: naRead3ds, then, on the user-interface thread, the file's
// cameras become eye positions and the groups, materials and textures go into the document.
// Not `inserting` (an open, which replaces the contents): the read sees the document as emptied
// (NaExchangeAdditions::setReplacing) and everything stays in the result's items, for the caller
// to commit once the document has been emptied; a failed read leaves the document untouched.
NaExchangeReadResult naRead3dsFile(CTalvixDoc& document, const QString& path,
                                   std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor,
                                   bool inserting = true);

// One eye position per camera, named after it, made by placing `camera` (a copy of the main
// view's) as the file's camera sees the scene whose box is `box` (max x, y, z, min x, y, z; an
// inverted box is not fitted). The lens gives a field of view of 2400 / lens degrees across the
// view; the bank is the roll.
void naEyePositionsFrom3dsCameras(std::vector<Na3DViewEyePosition*>& out, NaViewCamera camera,
                                  const double box[6], const std::vector<Na3dsCamera>& cameras);

// The 3DS lens (focal length in millimetres) for a view half angle in degrees, and back.
double na3dsLensFromHalfAngle(double halfAngleDegrees);
double na3dsHalfAngleFromLens(double lens);

// The message of a file that is not a 3DS file, and of a broken one.
std::wstring na3dsForeignFileMessage();
std::wstring na3dsBrokenFileMessage();
