#pragma once

// A RIFF reader of the tests' own, independent of the writer: it walks the chunk tree of a file
// and hands out the chunks by their path of tags, so a test can check what a player reads.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

struct RiffChunk {
    std::string id;    // four characters; for LIST and RIFF the list type follows in `type`
    std::string type;  // the list type of a LIST or RIFF chunk, else empty
    uint64_t offset = 0;  // of the chunk's header in the file
    uint32_t size = 0;    // the size field
    std::vector<RiffChunk> children;
};

class RiffFile {
public:
    explicit RiffFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() >= 12) ok = parse(0, bytes.size(), root.children);
    }

    uint32_t u32(uint64_t at) const {
        uint32_t v = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    uint16_t u16(uint64_t at) const {
        uint16_t v = 0;
        if (at + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 2);
        return v;
    }
    std::string tag(uint64_t at) const {
        return at + 4 <= bytes.size() ? std::string(bytes.data() + at, 4) : std::string();
    }
    // The first chunk along the path of ids (list chunks by their list type).
    const RiffChunk* find(const std::vector<std::string>& path) const {
        const RiffChunk* c = &root;
        for (const std::string& p : path) {
            const RiffChunk* next = nullptr;
            for (const RiffChunk& k : c->children)
                if ((k.type.empty() ? k.id : k.type) == p) {
                    next = &k;
                    break;
                }
            if (!next) return nullptr;
            c = next;
        }
        return c;
    }
    // Where a chunk's data starts (after a list's type).
    static uint64_t data(const RiffChunk& c) { return c.offset + (c.type.empty() ? 8 : 12); }

    std::vector<char> bytes;
    RiffChunk root;
    bool ok = false;

private:
    bool parse(uint64_t at, uint64_t end, std::vector<RiffChunk>& out) {
        while (at + 8 <= end) {
            RiffChunk c;
            c.id = tag(at);
            c.offset = at;
            c.size = u32(at + 4);
            const uint64_t next = at + 8 + c.size + (c.size & 1);
            if (at + 8 + c.size > end) return false;
            if (c.id == "RIFF" || c.id == "LIST") {
                if (c.size < 4) return false;
                c.type = tag(at + 8);
                if (!parse(at + 12, at + 8 + c.size, c.children)) return false;
            }
            out.push_back(std::move(c));
            at = next;
        }
        return at == end;
    }
};
