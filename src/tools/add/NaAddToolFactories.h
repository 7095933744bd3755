#pragma once

// Registers the interactive add tools as tool factories of every view manager: point (mode 18),
// segment (19), triangle (20), polyline (21), triangle mesh (22), text (23), arc and circle (24)
// and user coordinate system (83). Their start commands enable themselves once a factory exists.
void registerAddToolFactories();
