#pragma once

// Registers the part-reference kind with the shell: its pick, which looks for the nearest of
// the part's figures along the eye ray taken into the part's coordinates.
void registerPartFigures();
