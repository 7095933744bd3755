#pragma once

#include <cstddef>
#include <mutex>
#include <semaphore>
#include <vector>

// The bounded hand-over queue between the render driver (one producer) and its worker threads
// (any number of consumers). A full queue blocks the producer and an empty one the consumers, so
// the driver never runs far ahead of the workers and nobody polls. T is a job pointer; jobs come
// out in the order they went in. The queue never deletes a job: the consumer that pops one owns
// it, and the driver destroys a queue only after every worker has taken its stop job.
template <class T>
class NaMTJobQueue {
public:
    // A capacity of 0 is taken as 1.
    explicit NaMTJobQueue(unsigned capacity)
        : m_slots(capacity == 0 ? 1u : capacity),
          m_filled(0),
          m_free(static_cast<std::ptrdiff_t>(m_slots.size())) {}
    NaMTJobQueue(const NaMTJobQueue&) = delete;
    NaMTJobQueue& operator=(const NaMTJobQueue&) = delete;
    virtual ~NaMTJobQueue() = default;

    unsigned capacity() const { return static_cast<unsigned>(m_slots.size()); }

    void push(T job) {
        m_free.acquire();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_slots[m_writeIndex] = job;
            m_writeIndex = (m_writeIndex + 1) % m_slots.size();
        }
        m_filled.release();
    }

    T pop() {
        m_filled.acquire();
        T job;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            job = m_slots[m_readIndex];
            m_readIndex = (m_readIndex + 1) % m_slots.size();
        }
        m_free.release();
        return job;
    }

private:
    // The semaphores' compile-time bound only has to cover any ring the driver makes (one slot
    // per image row).
    static constexpr std::ptrdiff_t kMaxSlots = 1 << 30;

    std::vector<T> m_slots;
    std::counting_semaphore<kMaxSlots> m_filled;
    std::counting_semaphore<kMaxSlots> m_free;
    std::mutex m_lock;
    std::size_t m_writeIndex = 0;
    std::size_t m_readIndex = 0;
};
