#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <sys/types.h>

// The user's own folder for what the program keeps of the user's work outside the user's files:
// the auto-save copies and the clipboard's temporary documents. It is "Velmora-<user id>" in the
// temporary folder ($TMP, else $TMPDIR, else /tmp), where every user may make names. So the folder
// is used only when it is a directory (not a symbolic link) that belongs to the user and gives
// nobody else any access: no other user can read what is in it, nor put a name (a link to one of
// the user's files) where the program will write.
class NaUserFolder {
public:
    enum class State {
        Usable,
        Missing,
        NotAFolder,    // a symbolic link, a file or anything else that is not a directory
        OtherOwner,    // a directory of another user
        OpenToOthers,  // the user's directory, but others have some access to it
        Unreadable,    // its status cannot be read (a folder on the way cannot be searched, ...)
    };

    // Where the folder is.
    static QString location();
    // What is at `path` (a link there is not followed), for a folder that must belong to `owner`.
    static State check(const QString& path, uid_t owner);
    // The folder, made (0700, and the temporary folder with it when that is missing) when there is
    // none; empty when no usable folder can be had. `state` (when given) receives what was found
    // at the end.
    static QString prepare(State* state = nullptr);
};

// Holds the user's folder as one of the program's running instances for as long as it lives; the
// program makes one at start-up. When no other instance holds the folder, it first removes from
// it the regular files whose names begin with one of `leftovers`: what the instances that ended
// left behind. Files of an instance still running are never touched.
class NaUserFolderClaim {
public:
    explicit NaUserFolderClaim(const QStringList& leftovers);
    ~NaUserFolderClaim();
    NaUserFolderClaim(const NaUserFolderClaim&) = delete;
    NaUserFolderClaim& operator=(const NaUserFolderClaim&) = delete;

    // Whether the folder is held (false when there is no usable folder).
    bool held() const { return fd_ >= 0; }
    // How many left-over files went.
    size_t removed() const { return removed_; }

private:
    int fd_ = -1;
    size_t removed_ = 0;
};
