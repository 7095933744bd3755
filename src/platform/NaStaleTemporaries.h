#pragma once

#include <ctime>
#include <functional>
#include <string_view>

// The temporary files that writers make beside the files they replace, and the removal of those
// that writers killed before they could clean up left behind.
//
// How a writer marks its temporary as in use: it takes naLockTemporary's lock right after
// creating the file and holds it until the file has been renamed over its target or removed
// (closing or renaming first would let another writer's sweep take a live file for a dead one).
// The lock belongs to the open file, so the kernel drops it when the writer's process ends,
// however it ends, a kill included.
//
// How a sweep decides that the writer of a temporary is gone: the file
// - has a name the caller's kind of writer gives its temporaries,
// - is a regular file of this user,
// - was last changed before the sweeping writer started,
// - is not locked (no writer holds it, in this process or another), and
// - is open in no process (this covers a writer between creating and locking its file, and one
//   that does not lock).
// A file that cannot be judged (it cannot be opened, the processes cannot be listed) stays.

// Takes the in-use lock on a temporary file just created with descriptor `fd`. It lasts until
// that descriptor and every duplicate of it are closed. Waits only while another writer's sweep
// looks at the file. false when the system refuses the lock.
bool naLockTemporary(int fd);

// Removes from `folder` every temporary that `isTemporary` accepts by name and whose writer is
// gone (see above). Files changed at or after `startedAt` stay. Costs one listing of the folder;
// the processes are listed only for the files that pass the other tests.
void naRemoveStaleTemporaries(const char* folder,
                              const std::function<bool(std::string_view name)>& isTemporary,
                              const timespec& startedAt);
