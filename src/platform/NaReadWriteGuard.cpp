#include "platform/NaReadWriteGuard.h"

void NaReadWriteGuard::lockForWrite() {
    m_writerSection.lock();
    // From here on new readers take the writer section and so wait for unlockWrite. Readers that
    // registered before may still be searching: wait for them. The count is read under the count
    // section so that the last release cannot slip between the test and the wait.
    if (m_writerDepth++ == 0) m_writerIn.store(true, std::memory_order_seq_cst);
    std::unique_lock<std::mutex> lock(m_countSection);
    m_noReaders.wait(lock, [this] { return m_readerCount.load(std::memory_order_seq_cst) == 0; });
}

void NaReadWriteGuard::unlockWrite() {
    if (--m_writerDepth == 0) m_writerIn.store(false, std::memory_order_seq_cst);
    m_writerSection.unlock();
}

void NaReadWriteGuard::registerReader() {
    if (!m_writerIn.load(std::memory_order_seq_cst)) {
        m_readerCount.fetch_add(1, std::memory_order_seq_cst);
        // A writer that raised its flag before our count was seen waits for us to leave: step
        // back and queue behind it.
        if (!m_writerIn.load(std::memory_order_seq_cst)) return;
        releaseReader();
    }
    std::lock_guard<std::recursive_mutex> writer(m_writerSection);
    m_readerCount.fetch_add(1, std::memory_order_seq_cst);
}

void NaReadWriteGuard::releaseReader() {
    if (m_readerCount.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
        m_writerIn.load(std::memory_order_seq_cst)) {
        // The last reader wakes the writer; taking the count section first means the writer is
        // either before its test (and sees 0) or already waiting.
        std::lock_guard<std::mutex> count(m_countSection);
        m_noReaders.notify_all();
    }
}
