#include "platform/NaReadWriteGuard.h"

void NaReadWriteGuard::lockForWrite() {
    m_writerSection.lock();
    // Readers that registered before we took the writer section may still be searching; new ones
    // cannot register until unlockWrite. The count is read under the count section so that the
    // last release cannot slip between the test and the wait.
    std::unique_lock<std::mutex> lock(m_countSection);
    m_noReaders.wait(lock, [this] { return m_readerCount.load(std::memory_order_acquire) == 0; });
}

void NaReadWriteGuard::unlockWrite() {
    m_writerSection.unlock();
}

void NaReadWriteGuard::registerReader() {
    std::lock_guard<std::recursive_mutex> writer(m_writerSection);
    std::lock_guard<std::mutex> count(m_countSection);
    m_readerCount.fetch_add(1, std::memory_order_acq_rel);
}

void NaReadWriteGuard::releaseReader() {
    bool last;
    {
        std::lock_guard<std::mutex> count(m_countSection);
        last = m_readerCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
    }
    if (last) m_noReaders.notify_all();
}
