#pragma once

struct NaExtensionContext;

// Command 33133 "3DS(&3)...": the faces the user sees (meshes, and the other surfaces as their
// triangles, those placed by part references included), the shown lights, the materials and the
// saved eye positions into a 3DS file chosen in the save dialog, texture images beside it. A
// mesh of more than 65535 triangles is left out, as the message before the dialog says; what
// else the file cannot hold is named after it is written.
void naOnExport3ds(NaExtensionContext& context);
