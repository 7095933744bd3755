#pragma once

#include "foundation/Na3DPoint.h"

// Triangle p0, p1, p2. Its normal (p1 - p0) x (p2 - p0) is not normalised and its direction
// follows the vertex order.
class Na3DTriangle : public Na3DFigure {
public:
    Na3DTriangle() = default;
    Na3DTriangle(const Na3DPoint& p0, const Na3DPoint& p1, const Na3DPoint& p2)
        : m_p0(p0), m_p1(p1), m_p2(p2) {}
    Na3DTriangle(const Na3DTriangle& t) : Na3DFigure(), m_p0(t.m_p0), m_p1(t.m_p1), m_p2(t.m_p2) {}
    ~Na3DTriangle() override = default;

    Na3DTriangle& operator=(const Na3DTriangle& t) {
        m_p0 = t.m_p0;
        m_p1 = t.m_p1;
        m_p2 = t.m_p2;
        return *this;
    }

    // Transforms the three vertices as points; returns true.
    bool transform(const Na3DTMatrix& m) override;
    // Box of the three transformed vertices (the triangle itself is not changed).
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        maxMin3(maxX, minX, m_p0.x, m_p1.x, m_p2.x);
        maxMin3(maxY, minY, m_p0.y, m_p1.y, m_p2.y);
        maxMin3(maxZ, minZ, m_p0.z, m_p1.z, m_p2.z);
    }

    virtual Na3DPoint& getPoint0() { return m_p0; }
    virtual Na3DPoint& getPoint1() { return m_p1; }
    virtual Na3DPoint& getPoint2() { return m_p2; }
    // Copies vertex index (0 to 2); false (out untouched) otherwise.
    virtual bool getPoint(Na3DPoint& out, int index) const {
        const Na3DPoint* p = vertex(index);
        if (!p) return false;
        out = *p;
        return true;
    }
    virtual const Na3DPoint& getPoint0() const { return m_p0; }
    virtual const Na3DPoint& getPoint1() const { return m_p1; }
    virtual const Na3DPoint& getPoint2() const { return m_p2; }
    // Address of vertex index (0 to 2); false (out untouched) otherwise.
    virtual bool getPointPtr(Na3DPoint*& out, int index) {
        Na3DPoint* p = const_cast<Na3DPoint*>(vertex(index));
        if (!p) return false;
        out = p;
        return true;
    }
    virtual void setPoint0(const Na3DPoint& p) { m_p0 = p; }
    virtual void setPoint1(const Na3DPoint& p) { m_p1 = p; }
    virtual void setPoint2(const Na3DPoint& p) { m_p2 = p; }
    // Assigns vertex index (0 to 2); false otherwise.
    virtual bool setPoint(const Na3DPoint& p, int index) {
        Na3DPoint* v = const_cast<Na3DPoint*>(vertex(index));
        if (!v) return false;
        *v = p;
        return true;
    }
    // (p1 - p0) x (p2 - p0), not normalised.
    virtual Na3DPoint getNormal() const { return crossProduct(m_p1 - m_p0, m_p2 - m_p0); }
    virtual double getArea() const { return 0.5 * getNormal().length(); }

private:
    const Na3DPoint* vertex(int index) const {
        switch (index) {
            case 0:
                return &m_p0;
            case 1:
                return &m_p1;
            case 2:
                return &m_p2;
            default:
                return nullptr;
        }
    }

    Na3DPoint m_p0;
    Na3DPoint m_p1;
    Na3DPoint m_p2;
};
