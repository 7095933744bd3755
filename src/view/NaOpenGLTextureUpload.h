#pragma once

class NaOpenGLTextureBase;

// Puts a texture's image into the OpenGL texture object bound at that moment (the context is
// current), with its filtering: an image texture at power-of-two size, with its clipping colour
// cut out through alpha when that colour is in use; a coverage mask as a one-channel alpha
// texture.
void naUploadTexture(NaOpenGLTextureBase& texture);
