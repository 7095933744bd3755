#pragma once

#include "foundation/Na3DPoint.h"

// Segment from a start point to an end point. As a line it has direction end - start and the
// parameter t names start + t * (end - start).
class Na3DSegment : public Na3DFigure {
public:
    Na3DSegment() = default;
    Na3DSegment(const Na3DPoint& start, const Na3DPoint& end) : m_start(start), m_end(end) {}
    Na3DSegment(const Na3DSegment& s) : Na3DFigure(), m_start(s.m_start), m_end(s.m_end) {}
    ~Na3DSegment() override = default;

    Na3DSegment& operator=(const Na3DSegment& s) {
        m_start = s.m_start;
        m_end = s.m_end;
        return *this;
    }

    // transform maps both ends as points and returns true; the box under a matrix is the box of
    // the two transformed ends (the segment itself is not changed).
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    virtual Na3DPoint& getPoint0() { return m_start; }
    virtual Na3DPoint& getPoint1() { return m_end; }
    // Copies the start for index 0, the end for 1; false (out untouched) otherwise.
    virtual bool getPoint(Na3DPoint& out, int index) const {
        if (index == 0) {
            out = m_start;
        } else if (index == 1) {
            out = m_end;
        } else {
            return false;
        }
        return true;
    }
    virtual void getPoints(Na3DPoint& start, Na3DPoint& end) const {
        start = m_start;
        end = m_end;
    }
    virtual const Na3DPoint& getPoint0() const { return m_start; }
    virtual const Na3DPoint& getPoint1() const { return m_end; }
    // Address of the start for 0 or of the end for 1; false (out untouched) otherwise.
    virtual bool getPointPtr(Na3DPoint*& out, int index) {
        if (index == 0) {
            out = &m_start;
        } else if (index == 1) {
            out = &m_end;
        } else {
            return false;
        }
        return true;
    }
    virtual void setPoint0(const Na3DPoint& p) { m_start = p; }
    virtual void setPoint1(const Na3DPoint& p) { m_end = p; }
    // Assigns the start for 0 or the end for 1; false otherwise.
    virtual bool setPoint(const Na3DPoint& p, int index) {
        if (index == 0) {
            m_start = p;
        } else if (index == 1) {
            m_end = p;
        } else {
            return false;
        }
        return true;
    }
    virtual void setPoints(const Na3DPoint& start, const Na3DPoint& end) {
        m_start = start;
        m_end = end;
    }
    // end - start.
    virtual Na3DPoint getVector() const { return m_end - m_start; }

private:
    Na3DPoint m_start;
    Na3DPoint m_end;
};

// Equal when the starts are equal and the ends are equal (1e-7 per coordinate): a segment and
// its reverse are not equal.
inline bool operator==(const Na3DSegment& a, const Na3DSegment& b) {
    return a.getPoint0() == b.getPoint0() && a.getPoint1() == b.getPoint1();
}
inline bool operator!=(const Na3DSegment& a, const Na3DSegment& b) {
    return !(a == b);
}
