#pragma once

// Registers the generating and reshaping tools (sweep, revolution, loft, extrusion, ...) with
// every view manager the application makes. Called once at start-up.
void registerGenerateTools();
