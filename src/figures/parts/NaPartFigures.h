#pragma once

// Registers the part-reference kind with the shell: its pick, which looks for the nearest of
// the part's figures along the eye ray taken into the part's coordinates.
void registerPartFigures();

class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DPoint;

// What a part reference shows, for the ray tracer: its part and its placement (position,
// rotation angles in radians, scale factors). False, with the outputs untouched, for any other
// figure, a reference without a part and one flattened by a zero scale factor.
bool naResolveBlockRef(Na3DViewFigureBase* figure, Na3DViewFigureBlock*& definition,
                       Na3DPoint& position, double* angles, Na3DPoint& scale);
