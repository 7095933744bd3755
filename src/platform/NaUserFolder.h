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
        ExposedPlace,  // a folder on the way lets others rename what it holds: it is another
                       // user's (not the system's), or others may write into it and it has no
                       // sticky bit; they could swap the folder for a link between two uses
    };

    // The file in the folder that the running instances hold locks on (flock: shared by every
    // instance, alone by one starting; byte ranges: names held by one instance, NaNameClaim).
    static constexpr const char* kInstancesLock = ".velmora-instances.lock";

    // Whether `fd` is open on the instances lock file that is in `folder` now (not on one of a
    // folder removed since).
    static bool isInstancesLock(int fd, const QString& folder);

    // Where the folder is.
    static QString location();
    // What is at `path` (a link there is not followed), for a folder that must belong to `owner`,
    // and whether the folders on the way to it (those its path names, and those they lead to)
    // keep others from replacing it.
    static State check(const QString& path, uid_t owner);
    // The folder, made (0700, and the temporary folder with it when that is missing) when there is
    // none; empty when no usable folder can be had. `state` (when given) receives what was found
    // at the end, and `error` (when given) the errno value of what kept the folder from being made
    // or looked at (a read-only file system, a full disk, a folder on the way that cannot be
    // searched); 0 when the folder is usable or what is at its name is the reason.
    static QString prepare(State* state = nullptr, int* error = nullptr);
};

// Holds the user's folder as one of the program's running instances for as long as it lives; the
// program makes one at start-up. When no other instance holds the folder, it first removes from
// it what the instances that ended left behind: the regular files named as the program's
// temporary documents are, a stem of `stems` followed by six letters or digits and ".vlm"
// ("velmora-copy-" gives "velmora-copy-a1B2c3.vlm"), and the temporaries that the one writer
// stages for such names. Nothing else matches: a copy of a document whose name only begins like
// a stem ("velmora-copy-plan~1.vlm") stays. The one writer's temporaries of any other file there
// (an auto-save copy's, ".plan(2)~1.vlm.velmora-0123456789abcdef.tmp") go too, by the writer's own
// rules (platform/NaStaleTemporaries.h): older than the start, the user's, with no other name,
// open and locked nowhere. Files of an instance still running are never touched.
class NaUserFolderClaim {
public:
    explicit NaUserFolderClaim(const QStringList& stems);
    ~NaUserFolderClaim();
    NaUserFolderClaim(const NaUserFolderClaim&) = delete;
    NaUserFolderClaim& operator=(const NaUserFolderClaim&) = delete;

    // Whether the folder is held (false when there is no usable folder).
    bool held() const { return fd_ >= 0; }
    // Why the folder could not be had at the last claim (at the start, or in folder()): the errno
    // value of making or holding it, 0 when it is held or when what is at its name is the reason.
    int error() const { return error_; }
    // How many left-over files went.
    size_t removed() const { return removed_; }
    // The folder, for files this instance makes there; when it is not held yet (it was not usable
    // at the start), it is claimed now, as at the start. Empty when it cannot be had: an instance
    // that holds no claim must put nothing there, or the next one to start could take its live
    // files for leftovers.
    QString folder();

private:
    void claim();

    QStringList stems_;
    int fd_ = -1;
    size_t removed_ = 0;
    int error_ = 0;
};
