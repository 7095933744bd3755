#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Na3DViewFigureGroup;

// Posture files (.vps): the joint values of a joint and its descendants. Little-endian: the
// magic "POSE" and 0x1A, then chunks of a u16 tag, a u32 payload length and the payload:
// 0x0010 version (u32 1), 0x0011 group count (u32), then per group 0x0100 holding 0x0110 the
// name (record 0x0001, u32 length L, L bytes of UTF-16 code units), 0x0120 the 1-based index of
// the parent in the file (when the parent is in the file), 0x0130 the kind (u32), 0x0140 the two
// values as floats (joints only). The target comes first, then its descendants in the order of
// `collectDescendants`, so every parent comes before its children.
//
// Reading trusts nothing: every length is checked against what is left of its chunk and of the
// file, a known sub-chunk must have its own size, a name length must be even, and a parent index
// must name an earlier group (so the tree has no cycle). Unknown chunks are skipped.
class NaPoseFileIO {
public:
    // The file's bytes for the group and its descendants.
    static std::vector<uint8_t> encode(Na3DViewFigureGroup* group);
    // 0 with the groups (new, detached from the document, linked among themselves; the caller
    // owns them), 2 for a broken file (nothing comes back).
    static int decode(const uint8_t* data, size_t size, std::vector<Na3DViewFigureGroup*>& out);

    // Writes the file safely (the old file stays until the new one is complete); false when it
    // could not be written, `failure` (when given) then receiving the message for the user.
    bool write(const std::wstring& path, Na3DViewFigureGroup* group,
               std::wstring* failure = nullptr);
    // 0, 1 when the file cannot be opened, 2 when it is broken.
    int read(const std::wstring& path, std::vector<Na3DViewFigureGroup*>& out);

    // A file larger than this is no posture file.
    static constexpr size_t kMaxFileSize = 64u << 20;
};

// Posture matching: pairs of (document joint, file joint) from the target and the file's root
// down, each file child taking the document child of the same kind with the longest common
// prefix of names (earlier children first); a file child without one is left out with its
// subtree.
std::vector<std::pair<Na3DViewFigureGroup*, Na3DViewFigureGroup*>> naMatchPosture(
    Na3DViewFigureGroup* target, Na3DViewFigureGroup* fileRoot);
