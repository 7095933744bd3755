#pragma once

#include <memory>
#include <vector>

#include "foundation/Na3DGridInt.h"
#include "render/NaRTObject.h"

// Per-thread scratch of the ray tracer, so that the per-ray paths allocate nothing once the
// scratch has grown: grid walk contexts and light lists, each kept as a stack because queries
// nest (a part reference asks its nested scene while the outer walk goes on; one level of
// distributed indirect light shades rays while the hit's own light lists are in use).
namespace NaRayTraceScratch {

template <class T>
class Stack {
public:
    // Inline, with the growth out of line: every ray takes an item.
    T& push() {
        if (__builtin_expect(m_depth == m_items.size(), 0)) grow();
        return *m_items[m_depth++];
    }
    void pop() { --m_depth; }

private:
    __attribute__((noinline)) void grow() { m_items.push_back(std::make_unique<T>()); }

    std::vector<std::unique_ptr<T>> m_items;
    size_t m_depth = 0;
};

// Takes an item of the calling thread's stack for the life of the scope.
template <class T>
class Scoped {
public:
    explicit Scoped(Stack<T>& stack) : m_stack(stack), m_item(stack.push()) {}
    ~Scoped() { m_stack.pop(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    T& operator*() { return m_item; }
    T* operator->() { return &m_item; }

private:
    Stack<T>& m_stack;
    T& m_item;
};

Stack<Na3DGridInt::RayContext>& walks();
Stack<NaRTLightLists>& lightLists();
Stack<std::vector<Na3DPoint>>& pointLists();

}  // namespace NaRayTraceScratch
