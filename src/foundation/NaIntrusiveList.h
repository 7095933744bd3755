#pragma once

// Constant-time upkeep of a doubly linked list whose elements carry their own prev and next
// pointers, kept as first, last and a count by the structure that owns the elements. Nothing is
// created or deleted here.

template <typename E>
void naListAppend(E*& first, E*& last, int& count, E* e) {
    e->prev = last;
    e->next = nullptr;
    if (last)
        last->next = e;
    else
        first = e;
    last = e;
    ++count;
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
