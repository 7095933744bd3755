#pragma once

class NaBmp;

// Images through the clipboard as device-independent bitmaps ("image/bmp"; other programs'
// plain images are read too).

// Whether the clipboard holds an image that can be pasted.
bool naClipboardHasImage();
// The clipboard's bitmap read into `image`; false (image untouched) when there is none.
bool naReadClipboardImage(NaBmp& image);
// Puts the image on the clipboard as a bitmap; false when the clipboard takes nothing.
bool naWriteClipboardImage(const NaBmp& image);
