#pragma once

// The picks of the 3D point under the mouse for the basic kinds the views do not know: the
// polyline (the nearest segment within the spot size) and the text (its rectangle where a glyph
// covers it). Registered with the views by registerBasicFigures.
void registerBasicPickers();
