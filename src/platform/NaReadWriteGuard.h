#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// Many readers or one writer, with writer preference.
//
// Readers register and release; between the two they search without holding a lock. A writer
// holds the writer section for the whole change, raises its flag and first waits until no reader
// is registered. While no writer is in, a reader registers with one atomic count and no lock (so
// that many readers on many threads do not queue on a mutex); while a writer is in or waiting,
// readers register through the writer section, so a waiting writer holds back new readers and
// is never starved by a stream of them.
//
// The writer section is recursive per thread: a writer may call another writer operation or a
// reader operation of the same object on its own thread. A thread registered as reader must not
// call a writer operation of the same object (it would wait for its own release).
class NaReadWriteGuard {
public:
    NaReadWriteGuard() = default;
    NaReadWriteGuard(const NaReadWriteGuard&) = delete;
    NaReadWriteGuard& operator=(const NaReadWriteGuard&) = delete;

    void lockForWrite();
    void unlockWrite();

    void registerReader();
    void releaseReader();

    // Number of registered readers (for diagnostics and tests).
    int readerCount() const { return m_readerCount.load(std::memory_order_acquire); }
    // A writer is in, or waits for the readers registered before it to leave: new readers queue
    // behind it (for diagnostics and tests).
    bool writerIn() const { return m_writerIn.load(std::memory_order_acquire); }

private:
    std::recursive_mutex m_writerSection;
    std::mutex m_countSection;
    std::condition_variable m_noReaders;  // signalled when the last reader leaves
    std::atomic<int> m_readerCount{0};
    std::atomic<bool> m_writerIn{false};  // a writer holds (or waits in) the writer section
    int m_writerDepth = 0;                // nesting of the writer section (its owner only)
};

// Scoped registration as reader.
class NaReadLock {
public:
    explicit NaReadLock(NaReadWriteGuard& g) : m_guard(g) { m_guard.registerReader(); }
    ~NaReadLock() { m_guard.releaseReader(); }
    NaReadLock(const NaReadLock&) = delete;
    NaReadLock& operator=(const NaReadLock&) = delete;

private:
    NaReadWriteGuard& m_guard;
};

// Scoped write lock; released on every path, also when the change throws.
class NaWriteLock {
public:
    explicit NaWriteLock(NaReadWriteGuard& g) : m_guard(g) { m_guard.lockForWrite(); }
    ~NaWriteLock() { m_guard.unlockWrite(); }
    NaWriteLock(const NaWriteLock&) = delete;
    NaWriteLock& operator=(const NaWriteLock&) = delete;

private:
    NaReadWriteGuard& m_guard;
};
