#include <gtest/gtest.h>

#include <vector>

#include "subdiv/kernel/Na3DSubdivSurfaceElements.h"

namespace {

std::unique_ptr<Na3DSubdivSurface_TexData> record(int64_t t) {
    return std::make_unique<Na3DSubdivSurface_TexData>(t, std::vector<float>{0.5f},
                                                       std::vector<float>{0.25f});
}

// The textures of the entries in order, 0 for a null one, read through the const interface
// both by index and by iteration (the two must agree).
std::vector<int64_t> textures(const NaSubdivTexArray& a) {
    std::vector<int64_t> byIndex, byIter;
    for (size_t i = 0; i < a.size(); ++i) byIndex.push_back(a[i] ? a[i]->texture : 0);
    for (const auto& e : a) byIter.push_back(e ? e->texture : 0);
    EXPECT_EQ(byIndex, byIter);
    return byIndex;
}

}  // namespace

// An array whose entries are all null keeps only its size until an entry may change; every
// operation must give what a vector of owning pointers gives, whether or not the entries have
// been made yet.
TEST(TexArray, BehavesAsAVectorBeforeAndAfterItsEntriesAreMade) {
    struct Case {
        const char* name;
        void (*run)(NaSubdivTexArray&);
        std::vector<int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"sized, untouched", [](NaSubdivTexArray&) {}, {0, 0, 0}},
        {"set one", [](NaSubdivTexArray& a) { a[1] = record(7); }, {0, 7, 0}},
        {"grown while null", [](NaSubdivTexArray& a) { a.resize(5); }, {0, 0, 0, 0, 0}},
        {"grown after a set",
         [](NaSubdivTexArray& a) {
             a[2] = record(3);
             a.resize(4);
         },
         {0, 0, 3, 0}},
        {"shrunk after a set drops the rest",
         [](NaSubdivTexArray& a) {
             a[0] = record(4);
             a[2] = record(5);
             a.resize(2);
         },
         {4, 0}},
        {"null appended while null",
         [](NaSubdivTexArray& a) { a.push_back(nullptr); },
         {0, 0, 0, 0}},
        {"record appended behind the nulls",
         [](NaSubdivTexArray& a) { a.push_back(record(9)); },
         {0, 0, 0, 9}},
        {"mutable iteration sets",
         [](NaSubdivTexArray& a) {
             int64_t k = 1;
             for (auto& e : a) e = record(k++);
         },
         {1, 2, 3}},
        {"cleared", [](NaSubdivTexArray& a) { a.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NaSubdivTexArray a(3);
        c.run(a);
        EXPECT_EQ(a.size(), c.expected.size());
        EXPECT_EQ(a.empty(), c.expected.empty());
        EXPECT_EQ(textures(a), c.expected);
        bool any = false;
        for (int64_t t : c.expected) any = any || t != 0;
        EXPECT_EQ(naTexArrayHasData(a), any);

        // A clone has the same entries in fresh records; a move leaves the source empty.
        const NaSubdivTexArray clone = naCloneTexArray(a);
        EXPECT_EQ(textures(clone), c.expected);
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i]) {
                EXPECT_NE(clone[i].get(), a[i].get());
            }
        }
        NaSubdivTexArray moved = std::move(a);
        EXPECT_EQ(textures(moved), c.expected);
        EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from array is empty
        NaSubdivTexArray target(2);
        target[0] = record(1);
        target = std::move(moved);
        EXPECT_EQ(textures(target), c.expected);
    }
}
