#pragma once

// Sines and cosines of whole degrees and arc cosines read from constant float tables. Drawing
// steps through whole degrees 0..359 to outline circles and spheres; mesh normal smoothing
// takes arc cosines. The tables are read only, so any thread may call these.

// Table sine of a whole degree. 0..359 is the table range; other values are wrapped into it.
float sinDeg(int degrees);
// Table cosine of a whole degree; wrapped like sinDeg.
float cosDeg(int degrees);
// Arc cosine in radians, linearly interpolated in a 256-entry table over -1..1. Arguments
// outside -1..1 are clamped.
float acosByTable(float x);
// The angle brought into -pi..pi (remainder of a division by 2pi, then one correction).
double wrapAngleToPi(double angle);
