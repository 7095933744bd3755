#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The file a document is saved to, written so that the previous file survives every failure:
// the bytes go into a temporary file beside the target, and only a complete file whose every
// write, flush and close succeeded replaces the target. Any failure, `cancel` and destruction
// without `commit` remove the temporary file and leave the target as it was.
//
// The temporary file is named ".velmora-save-", 16 characters of 0-9 and a-f, and ".tmp". A save
// killed at the wrong moment leaves one behind; opening a target removes the ones of exactly that
// name form in its folder whose save is gone: older than this save, not locked (a save in
// progress holds a lock on its own until the rename) and open in no process
// (platform/NaStaleTemporaries.h).
//
// One object writes one file once, from one thread at a time.
class NaNativeTargetFile {
public:
    explicit NaNativeTargetFile(const std::wstring& path);
    ~NaNativeTargetFile();
    NaNativeTargetFile(const NaNativeTargetFile&) = delete;
    NaNativeTargetFile& operator=(const NaNativeTargetFile&) = delete;

    // Creates the temporary file; false when it cannot be created (or the target is not a
    // regular file).
    bool open();
    // False once any write failed; every later write fails too.
    bool write(const void* data, size_t size);
    // Overwrites bytes written before (at `offset` from the file's start); false as write.
    bool writeAt(uint64_t offset, const void* data, size_t size);
    // Replaces the target with what was written; false (target unchanged) on any failure.
    bool commit();
    void cancel();
    bool failed() const { return failed_; }
    // The errno value of the first failure (0 while none). A target that is not a regular file
    // gives EISDIR for a folder and EINVAL otherwise.
    int error() const { return error_; }
    // Whether open() made the temporary file; it stays true after the commit or a failure.
    bool wasOpened() const { return opened_; }

private:
    bool fail(int errnoValue);

    struct Impl;
    Impl* impl_;
    bool failed_ = false;
    bool opened_ = false;
    int error_ = 0;
};
