#pragma once

#include <string>

class NaBmp;

// Where recorded animation frames go, and the picture of a frame.
//
// The kind of output is read from the file name alone (the text after the last "/"), so a dot
// in a folder name never counts: a name with no extension, or with "avi" (any case), records an
// AVI file; any other extension records numbered images.

// The output path a recording starts with: `name` in the user's desktop folder, or in the home
// folder where there is no desktop folder (naDesktopOrHomeFolder); `name` alone when neither
// exists.
std::wstring naDefaultAnimationPath(const std::wstring& name);
// True when the output path names an AVI file.
bool naIsAviOutputPath(const std::wstring& path);
// The file of frame n (from 1) of a numbered recording: the path without its extension, the
// number in decimal, and the extension as typed when it is bmp, png, jpg or tga (any case),
// else ".bmp". "C:/out/walk.png" gives ".../walk1.png"; "anim.gif" gives "anim1.bmp".
std::wstring naAnimationImagePath(const std::wstring& path, int n);

// Writes the picture to the image file the extension names: uncompressed 24-bit TGA (bottom-up)
// for ".tga", the image writer of the foundation for the others. Throws NaException<int> with
// the image writer's messages ("この形式では書き出せません。" for a picture the format cannot
// hold, else the message of NaWriteFailureMessage.h for what happened); a failed write leaves no
// file and an existing one as it was.
void naWriteAnimationImage(const NaBmp& picture, const std::wstring& path);
// The TGA file's bytes.
std::string naEncodeTga(const NaBmp& picture);

// Fits a capture to the output size: unchanged when the sizes agree; otherwise scaled without
// distortion until it covers w x h, and the middle cut out. False (out unchanged) for an empty
// capture or a size of 0.
bool naFitFrame(NaBmp& out, const NaBmp& capture, int w, int h);
