#pragma once

// Registers the tools that move, rotate and scale figures with every view manager the
// application creates. Later calls do nothing.
void registerTransformTools();
