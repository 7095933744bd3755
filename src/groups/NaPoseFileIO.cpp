/*
 * Turns a joint tree into a flat byte stream of nested chunks and back, and pairs the joints of a
 * read tree with those of a document. Encoding lists the groups, numbers them from 1 and writes
 * parent links as those numbers. Decoding collects groups and parent numbers side by side, and
 * links them only after the whole stream has parsed, so a broken file leaves no half-built tree.
 * The file functions are thin wrappers that add the size limit and the result codes.
 */
#include "groups/NaPoseFileIO.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "document/Na3DViewFigureGroup.h"
#include "foundation/NaUtf16.h"
#include "foundation/NaWriteFailureMessage.h"

namespace {

constexpr uint8_t kMagic[5] = {0x50, 0x4F, 0x53, 0x45, 0x1A};

// Builds the stream in memory. Chunks nest: each open needs its own close, innermost first,
// because open_ is a stack of the offsets of unfinished length fields. A two-letter name gives an
// inner 0x0001 chunk of length 4 inside a 0x0110 chunk of length 10, the inner header taking 6
// bytes.
class Writer {
public:
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void u16(uint16_t v) {
        // Split by shifts, so the low byte comes first whatever the byte order of the machine.
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        bytes(b, 2);
    }
    void u32(uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(b, 4);
    }
    void f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    // Tag and a length field filled in when the chunk closes.
    void open(uint16_t tag) {
        u16(tag);
        open_.push_back(out.size());
        u32(0);
    }
    void close() {
        const size_t at = open_.back();
        open_.pop_back();
        // The length counts the payload only, hence the 4 bytes of the field itself are taken off.
        // For a chunk at the start of the stream with one u32 inside, the field is at 2 and the
        // size is 10, giving 10 - 2 - 4 = 4.
        const uint32_t length = static_cast<uint32_t>(out.size() - at - 4);
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(length >> (8 * i));
    }
    std::vector<uint8_t> out;

private:
    std::vector<size_t> open_;
};

// Thrown for any malformed input and caught in decode, which turns it into the result 2.
struct Broken {};

// Reads numbers after checking that enough bytes remain. pos must never pass end, or left() would
// wrap to a huge value and the checks would let everything through; code that sets pos directly
// has to keep to that.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : data(d), end(n) {}
    size_t left() const { return end - pos; }
    void need(size_t n) const {
        if (n > left()) throw Broken();
    }
    uint16_t u16() {
        need(2);
        const uint16_t v = uint16_t(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return v;
    }
    uint32_t u32() {
        need(4);
        const uint32_t v = uint32_t(data[pos]) | (uint32_t(data[pos + 1]) << 8) |
                           (uint32_t(data[pos + 2]) << 16) | (uint32_t(data[pos + 3]) << 24);
        pos += 4;
        return v;
    }
    float f32() {
        const uint32_t u = u32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Within [pos, limit): the current region.
    const uint8_t* data;
    size_t end;
    size_t pos = 0;
};

}  // namespace

std::vector<uint8_t> NaPoseFileIO::encode(Na3DViewFigureGroup* group) {
    std::vector<Na3DViewFigureGroup*> list;
    group->collectDescendants(list);
    // The group itself goes to the front and gets number 1. decode accepts a parent number only
    // when that group was read earlier, so the order of this list matters.
    list.insert(list.begin(), group);
    std::unordered_map<const Na3DViewFigureGroup*, uint32_t> number;
    for (size_t i = 0; i < list.size(); ++i) number[list[i]] = static_cast<uint32_t>(i + 1);
    Writer w;
    w.bytes(kMagic, 5);
    w.open(0x0010);
    w.u32(1);
    w.close();
    w.open(0x0011);
    w.u32(static_cast<uint32_t>(list.size()));
    w.close();
    for (Na3DViewFigureGroup* g : list) {
        w.open(0x0100);
        w.open(0x0110);
        const std::u16string name = naUtf16FromWide(g->m_name);
        w.open(0x0001);
        w.bytes(name.data(), name.size() * 2);
        w.close();
        w.close();
        if (g->m_parent)
            if (const auto it = number.find(g->m_parent); it != number.end()) {
                // The parent of the topmost group is not in the map, so that group gets no 0x0120
                // chunk and decode keeps its parent number at 0, meaning none.
                w.open(0x0120);
                w.u32(it->second);
                w.close();
            }
        w.open(0x0130);
        w.u32(static_cast<uint32_t>(g->getKind()));
        w.close();
        if (g->getKind() != 0) {
            w.open(0x0140);
            w.f32(static_cast<float>(g->m_value1));
            w.f32(static_cast<float>(g->m_value2));
            w.close();
        }
        w.close();
    }
    return w.out;
}

// The groups stay in unique_ptrs until nothing can be rejected any more; a Broken thrown anywhere
// in the parse frees them all and leaves `out` empty.
int NaPoseFileIO::decode(const uint8_t* data, size_t size, std::vector<Na3DViewFigureGroup*>& out) {
    out.clear();
    std::vector<std::unique_ptr<Na3DViewFigureGroup>> groups;
    std::vector<uint32_t> parents;
    try {
        Reader r(data, size);
        r.need(5);
        if (std::memcmp(data, kMagic, 5) != 0) throw Broken();
        r.pos = 5;
        // A single byte left at the end is ignored, while two to five bytes start a header that
        // cannot be completed and make the file broken.
        while (r.left() >= 2) {
            const uint16_t tag = r.u16();
            const uint32_t length = r.u32();
            // Checked before chunkEnd is computed, so chunkEnd lies within the data and the skips
            // below cannot move pos beyond it.
            r.need(length);
            const size_t chunkEnd = r.pos + length;
            if (tag == 0x0010 || tag == 0x0011) {
                if (length < 4) throw Broken();
                r.u32();  // neither the version nor the count is examined
                r.pos = chunkEnd;
                continue;
            }
            if (tag != 0x0100) {
                r.pos = chunkEnd;
                continue;
            }
            auto g = std::make_unique<Na3DViewFigureGroup>();
            uint32_t parent = 0;
            while (r.pos < chunkEnd) {
                // Six bytes are the sub-chunk header, tag and length. Testing against chunkEnd
                // rather than the end of the data keeps a sub-chunk from running into the next
                // group.
                if (chunkEnd - r.pos < 6) throw Broken();
                const uint16_t sub = r.u16();
                const uint32_t subLength = r.u32();
                if (subLength > chunkEnd - r.pos) throw Broken();
                const size_t subEnd = r.pos + subLength;
                switch (sub) {
                    case 0x0110: {
                        if (subLength < 6 || r.u16() != 0x0001) throw Broken();
                        const uint32_t L = r.u32();
                        // The inner record must fill the sub-chunk exactly: for three code units L
                        // is 6 and subLength 12. This also bounds the allocation of the name by
                        // the bytes really present.
                        if (L != subLength - 6 || L % 2 != 0) throw Broken();
                        std::u16string name(L / 2, u'\0');
                        for (char16_t& c : name) c = static_cast<char16_t>(r.u16());
                        g->m_name = naWideFromUtf16(name);
                        break;
                    }
                    case 0x0120:
                        if (subLength != 4) throw Broken();
                        parent = r.u32();
                        break;
                    case 0x0130: {
                        if (subLength != 4) throw Broken();
                        const uint32_t kind = r.u32();
                        // Kinds 0 to 5 are accepted; the test on the unsigned value also rules out
                        // numbers that would turn negative in the cast.
                        if (kind > 5) throw Broken();
                        g->setKind(static_cast<int>(kind));
                        break;
                    }
                    case 0x0140: {
                        if (subLength != 8) throw Broken();
                        const float a = r.f32(), b = r.f32();
                        g->setValues(a, b);
                        break;
                    }
                    default:
                        break;
                }
                // Steps over the payload of an unknown sub-chunk; after a known one pos is already
                // here.
                r.pos = subEnd;
            }
            // A parent names an earlier group: the tree can have no cycle.
            if (parent > groups.size()) throw Broken();
            // groups and parents grow together, so entry i of one belongs to entry i of the other.
            // The second group, read when groups holds one, may name 0 or 1 but not itself.
            groups.push_back(std::move(g));
            parents.push_back(parent);
        }
    } catch (const Broken&) {
        return 2;
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        if (parents[i] == 0) continue;
        // Parent numbers start at 1, so number 1 is groups[0]. Groups with parent number 0 stay
        // roots, and a file may hold several.
        Na3DViewFigureGroup* p = groups[parents[i] - 1].get();
        groups[i]->m_parent = p;
        p->addChild(groups[i].get());
    }
    // Ownership passes to the caller here, one group at a time in file order.
    for (auto& g : groups) out.push_back(g.release());
    return 0;
}

bool NaPoseFileIO::write(const std::wstring& path, Na3DViewFigureGroup* group,
                         std::wstring* failure) {
    return naWriteWholeFile(path, encode(group), failure);
}

int NaPoseFileIO::read(const std::wstring& path, std::vector<Na3DViewFigureGroup*>& out) {
    out.clear();
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    // Tested before readAll, so an oversized file is refused without being loaded.
    if (static_cast<uint64_t>(file.size()) > kMaxFileSize) return 2;
    const QByteArray bytes = file.readAll();
    // A short read is reported as a broken file, not as one that cannot be opened.
    if (bytes.size() != file.size()) return 2;
    return decode(reinterpret_cast<const uint8_t*>(bytes.constData()),
                  static_cast<size_t>(bytes.size()), out);
}

// Walks both trees with an explicit stack. The two roots are paired without comparing kind or
// name; below them a document joint is used at most once, because a taken candidate is nulled in
// the local copy of the child list.
std::vector<std::pair<Na3DViewFigureGroup*, Na3DViewFigureGroup*>> naMatchPosture(
    Na3DViewFigureGroup* target, Na3DViewFigureGroup* fileRoot) {
    std::vector<std::pair<Na3DViewFigureGroup*, Na3DViewFigureGroup*>> matched{{target, fileRoot}};
    std::vector<std::pair<Na3DViewFigureGroup*, Na3DViewFigureGroup*>> stack{{target, fileRoot}};
    while (!stack.empty()) {
        auto [d, f] = stack.back();
        stack.pop_back();
        if (!d->m_children || !f->m_children) continue;
        std::vector<Na3DViewFigureGroup*> candidates = *d->m_children;
        for (Na3DViewFigureGroup* c : *f->m_children) {
            const std::u16string cname = naUtf16FromWide(c->m_name);
            // Starting at -1 lets a candidate of the right kind win even with no letter in common.
            // For a file child "arm_L", the candidates "arm_R" and "arm_L" score 4 and 5, so the
            // second is taken; on equal scores the earlier one stays.
            int best = -1;
            size_t bestAt = candidates.size();
            for (size_t k = 0; k < candidates.size(); ++k) {
                Na3DViewFigureGroup* cand = candidates[k];
                if (!cand || cand->getKind() != c->getKind()) continue;
                const std::u16string n = naUtf16FromWide(cand->m_name);
                const size_t limit = std::min(n.size(), cname.size());
                int common = 0;
                while (static_cast<size_t>(common) < limit && n[common] == cname[common]) ++common;
                if (common > best) {
                    best = common;
                    bestAt = k;
                }
            }
            // No free candidate of this kind was left; as nothing is pushed, the subtree of the
            // file child is not visited either.
            if (bestAt == candidates.size()) continue;
            Na3DViewFigureGroup* chosen = candidates[bestAt];
            candidates[bestAt] = nullptr;
            matched.emplace_back(chosen, c);
            stack.emplace_back(chosen, c);
        }
    }
    return matched;
}
