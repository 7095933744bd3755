#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>

// The temporary files that writers make beside the files they replace, and the removal of those
// that writers killed before they could clean up left behind.
//
// Names: a writer's temporary is named its prefix, then 16 characters of 0-9 and a-f (64 random
// bits), then ".tmp". The one writer's prefix is ".", the start of its target's name (at most
// kNaTemporaryTargetNameBytes bytes of it) and ".velmora-", as ".doc.vlm.velmora-". A sweep takes
// exactly that form and nothing looser, so a user's file of a similar name (a shorter or longer
// middle part, capitals, another ending) is never taken for a temporary.
//
// How a writer marks its temporary as in use: it takes naLockTemporary's lock right after
// creating the file and holds it until the file has been renamed over its target or removed
// (closing or renaming first would let another writer's sweep take a live file for a dead one).
// The lock belongs to the open file, so the kernel drops it when the writer's process ends,
// however it ends, a kill included.
//
// How a sweep decides that the writer of a temporary is gone: the file
// - has the name of a temporary with the caller's prefix (exactly as above),
// - is a regular file of this user with no other name (a symbolic link is not followed; a hard
//   link may be a user's file under another name),
// - is not the sweeping writer's own temporary,
// - was last changed before the sweeping writer started,
// - is open in no process (this covers a writer between creating and locking its file, and one
//   that does not lock), and
// - is not locked (no writer holds it, in this process or another).
// A file that cannot be judged stays: it cannot be opened, the processes cannot be listed, or some
// process's open files cannot be read (another user's process) and the kernel cannot say that no
// process holds the file (it grants the sweeper a write lease only when no other open file refers
// to it; a file system without leases cannot say).

// How much of its target's name the one writer's temporary carries (bytes), so that the
// temporary's name stays within the file system's name length wherever the target's does.
inline constexpr size_t kNaTemporaryTargetNameBytes = 64;

// Creates a new temporary file in `folder` named `prefix`, the random part and ".tmp", for
// reading and writing (close-on-exec, permissions `mode` less the umask: by default the user's
// alone, so that nobody else can open it before its writer has given it the bits of its target).
// `path` receives the file's path. The descriptor, or -1 with errno set.
int naCreateTemporary(const std::string& folder, std::string_view prefix, std::string& path,
                      mode_t mode = 0600);

// Takes the in-use lock on a temporary file just created with descriptor `fd`. It lasts until
// that descriptor and every duplicate of it are closed. Waits only while another writer's sweep
// looks at the file. false when the system refuses the lock.
bool naLockTemporary(int fd);

// Whether `name` (without a folder) is `prefix`, a random part and ".tmp", exactly.
bool naIsTemporaryName(std::string_view name, std::string_view prefix);

// Whether `name` (without a folder) is the one writer's temporary of some target: ".", 1 to
// kNaTemporaryTargetNameBytes bytes of the target's name, ".velmora-", a random part and ".tmp".
bool naIsWriterTemporaryName(std::string_view name);

// What a sweep did: the temporaries it removed, and how many times it listed the files that
// processes hold open (0 when no file was left to ask about after the other tests, else 1).
struct NaSweepResult {
    size_t removed = 0;
    int openFileListings = 0;
};

// Removes from `folder` every temporary with `prefix` whose writer is gone (see above). Files
// changed at or after `startedAt` stay, and so does the file of `ownFd` (the caller's own new
// temporary; -1 for none). Costs one listing of the folder and, when some file passes the tests
// of name, kind, owner, links and age, one listing of the open files of every process; then a few
// system calls per such file.
NaSweepResult naRemoveStaleTemporaries(const char* folder, std::string_view prefix,
                                       const timespec& startedAt, int ownFd = -1);

// The same for the one writer's temporaries of every target in `folder` (names as
// naIsWriterTemporaryName takes them), for a folder whose every file the program writes: the
// user's own folder (platform/NaUserFolder.h), where the copies' names change from run to run
// and no later write of the same target may come to clear what a killed writer left.
NaSweepResult naRemoveStaleWriterTemporaries(const char* folder, const timespec& startedAt);

// How many times this process has listed the open files of every process, all sweeps together.
uint64_t naOpenFileListingsSoFar();
