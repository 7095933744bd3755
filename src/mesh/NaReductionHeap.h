#pragma once

#include "platform/NaPrivateHeap.h"

// The process-wide private heap of the vertex-removal solid: its tags and the records of a
// vertex removal live here. getReductionHeap creates it on first use (and after a destroy);
// destroyReductionHeap drops it with every block still on it, running no destructor, and is
// harmless without a heap. No vertex-removal solid may be alive when the heap is dropped.
// No lock: the vertex removal runs on one thread at a time.
NaPrivateHeap& getReductionHeap();
void destroyReductionHeap();
// Whether the heap exists now.
bool hasReductionHeap();
