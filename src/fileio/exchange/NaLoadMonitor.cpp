/*
 * Turns a reader's byte position into progress text and a clamped percentage, with at most one
 * report a call however far the position jumped.
 */
#include "fileio/exchange/NaLoadMonitor.h"

void NaByteProgress::advanceTo(std::int64_t position) {
    if (!m_first && position <= m_threshold) return;
    m_first = false;
    m_threshold += 100000;
    m_monitor.setSubText(std::to_wstring(position) + L" / " + std::to_wstring(m_fileSize) +
                         L"バイト");
    const std::int64_t percent = m_fileSize > 0 ? position * 100 / m_fileSize : 0;
    m_monitor.setPos(static_cast<int>(percent < 0 ? 0 : (percent > 100 ? 100 : percent)));
}
