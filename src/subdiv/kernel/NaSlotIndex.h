#pragma once

#include <cstddef>
#include <vector>

#include "mesh/NaHalfEdgeStructBase.h"

// Numbers the elements of one list through their scratch slots for the length of one algorithm:
// element i's slot points to a record holding i. The slots are cleared again on destruction.
template <class E>
class NaSlotIndex {
public:
    struct Record : NaHalfEdgeStructBase_AddedData {
        int index = 0;
    };

    explicit NaSlotIndex(E* first) {
        for (E* e = first; e; e = e->next) m_elements.push_back(e);
        m_records.resize(m_elements.size());
        for (std::size_t i = 0; i < m_elements.size(); ++i) {
            m_records[i].index = static_cast<int>(i);
            m_elements[i]->addedData = &m_records[i];
        }
    }
    ~NaSlotIndex() { release(); }
    // Clears the slots now; call it before deleting any of the elements.
    void release() {
        for (E* e : m_elements) e->addedData = nullptr;
        m_elements.clear();
    }
    NaSlotIndex(const NaSlotIndex&) = delete;
    NaSlotIndex& operator=(const NaSlotIndex&) = delete;

    static int of(const E* e) { return static_cast<const Record*>(e->addedData)->index; }
    const std::vector<E*>& elements() const { return m_elements; }
    std::size_t size() const { return m_elements.size(); }

private:
    std::vector<E*> m_elements;
    std::vector<Record> m_records;
};
