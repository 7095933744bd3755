#pragma once

#include <string>

class CTalvixDoc;

// The text of the scene-information window (command 32799): how many figures of each kind the
// document holds, shown or hidden, how many are selected, the vertex, segment and face totals,
// the box of all figures and the sizes of the document's lists. Lines end in CR LF except the
// last; numbers are written in the C locale, the box's coordinates with six significant digits.
// Figures of kinds without a line of their own (texts) count in the figure total only.
std::wstring naSceneInformationText(CTalvixDoc& document);
