#pragma once

class Na3DViewMaterial;
class NaBmp;

// The material preview: the material as a lit sphere in front of a black-and-white checkerboard,
// drawn by a small ray caster of its own (orthographic view along -z, one sphere of the
// material's preview radius filling 0.4 of the smaller image side, one light from the upper
// right front of intensity 0.7 and an ambient 0.4). Every pixel of `image` (which the caller has
// sized) is written; the material is only read.
//
// The material's functional effects take part: their vfm_getCrossMaterial may change the surface
// values or let the ray pass, their vfm_brdf replaces the local lighting. vfm_init and
// vfm_cleanUp run once around the image. While it draws, vfm_spotSize answers the world size of
// one preview pixel (the footprint parameters are left so afterwards).
//
// Colours enter as byte / 256 (not 255), and the result is truncated: a diffuse (128, 0, 0)
// sphere lit head-on by the light's share 1/sqrt(2) has red 63 at its centre. All arithmetic in
// doubles; no allocation per pixel. User-interface thread (plug-ins may re-enter it from their
// setup through vfm_updatePreview).
void naRenderMaterialPreview(const Na3DViewMaterial& material, NaBmp& image);
