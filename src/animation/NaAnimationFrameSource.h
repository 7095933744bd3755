#pragma once

#include <string>

class NaAnimationOutput;
class NaBmp;
class Na3DViewManager;

// The picture of one recorded frame and its writing, shared by the two animation windows:
// output kind 0 captures the main view (through an offscreen framebuffer, at the view's size,
// fitted to the output size), kind 1 ray-traces the frame through the render window at the
// output size with the status text "n/N ". Any other kind writes nothing.
//
// The result is one of NaAnimationOutput's frame results; `message` gets the text to show (empty
// for success and for a stopped rendering).
int naWriteAnimationFrame(Na3DViewManager* manager, NaAnimationOutput& output, int outputKind,
                          int n, int frameCount, std::wstring& message);

// The main view's picture at its own size; false when the view cannot draw it.
bool naCaptureMainView(Na3DViewManager* manager, NaBmp& picture);
