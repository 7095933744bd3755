#pragma once

// Registers the picks of the 3D point under the mouse that rest on the ray tracer's parts (the
// height field, type 16) with the views. Called once at start-up.
void registerRenderPickers();
