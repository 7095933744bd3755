#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// Texture coordinates of one face in one texture channel: the texture they belong to and one
// (u, v) pair per corner of the face, in corner order. The texture is identified by a 64-bit
// value (the texture record's address); the subdivision code only copies and compares it.
class Na3DSubdivSurface_TexData {
public:
    Na3DSubdivSurface_TexData() = default;
    Na3DSubdivSurface_TexData(int64_t tex, std::vector<float> us, std::vector<float> vs)
        : texture(tex), u(std::move(us)), v(std::move(vs)) {}
    virtual ~Na3DSubdivSurface_TexData() = default;

    int64_t texture = 0;
    std::vector<float> u;
    std::vector<float> v;
};

// The texture data of one face: one entry per texture channel of its mesh, null where the face
// has no coordinates in that channel; empty for a mesh without channels. The face owns it.
//
// It behaves as a vector of owning pointers of fixed use: sized, indexed, iterated, moved, never
// copied. Most faces of a mesh with channels carry no coordinates at all, and a refinement step
// makes hundreds of thousands of them; an array whose entries are all null therefore holds only
// its size, and makes its entries in memory on the first access that may change one (a
// non-const index or iteration). Reading never allocates.
class NaSubdivTexArray {
public:
    using Entry = std::unique_ptr<Na3DSubdivSurface_TexData>;
    using value_type = Entry;
    using size_type = std::size_t;
    using iterator = Entry*;

    // Reads the entries, or the same null entry size() times while none are made.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        const_iterator() = default;
        const_iterator(const Entry* base, std::size_t i, std::size_t stride)
            : m_base(base), m_i(i), m_stride(stride) {}
        reference operator*() const { return m_base[m_i * m_stride]; }
        pointer operator->() const { return m_base + m_i * m_stride; }
        const_iterator& operator++() {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        const Entry* m_base = nullptr;
        std::size_t m_i = 0;
        std::size_t m_stride = 1;
    };

    NaSubdivTexArray() noexcept = default;
    // count null entries.
    explicit NaSubdivTexArray(std::size_t count) : m_size(count) {}
    NaSubdivTexArray(NaSubdivTexArray&& o) noexcept
        : m_items(std::move(o.m_items)), m_size(std::exchange(o.m_size, 0)) {}
    NaSubdivTexArray& operator=(NaSubdivTexArray&& o) noexcept {
        if (this != &o) {
            m_items = std::move(o.m_items);
            m_size = std::exchange(o.m_size, 0);
        }
        return *this;
    }
    NaSubdivTexArray(const NaSubdivTexArray&) = delete;
    NaSubdivTexArray& operator=(const NaSubdivTexArray&) = delete;
    ~NaSubdivTexArray() = default;

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    // Whether any entry is set (without visiting them while none are made).
    bool hasData() const noexcept {
        if (!m_items) return false;
        for (std::size_t i = 0; i < m_size; ++i)
            if (m_items[i]) return true;
        return false;
    }

    // Keeps the first count entries (fewer drop the rest); new ones are null.
    void resize(std::size_t count) {
        if (m_items && count != m_size) remake(count);
        m_size = count;
    }
    // Nothing to make ahead: the entries are made all at once when needed.
    void reserve(std::size_t) {}
    void clear() noexcept {
        m_items.reset();
        m_size = 0;
    }
    void push_back(Entry e) {
        if (!e && !m_items) {
            ++m_size;
            return;
        }
        remake(m_size + 1);
        m_items[m_size++] = std::move(e);
    }

    Entry& operator[](std::size_t i) {
        make();
        return m_items[i];
    }
    const Entry& operator[](std::size_t i) const { return m_items ? m_items[i] : nullEntry(); }

    iterator begin() {
        make();
        return m_items.get();
    }
    iterator end() {
        make();
        return m_items.get() + m_size;
    }
    const_iterator begin() const {
        return m_items ? const_iterator(m_items.get(), 0, 1) : const_iterator(&nullEntry(), 0, 0);
    }
    const_iterator end() const {
        return m_items ? const_iterator(m_items.get(), m_size, 1)
                       : const_iterator(&nullEntry(), m_size, 0);
    }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    static const Entry& nullEntry() noexcept {
        static const Entry none;
        return none;
    }
    // The entries in memory, all null where none were made.
    void make() {
        if (!m_items && m_size > 0) m_items = std::make_unique<Entry[]>(m_size);
    }
    // count entries in memory, the first ones taken over from the current ones.
    void remake(std::size_t count) {
        auto items = std::make_unique<Entry[]>(count);
        if (m_items)
            for (std::size_t i = 0; i < m_size && i < count; ++i) items[i] = std::move(m_items[i]);
        m_items = std::move(items);
    }

    std::unique_ptr<Entry[]> m_items;
    std::size_t m_size = 0;
};
