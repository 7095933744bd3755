#pragma once

#include <utility>

#include "foundation/Na3DSegment.h"
#include "mesh/NaTagListSupport.h"

// The iterators of the containers of individually allocated tags (the loop set and the segment
// vector): a tag, the container that owns it and the tag's index there (-1 when not looked up).
// An empty iterator has a null tag. Which list of the owner an iterator walks is a policy:
// NaTagListPoints or NaTagListSegments.

struct NaTagListPoints {
    template <typename Owner, typename Tag>
    static int indexOf(const Owner& owner, const Tag* tag) {
        return owner.pointIndexOf(tag);
    }
    template <typename Owner>
    static auto at(const Owner& owner, int i) {
        return owner.pointAt(i);
    }
};

struct NaTagListSegments {
    template <typename Owner, typename Tag>
    static int indexOf(const Owner& owner, const Tag* tag) {
        return owner.segmentIndexOf(tag);
    }
    template <typename Owner>
    static auto at(const Owner& owner, int i) {
        return owner.segmentAt(i);
    }
};

template <typename Tag, typename Owner, typename Self, typename List>
class NaTagListIterator {
public:
    NaTagListIterator() = default;
    NaTagListIterator(Tag* t, const Owner* o, int i) : tag(t), owner(o), index(i) {}
    virtual ~NaTagListIterator() = default;

    virtual Tag* getTag() const { return tag; }
    virtual const Owner* getOwner() const { return owner; }
    virtual void assign(const Self& o) {
        tag = o.tag;
        owner = o.owner;
        index = o.index;
    }
    virtual bool isNull() const { return tag == nullptr; }
    // The next element of the owner's list; null after the last.
    virtual Self& next() {
        Self& self = static_cast<Self&>(*this);
        NaTagList_advance(
            self, [this](const Tag* t) { return List::indexOf(*owner, t); },
            [this](int i) { return List::at(*owner, i); });
        return self;
    }

    Tag* tag = nullptr;
    const Owner* owner = nullptr;
    int index = -1;
};

// A segment iterator: the segment with its value, and iterators of its two ends.
template <typename Tag, typename Owner, typename Self, typename PointIterator>
class NaTagListSegmentIterator : public NaTagListIterator<Tag, Owner, Self, NaTagListSegments> {
public:
    using NaTagListIterator<Tag, Owner, Self, NaTagListSegments>::NaTagListIterator;

    // The segment with its value; both ends at the origin and value 0 for a null iterator.
    virtual std::pair<Na3DSegment, decltype(Tag::value)> getSegment() const {
        if (!this->tag) return {Na3DSegment(), decltype(Tag::value)()};
        return {Na3DSegment(*this->tag->start, *this->tag->end), this->tag->value};
    }
    // {start, owner, -1} for i = 0, {end, owner, -1} for i = 1, else a null iterator.
    virtual PointIterator getPointIterator(int i) const {
        if (!this->tag || i < 0 || i > 1) return {};
        return {i == 0 ? this->tag->start : this->tag->end, this->owner, -1};
    }
    // The iterator must not be null.
    virtual decltype(Tag::value) getValue() const { return this->tag->value; }
};
