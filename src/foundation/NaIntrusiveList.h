#pragma once

// Constant-time upkeep of a doubly linked list whose elements carry their own prev and next
// pointers, kept as first, last and a count by the structure that owns the elements. Nothing is
// created or deleted here.

// Appends n elements (n > 0) that the caller has already chained from runFirst to runLast
// through their own links; the run's outer links are set here.
template <typename E>
void naListAppendRun(E*& first, E*& last, int& count, E* runFirst, E* runLast, int n) {
    runFirst->prev = last;
    runLast->next = nullptr;
    if (last)
        last->next = runFirst;
    else
        first = runFirst;
    last = runLast;
    count += n;
}

template <typename E>
void naListAppend(E*& first, E*& last, int& count, E* e) {
    naListAppendRun(first, last, count, e, e, 1);
}

template <typename E>
void naListUnlink(E*& first, E*& last, int& count, E* e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        first = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        last = e->prev;
    e->prev = e->next = nullptr;
    --count;
}
