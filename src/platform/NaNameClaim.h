#pragma once

#include <string>

// Holds a name in the user's own folder (platform/NaUserFolder.h) for one holder, so that no other
// holder, in this process or another instance of the program, takes the same name meanwhile: two
// documents of the same title keep their auto-save copies under names of their own, and neither
// touches the other's. The name stands for a byte of the folder's instances lock file, at an
// offset given by a hash of the name, locked for as long as the claim holds it. The kernel drops
// the lock when the holder closes the file or its process ends, however it ends, so a name is
// never kept by a holder that is gone. (Two names of the same hash count as one: the second
// holder is refused and takes another name.)
class NaNameClaim {
public:
    enum class Result {
        Taken,
        HeldElsewhere,  // another holder has the name
        Failed,         // the lock file cannot be opened or locked
    };

    NaNameClaim() = default;
    ~NaNameClaim();
    NaNameClaim(const NaNameClaim&) = delete;
    NaNameClaim& operator=(const NaNameClaim&) = delete;

    // Takes `name` in `folder` (the user's own), giving up the name held before. Both are as the
    // file system takes them (encoded bytes).
    Result take(const std::string& folder, const std::string& name);
    void release();

    bool held() const { return fd_ >= 0; }
    // Whether the name is held in `folder` as it is now: false too when the folder held was
    // removed and another made in its place, where others would not see this claim.
    bool holdsIn(const std::string& folder) const;
    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_; }

private:
    int fd_ = -1;
    std::string folder_;
    std::string name_;
};
