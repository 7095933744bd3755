#pragma once

// Registers the joint figure kind: the document's joint nodes make and refresh their figures of
// type 17 through it.
void registerJointFigures();
