#pragma once

#include <string>

// The triangle count of the reduction tool and its two views, the scroll position (0 = nothing
// removed .. 100 = everything the record allows) and the percent text. Counts move in steps of
// two triangles (one collapse) between `minimum` and the starting count.
class NaReductionCounter {
public:
    // N triangles to start with, S collapses available.
    NaReductionCounter(int triangles, int collapses);

    int start() const { return m_start; }
    int collapses() const { return m_collapses; }
    int minimum() const { return m_minimum; }
    int count() const { return m_count; }
    int position() const { return m_position; }
    const std::wstring& percent() const { return m_percent; }
    // The collapses that give the present count.
    int step() const { return (m_start - m_count) / 2; }

    // A typed, spun or dragged count: clamped to minimum..start and made an even number of
    // triangles below the start; returns the step.
    int setCount(int count);
    // A scroll-bar move to `position` from the present one; returns the step.
    int scrollTo(int position);

private:
    int m_start, m_collapses, m_minimum;
    int m_count, m_position = 0;
    std::wstring m_percent = L"100%";
};
