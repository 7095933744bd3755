/*
 * Explicitly instantiates the loop-set template here for char and int segment values.
 */
#include "mesh/NaPolyLine.h"
template class Na3DLoops<char>;
template class Na3DLoops<int>;
