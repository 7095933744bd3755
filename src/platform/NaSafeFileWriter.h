#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <sys/types.h>

#include "platform/NaFileStamp.h"

// Replaces a file so that the previous file survives every failure: the data goes into a new
// temporary file in the target's folder, and only a complete, synced file is renamed over the
// target. Every file the program writes goes through it: documents and their auto-save copies,
// images, settings, animations, materials, poses and every exporter.
//
// Contract:
// - open() creates the temporary file (in the target's folder, so that the final rename stays on
//   one file system), named "." + the target's name (its first 64 bytes, fewer where the 64th
//   falls inside a UTF-8 character) + ".velmora-" + 16 characters of 0-9 and a-f + ".tmp", and
//   holds its in-use lock until the file is renamed or removed. Nothing at the target path
//   changes before commit().
// - open() also removes the temporaries of this target that killed writers left behind: files of
//   exactly that name form whose writers are gone, never one of a writer still running in this or
//   another process (platform/NaStaleTemporaries.h says how that is decided).
// - write() may be called any number of times, in pieces of any size; writes go straight to the
//   file descriptor (no buffer that could fail later). The device is random access: a codec may
//   seek back and patch what it wrote (as a TIFF encoder does), and read it again.
// - The first failure (no space, file-size limit, I/O error) is remembered: every later write
//   fails at once, and commit() refuses. Callers may check only commit()'s result.
// - commit() gives the file its attributes and permission bits, syncs it to disk, closes it and
//   checks the close, renames it over the target and syncs the folder. true only when every step
//   succeeded. When commit() fails before the rename, the target is exactly as it was; when only
//   the folder sync after the rename fails, the new file is complete in place but its survival
//   of a power loss is not assured, and commit() still reports the failure.
// - On any failure, on cancelWriting(), on close() and in the destructor without a commit, the
//   temporary file is removed.
// - Only a regular file (or nothing) is replaced: a folder, device or pipe at the path is refused
//   at open().
// - A target that is a symbolic link is replaced at the link's destination; the link stays. An
//   existing target's owner (where the writer may give a file away), permission bits, access
//   list and the other extended attributes the writer may set carry over to the new file (the
//   group too where the user belongs to it; where the file must stay in the user's own group
//   instead, that group gets only what everybody else had, and a file no longer its owner's
//   loses its set-user and set-group ids); a new file gets 0666 less the umask, or what its
//   folder's default access list gives. The temporary file is the user's alone (0600) until
//   commit() has it whole and has given it owner, group and attributes; its permission bits
//   come last, just before the rename. So no one opens it who could not open the file it
//   replaces, nor a new file before it is complete.
// - An existing target that the user may not write (as the system judges an open for writing: a
//   read-only file, another user's file in a shared folder) is refused at open(), although the
//   folder would let the writer replace it; so is a link that leads nowhere file-like (a loop)
//   or a name the file system cannot hold. Nothing is written then.
// - A private copy (the program's copies of a document in the user's own folder) is different:
//   the path is taken as it stands, so a symbolic link there is replaced by the file rather than
//   followed, and the file is readable and writable by the user alone (0600).
// - error() is the errno value of the first failure (0 while none), errorString() its text.
//
// One object writes one file once, from one thread at a time.
class NaSafeFileWriter : public QIODevice {
public:
    enum class Target {
        UserFile,     // links followed, owner and permission bits kept
        PrivateCopy,  // links replaced, never followed; permissions 0600
    };

    explicit NaSafeFileWriter(const QString& path, Target kind = Target::UserFile);
    ~NaSafeFileWriter() override;
    NaSafeFileWriter(const NaSafeFileWriter&) = delete;
    NaSafeFileWriter& operator=(const NaSafeFileWriter&) = delete;

    // Creates the temporary file. `mode` must include WriteOnly; ReadWrite lets a codec read back
    // what it wrote. Truncate, Append and Text are ignored (the file always starts empty).
    bool open(OpenMode mode = WriteOnly) override;
    // Replaces the target with what was written (see the contract above).
    bool commit();
    // Abandons the writing: the temporary file is removed and the target stays as it was.
    void cancelWriting();
    // The same as cancelWriting(): only commit() may replace the target.
    void close() override;

    // Writes `size` bytes at `offset` from the file's start (over what was written there, or
    // beyond the end), leaving the position of write() where it was. Fails as write() does: the
    // first failure sticks.
    bool writeAt(qint64 offset, const char* data, qint64 size);

    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override;

    // Whether open() has succeeded; it stays true after the commit or a failure.
    bool wasOpened() const { return opened_; }
    int error() const { return error_; }
    bool hasFailed() const { return error_ != 0; }
    // The path that commit() replaces (the destination of a symbolic link).
    const QString& targetPath() const { return target_; }
    // The file commit() put in the target's place, as it was renamed there (not known before a
    // commit that got that far): what a later look at the target compares with to see whether
    // anything replaced or changed it since.
    const NaFileStamp& writtenFile() const { return written_; }

    // Writes `bytes` as the whole new content of `path`. On failure `errorText` (when given)
    // receives the reason.
    static bool writeWholeFile(const QString& path, const QByteArray& bytes,
                               QString* errorText = nullptr);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int errnoValue, const QString& what);
    void removeTemporary();

    QString target_;
    Target kind_;
    QByteArray tempName_;        // encoded path of the temporary file, empty when none exists
    mode_t finalBits_ = 0600;    // the permission bits the file gets just before the rename
    QByteArray attributesFrom_;  // encoded path of the file whose attributes it takes, or empty
    int fd_ = -1;
    qint64 offset_ = 0;
    NaFileStamp written_;
    int error_ = 0;
    bool opened_ = false;
};
