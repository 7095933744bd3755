#pragma once

class CTalvixDoc;
class NaCommandComposite;
class NaOpenGLTexture;
struct NaExtensionContext;

// One texture over every triangle and triangle-mesh figure of the document (shown or hidden), in
// one planar projection along the current user coordinate system's Z axis: the rectangle that
// all those figures cover in the system's XY plane becomes the texture's unit square, u along
// its X axis and v along its Y axis.

// The rectangle: min x, max x, min y, max y in the current coordinate system. False when it has
// no extent in x or y (no such figure, or all of them on a line or a point seen along Z).
bool naTextureAllFacesRectangle(CTalvixDoc& document, double rect[4]);

// Gives every triangle figure a new record and every mesh a new channel-0 record per triangle,
// with `texture` and the projected coordinates; returns the undo step "テクスチャ設定（全面に)"
// (already applied, not yet in the history), or null when the rectangle has no extent.
NaCommandComposite* naApplyTextureAllFaces(CTalvixDoc& document, NaOpenGLTexture* texture);

// Command 32796: the rectangle, the texture chosen in "テクスチャの選択", then one step.
void naOnTextureAllFaces(NaExtensionContext& context);
