#pragma once

#include <string>
#include <vector>

class CTalvixDoc;

// The rows of the material list, one per material of the document in list order: "u " before
// the name of a material that a figure of the document or of a part definition uses, two blanks
// before the others.
std::vector<std::wstring> naMaterialListLabels(const CTalvixDoc& document);
