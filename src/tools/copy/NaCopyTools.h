#pragma once

// Registers the copy tools (the repeated copy, the copy along a path and the copy onto vertices)
// with every view manager the application creates. Later calls do nothing.
void registerCopyTools();
