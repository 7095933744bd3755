/*
 * Instantiates the segment graph for int values, compiling all its own members here.
 */
#include "mesh/Na3DSegmentVector.h"
template class Na3DSegmentVector<int>;
