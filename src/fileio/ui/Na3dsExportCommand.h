#pragma once

struct NaExtensionContext;

// Command 33133 "3DS(&3)...": the shown triangle meshes and lights, the materials and the saved
// eye positions into a 3DS file chosen in the save dialog, texture images beside it. A mesh of
// more than 65535 triangles is left out, as the message before the dialog says.
void naOnExport3ds(NaExtensionContext& context);
