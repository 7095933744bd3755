#pragma once

#include <string>

class CTalvixDoc;
class NaBmp;
class Na3DViewHField;
class Na3DViewMaterial;

// The fields of the height map made from an image, in world coordinates: the image's path, the
// grid's corner, the extents along X and Y with the height of a white pixel, and the tilt in
// degrees.
struct NaHFieldImageFields {
    std::wstring path;
    float position[3] = {0, 0, 0};
    float size[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};
};

// The checks before the image is read: every size above zero and above a millionth of the
// largest (naTooThinBeside), then a path.
std::wstring naCheckHFieldImageFields(const NaHFieldImageFields& fields);

// The height field of the image: one grid height per pixel, (red + green + blue) times
// size z / 765, image row 0 as grid row 0, spanning exactly size x by size y from the corner,
// smoothly shaded in the material. Null with `message` for an image narrower or lower than two
// pixels, or when memory runs out.
Na3DViewHField* naMakeHFieldFromImage(const NaHFieldImageFields& fields, const NaBmp& image,
                                      Na3DViewMaterial* material, std::wstring& message);

// The whole OK: checks, reading the file (its reader's message on failure), the figure and one
// undo step "高さマップ作成". The figure is not selected. Null with `message` when nothing was
// added.
Na3DViewHField* naAddHFieldFromImage(CTalvixDoc& document, const NaHFieldImageFields& fields,
                                     Na3DViewMaterial* material, std::wstring& message);
