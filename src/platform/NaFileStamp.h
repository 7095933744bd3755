#pragma once

#include <ctime>
#include <sys/types.h>

// What tells one state of a file from another without reading it: the file's identity (device
// and inode), its size and its last modification. A program that replaces a file by renaming a
// new one over it (as this program's writer does) gives it a new identity; one that writes it in
// place changes its size or modification time.
struct NaFileStamp {
    bool known = false;  // false: no file was there, or it could not be looked at
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    // The file at `path` (as the file system takes it: encoded bytes; a symbolic link followed),
    // as it is now.
    static NaFileStamp of(const char* path);
    // The file open as `fd`.
    static NaFileStamp ofDescriptor(int fd);

    // Whether both are known and describe the same state of the same file.
    bool sameAs(const NaFileStamp& other) const;
};
