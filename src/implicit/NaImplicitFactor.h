#pragma once

class Na3DViewFigureBase;
class Na3DViewFigureGroup;

// One field primitive as the polygoniser sees it: a box outside which it contributes nothing, its
// value at a point, a point inside its surface to start the seed search from, whether it may be
// summed with another factor, and the group of the figure that owns it.
//
// The read operations (everything but the destructor) only read the factor: render and pick
// threads call them concurrently while the factor is registered. A factor is changed on the
// user-interface thread only while its figure has taken it out of the polygoniser.
template <class T>
class NaImplicitFactor {
public:
    virtual ~NaImplicitFactor() = default;

    // The box max x, max y, max z, min x, min y, min z; false when the factor has none.
    virtual bool getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                double& minY, double& minZ) = 0;
    // The factor's contribution to the field at a world point (the iso level not subtracted).
    virtual double evaluate(double x, double y, double z) const = 0;
    // The point the seed search starts from; false when the factor cannot say.
    virtual bool getCentre(double& x, double& y, double& z) const = 0;
    // Whether the two contributions may simply be added.
    virtual bool canBlendWith(const NaImplicitFactor* other) const = 0;
    // The blending group of the owning figure; null for none.
    virtual Na3DViewFigureGroup* getGroup() const = 0;

    // The figure that owns the factor (not owned; may be null for free-standing factors).
    Na3DViewFigureBase* m_owner = nullptr;
    // The colour the factor gives the surface; read directly by the polygoniser.
    T m_colour{};
};
