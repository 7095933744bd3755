#pragma once

// The tools of subdivision surfaces: face divide (mode 67), creases (68), cusps (69).

class Na3DViewManager;
class NaOpenGLFrame_DrawObject;

namespace NaSDivSurfTools {

inline constexpr int kDivideFaceMode = 67;
inline constexpr int kCreaseMode = 68;
inline constexpr int kCuspMode = 69;

// Registers the three tool factories with a view manager.
void registerTools(Na3DViewManager& manager);

// The vertex-marker lists of every view, which vertex picking searches.
void addVertexMarker(Na3DViewManager& manager, NaOpenGLFrame_DrawObject* marker);
void clearVertexMarkers(Na3DViewManager& manager);

}  // namespace NaSDivSurfTools
