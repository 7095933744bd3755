#pragma once

#include "foundation/Na3DPoint.h"

// Circular arc or full circle: centre, unit normal of its plane, start vector (centre to start
// point, its length is the radius) and the signed sweep angle in radians, -2pi..2pi. The arc
// runs from the start point by a right-handed rotation of the angle about the normal.
// Constructors and setters store what they receive; transform makes the normal a unit vector.
class Na3DArc : public Na3DFigure {
public:
    Na3DArc() = default;
    Na3DArc(const Na3DPoint& centre, const Na3DPoint& normal, const Na3DPoint& startVector,
            double angle)
        : m_centre(centre), m_normal(normal), m_startVector(startVector), m_angle(angle) {}
    Na3DArc(const Na3DArc& a)
        : Na3DFigure(),
          m_centre(a.m_centre),
          m_normal(a.m_normal),
          m_startVector(a.m_startVector),
          m_angle(a.m_angle) {}
    ~Na3DArc() override = default;

    Na3DArc& operator=(const Na3DArc& a) {
        m_centre = a.m_centre;
        m_normal = a.m_normal;
        m_startVector = a.m_startVector;
        m_angle = a.m_angle;
        return *this;
    }

    // transform maps centre, start point and the point centre + normal; it rebuilds the unit
    // normal and keeps the start vector in the plane. The angle is kept. Returns true. The box
    // under a matrix is the box of a transformed copy. The own box is conservative: it encloses
    // the arc but is in general larger than its exact box; an arc whose normal is shorter than
    // NaEpsilon reports its centre.
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    virtual Na3DPoint& getCenter() { return m_centre; }
    virtual Na3DPoint& getNormal() { return m_normal; }
    virtual Na3DPoint& getStartVector() { return m_startVector; }
    virtual double getAngle() const { return m_angle; }
    virtual double getRadius() const { return m_startVector.length(); }
    virtual const Na3DPoint& getCenter() const { return m_centre; }
    virtual void setCenter(const Na3DPoint& p) { m_centre = p; }
    // Stored without normalising.
    virtual void setNormal(const Na3DPoint& n) { m_normal = n; }
    virtual void setStartVector(const Na3DPoint& v) { m_startVector = v; }
    // Stored clamped to -2pi..2pi (the kernel's literals).
    virtual void setAngle(double angle) {
        if (angle > NaTwoPi) angle = NaTwoPi;
        if (angle < -NaTwoPi) angle = -NaTwoPi;
        m_angle = angle;
    }

    const Na3DPoint& getNormal() const { return m_normal; }
    const Na3DPoint& getStartVector() const { return m_startVector; }

    bool isFullCircle() const;

private:
    Na3DPoint m_centre;
    Na3DPoint m_normal;
    Na3DPoint m_startVector;
    double m_angle = 0.0;
};
