#pragma once

// A deformation of space around a metaball factor's reference point: `warpPoint` maps an
// undeformed point to its deformed position, `unwarpPoint` maps back. Both change the three
// single-precision coordinates in place and only read the warp, so one warp may serve several
// threads at once.
class NaPointWarpBase {
public:
    virtual ~NaPointWarpBase() = default;
    virtual void unwarpPoint(float& x, float& y, float& z) const = 0;
    virtual void warpPoint(float& x, float& y, float& z) const = 0;
    // A new warp equal to this one; the caller owns it.
    virtual NaPointWarpBase* clone() const = 0;
};
