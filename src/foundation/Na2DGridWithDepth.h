#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <vector>

// A uniform 2D bucket grid over the rectangle 0..width by 0..height (callers shift their
// coordinates to the grid's origin). Each entry is a record with a rectangle, a depth and an
// identifier, linked into every cell it may cover; an entry that comes with a triangle enters only
// the cells the triangle may touch. Cell (i, j) covers i * cellWidth <= x < (i + 1) * cellWidth and
// likewise in y. The grid only grows; everything goes with the grid.
//
// Users read the cell array (row by row, index y * nx + x; newest node first), the counts and
// the derived floats directly. No lock: it must not change while other threads read it.
class Na2DGridWithDepth {
public:
    struct Record {
        float maxX;
        float maxY;
        float depth;
        float minX;
        float minY;
        int id;
    };
    struct Node {
        Record* record;
        Node* next;
    };
    // Entries kept in blocks, with no heap block and no pointer of their own per entry (a screen
    // grid of a fine mesh holds millions); read as pointers, in the order they were added.
    // Entries never move.
    template <class T>
    class Store {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = T*;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = T*;
            const_iterator() = default;
            explicit const_iterator(typename std::deque<T>::const_iterator it) : m_it(it) {}
            T* operator*() const { return const_cast<T*>(&*m_it); }
            const_iterator& operator++() {
                ++m_it;
                return *this;
            }
            const_iterator operator++(int) {
                const_iterator before = *this;
                ++m_it;
                return before;
            }
            bool operator==(const const_iterator& o) const { return m_it == o.m_it; }
            bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }

        private:
            typename std::deque<T>::const_iterator m_it;
        };
        size_t size() const { return m_items.size(); }
        bool empty() const { return m_items.empty(); }
        T* operator[](size_t i) const { return const_cast<T*>(&m_items[i]); }
        const_iterator begin() const { return const_iterator(m_items.begin()); }
        const_iterator end() const { return const_iterator(m_items.end()); }
        T* add(const T& item) {
            m_items.push_back(item);
            return &m_items.back();
        }

    private:
        std::deque<T> m_items;
    };

    int nx;
    int ny;
    float nxLimit;  // nx + 0.001
    float nyLimit;  // ny + 0.001
    float width;
    float height;
    float cellWidth;
    float cellHeight;
    float cellsPerX;
    float cellsPerY;
    Store<Record> records;  // every record ever added
    Store<Node> nodes;      // every list node ever made
    Node** cells;           // nx * ny heads, initially null
    // After flatten(): every cell's list as one run of copies of its records, in the list's
    // order, the runs cell after cell; cell c's run is flat[cellStart[c]] .. flat[cellStart[c +
    // 1] - 1]. A search that reads a run goes through consecutive memory instead of following
    // nodes and records that lie wherever they were added.
    std::vector<size_t> cellStart;
    std::vector<Record> flat;

    // Counts below 1 are taken as 1.
    Na2DGridWithDepth(float width, float height, int nx, int ny);
    virtual ~Na2DGridWithDepth();
    Na2DGridWithDepth(const Na2DGridWithDepth&) = delete;
    Na2DGridWithDepth& operator=(const Na2DGridWithDepth&) = delete;

    // Links the record into every cell of its rectangle's range; true.
    bool addRectangle(float maxX, float maxY, float depth, float minX, float minY, int id);
    // triangle: x0, y0, x1, y1, x2, y2. Over a range of at least 2 by 2 cells, links the record
    // only into the cells the triangle may touch (never missing one it touches); a triangle of
    // zero area enters every cell of its range. True.
    bool addTriangle(float maxX, float maxY, float depth, float minX, float minY,
                     const float* triangle, int id);
    // Copies the lists into cellStart and flat, then gives the list nodes up (every cell's head
    // becomes null; the records stay). For a grid that is complete: later additions are not in
    // the runs.
    void flatten();

private:
    Record* newRecord(float maxX, float maxY, float depth, float minX, float minY, int id);
    void cellRange(const Record* r, int& x0, int& x1, int& y0, int& y1) const;
    void link(int x, int y, Record* r);
};
