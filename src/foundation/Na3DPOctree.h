#pragma once

#include <cmath>
#include <list>
#include <map>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DPointBox.h"
#include "foundation/NaConstants.h"

// Index of 3D points, each with a tag, for finding and merging points at the same position.
//
// Not a tree: every point is kept in three multimaps keyed by x, y and z (equal keys in insertion
// order) and in a list in insertion order, and a box query scans the one coordinate range that the
// box makes narrowest relative to the occupied extent. Entries remember their positions in all
// four containers, so removal does not search.
//
// Boxes are six doubles: max x, max y, max z, min x, min y, min z. A point variant stands for the
// point's box widened by the running box's point tolerance (Na3DPointBox: NaEpsilon while the
// points span 1 to 1024 units, in proportion outside) on every side. A box with min above max on
// an axis selects nothing.
//
// The running box starts empty and only widens (also across clear and removal). No lock: one
// thread at a time, inside the owner's operations.
template <class T>
class Na3DPOctree {
public:
    struct Entry;
    using Map = std::multimap<double, Entry*>;
    struct Entry {
        Na3DPoint point;
        T tag;
        typename Map::iterator pos[3];
        typename std::list<Entry*>::iterator listPos;
    };

    Na3DPOctree() = default;
    virtual ~Na3DPOctree() { deleteAll(); }
    Na3DPOctree(const Na3DPOctree&) = delete;
    Na3DPOctree& operator=(const Na3DPOctree&) = delete;

    // Adds an entry (no check for an existing one) and widens the running box.
    void insert(const Na3DPoint& p, const T& tag) {
        Entry* e = new Entry{p, tag, {}, {}};
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) e->pos[a] = m_maps[a].emplace(c[a], e);  // after equal keys
        m_box.widen(p);
        m_list.push_back(e);
        e->listPos = std::prev(m_list.end());
    }

    // Calls f(point, tag) for the entries inside the box in scan order, without allocating,
    // until f returns false.
    template <class F>
    void forEachInBox(const double* box, F&& f) const {
        scan(box, [&](Entry* e) { return f(e->point, e->tag); });
    }
    // Appends the tags of the entries inside the box in scan order; true when any.
    bool findInBox(std::vector<T>& out, const double* box) const {
        bool any = false;
        scan(box, [&](Entry* e) {
            out.push_back(e->tag);
            any = true;
            return true;
        });
        return any;
    }
    // The tag of the first entry inside the box in scan order.
    bool findFirstInBox(T& tag, const double* box) const {
        bool found = false;
        scan(box, [&](Entry* e) {
            tag = e->tag;
            found = true;
            return false;
        });
        return found;
    }
    bool findFirstAtPoint(T& tag, const Na3DPoint& p) const {
        double box[6];
        pointBox(p, box);
        return findFirstInBox(tag, box);
    }

    // Removes every entry inside the box.
    bool eraseInBox(const double* box) {
        return eraseWhere(box, [](const Entry&) { return true; });
    }
    bool eraseAtPoint(const Na3DPoint& p) {
        double box[6];
        pointBox(p, box);
        return eraseInBox(box);
    }
    // Removes every entry inside the box whose tag equals `tag`.
    bool eraseTagInBox(const T& tag, const double* box) {
        return eraseWhere(box, [&](const Entry& e) { return e.tag == tag; });
    }
    bool eraseTagAtPoint(const Na3DPoint& p, const T& tag) {
        double box[6];
        pointBox(p, box);
        return eraseTagInBox(tag, box);
    }

    // Deletes every entry; the running box keeps its extent.
    void clear() { deleteAll(); }

    // Visits every entry's point and tag in insertion order.
    template <class F>
    void forEach(F&& f) const {
        for (const Entry* e : m_list) f(e->point, e->tag);
    }
    size_t size() const { return m_list.size(); }

    // The running box.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const {
        m_box.get(maxX, maxY, maxZ, minX, minY, minZ);
    }

    // The axis a query box is scanned along (Na3DPointBox::scanAxis of the running box).
    int scanAxis(const double* box) const { return m_box.scanAxis(box); }

private:
    void pointBox(const Na3DPoint& p, double* box) const { m_box.around(p, box); }
    static bool inside(const Entry* e, const double* box) {
        return Na3DPointBox::holds(box, e->point);
    }

    // Calls f for every entry inside the box in ascending order of the scan axis until f
    // returns false. Returns the scan axis, or -1 when the box selects nothing.
    template <class F>
    int scan(const double* box, F&& f) const {
        for (int a = 0; a < 3; ++a)
            if (box[a] < box[a + 3]) return -1;  // an inverted box selects nothing
        const int a = scanAxis(box);
        const Map& m = m_maps[a];
        auto end = m.upper_bound(box[a]);
        for (auto it = m.lower_bound(box[a + 3]); it != end; ++it)
            if (inside(it->second, box) && !f(it->second)) break;
        return a;
    }

    template <class Pred>
    bool eraseWhere(const double* box, Pred match) {
        std::vector<Entry*> removed;
        const int a = scan(box, [&](Entry* e) {
            if (match(*e)) {
                removed.push_back(e);
            }
            return true;
        });
        if (a < 0) return false;
        // Unlinking the scanned map only after the scan keeps its iteration valid.
        for (Entry* e : removed) {
            for (int k = 0; k < 3; ++k) m_maps[k].erase(e->pos[k]);
            m_list.erase(e->listPos);
            delete e;
        }
        return !removed.empty();
    }

    void deleteAll() {
        for (Entry* e : m_list) delete e;
        m_list.clear();
        for (Map& m : m_maps) m.clear();
    }

    Na3DPointBox m_box;  // running box
    std::list<Entry*> m_list;
    Map m_maps[3];
};
