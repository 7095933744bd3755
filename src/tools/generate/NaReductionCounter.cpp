/*
 * Converts between a triangle count, a scroll position from 0 to 100 and a number of collapses,
 * each taking two triangles. setCount() starts from a wanted count and scrollTo() from a position;
 * both keep the count between m_minimum and m_start and return the step to show.
 */
#include "tools/generate/NaReductionCounter.h"

#include <algorithm>
#include <cstdio>

NaReductionCounter::NaReductionCounter(int triangles, int collapses)
    : m_start(triangles),
      m_collapses(collapses < 0 ? 0 : collapses),
      m_minimum(std::max(triangles - 2 * m_collapses, 2)),
      m_count(triangles) {
    // A single triangle would otherwise get a minimum of 2, and std::clamp in setCount() needs a
    // lower bound no greater than the upper.
    if (m_minimum > m_start) m_minimum = m_start;
}

int NaReductionCounter::setCount(int count) {
    int c = std::clamp(count, m_minimum, m_start);
    // Only counts an even distance from the start can be reached: from 101, a wanted 50 becomes
    // 49.
    if ((m_start - c) % 2 != 0) --c;
    if (c < m_minimum) c += 2;  // an odd span below the minimum: the next even count above it
    m_count = std::min(c, m_start);
    if (m_collapses > 0) {
        // With nothing to span (two triangles that can still collapse) the count is all there is.
        const double x = m_start > m_minimum ? static_cast<double>(m_count - m_minimum) /
                                                   (m_start - m_minimum) * 100
                                             : 100.0;
        m_position = static_cast<int>(100 - x);
        wchar_t text[32];
        std::swprintf(text, 32, L"%4.1f%%", x);
        m_percent = text;
    }
    return step();
}

int NaReductionCounter::scrollTo(int position) {
    const int p = std::clamp(position, 0, 100);
    if (m_collapses <= 0) {
        m_count = m_start;
        m_percent = L"100%";
        m_position = p;
        return 0;
    }
    const bool left = p < m_position;
    int d =
        std::clamp(static_cast<int>(static_cast<double>(m_collapses) * p / 100), 0, m_collapses);
    int count = m_start - 2 * d;
    int newPosition = p;
    // With 101 triangles, 40 collapses and position 50, moving to 51 still gives 20 collapses, so
    // 21 are used and the position becomes 52.
    if (count == m_count && p != m_position) {
        // A move too small for a whole collapse still makes one.
        if (left && d > 0) {
            --d;
            newPosition = static_cast<int>(d * 100.0 / m_collapses);
        } else if (!left && count != m_minimum) {
            ++d;
            newPosition = static_cast<int>(d * 100.0 / m_collapses);
        }
        count = m_start - 2 * d;
    }
    if (count < m_minimum) {
        count = m_minimum;
        d = (m_start - m_minimum) / 2;
    }
    m_count = count;
    m_position = newPosition;
    wchar_t text[32];
    std::swprintf(text, 32, L"%d%%", 100 - m_position);
    m_percent = text;
    return d;
}
