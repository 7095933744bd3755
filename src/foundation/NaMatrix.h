#pragma once

#include <algorithm>
#include <cstddef>

#include "foundation/NaException.h"

// Dense row-major matrix. Element (r, c) is at index r * cols + c.
//
// A matrix normally owns its element array. A matrix with borrowed storage works on an array
// that someone else owns (Na3DTMatrix uses its own fixed array this way); such a matrix cannot
// change its size, so assigning a source of another size throws NaException<int>
// ("NaMatrix:Error! operator =", code 1) and leaves the target as it was.
template <class T>
class NaMatrix {
public:
    struct BorrowStorage {};

    NaMatrix() = default;
    // Allocates rows * cols elements, copied row by row from values, or zero when values is null.
    NaMatrix(int rows, int cols, const T* values = nullptr)
        : m_rows(std::max(rows, 0)), m_cols(std::max(cols, 0)) {
        m_elements = new T[size()]();
        if (values) std::copy(values, values + size(), m_elements);
    }
    // Works on storage owned by the caller, which must outlive the matrix.
    NaMatrix(int rows, int cols, T* storage, BorrowStorage)
        : m_rows(std::max(rows, 0)),
          m_cols(std::max(cols, 0)),
          m_borrowed(true),
          m_elements(storage) {}
    // The copy owns a new element array.
    NaMatrix(const NaMatrix& other) : NaMatrix() { *this = other; }
    virtual ~NaMatrix() {
        if (!m_borrowed) delete[] m_elements;
    }

    NaMatrix& operator=(const NaMatrix& other) {
        if (this == &other) return *this;
        if (m_rows != other.m_rows || m_cols != other.m_cols) {
            if (m_borrowed) throw NaException<int>(L"NaMatrix:Error! operator =", 1);
            T* fresh = new T[other.size()]();
            delete[] m_elements;
            m_elements = fresh;
            m_rows = other.m_rows;
            m_cols = other.m_cols;
        }
        std::copy(other.m_elements, other.m_elements + other.size(), m_elements);
        return *this;
    }

    int getRows() const { return m_rows; }
    int getCols() const { return m_cols; }
    bool isBorrowed() const { return m_borrowed; }

    T& operator()(int r, int c) { return m_elements[r * m_cols + c]; }
    const T& operator()(int r, int c) const { return m_elements[r * m_cols + c]; }

    // Copies all rows * cols elements, row by row, into values.
    void getValues(T* values) const { std::copy(m_elements, m_elements + size(), values); }
    // Copies rows * cols elements, row by row, from values.
    void setValues(const T* values) { std::copy(values, values + size(), m_elements); }

protected:
    std::size_t size() const { return static_cast<std::size_t>(m_rows) * m_cols; }

    int m_rows = 0;
    int m_cols = 0;
    bool m_borrowed = false;
    T* m_elements = nullptr;
};
