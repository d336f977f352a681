#pragma once
#include "gif/Stream.h"

#include <QString>

#include <string>
#include <vector>

namespace sign {

// Raised when the file cannot be created, written or put in place; the text names the file
// and the system's reason. A write error, so code that only knows streams still catches it.
class FileError : public gif::WriteError {
public:
    explicit FileError(const std::string& what) : gif::WriteError(what.c_str()) {}
};

// Writes a file so that the old one survives any failure: the bytes go to a temporary file
// beside the target, and only after every byte has been written, flushed to disk and closed
// without error does the temporary file replace the target. Until Commit succeeds, the target
// is untouched; destroying an uncommitted stream removes the temporary file.
//
// The temporary file has no name until Commit where the filesystem allows it, so a process
// killed while writing leaves nothing behind; elsewhere it has a short hidden name. The save
// holds a lock on it, and the next save to the folder removes what a killed save left: only
// files of this system's hidden pattern, this user's, unlocked and unchanged for some seconds.
// A replaced file keeps its owner and group where the user may set them. A target
// reached through symbolic links (a chain of any length) keeps every link: the file at the end
// of the chain is replaced. A target that exists must be a regular file the user may write.
class AtomicFileStream : public gif::OutputStream {
public:
    explicit AtomicFileStream(const QString& path);  // throws FileError
    ~AtomicFileStream() override;
    AtomicFileStream(const AtomicFileStream&) = delete;
    AtomicFileStream& operator=(const AtomicFileStream&) = delete;

    size_t Write(const void* buffer, size_t count) override;  // throws FileError

    // Flushes, syncs, closes and renames over the target; throws FileError.
    void Commit();

    // The file that Commit replaces: the path with every symbolic link resolved.
    const QString& Target() const { return target_; }

private:
    void Flush();
    void Link();
    [[noreturn]] void Fail(const char* action, int error);
    [[noreturn]] void FailToCreate(const QString& folder, int error);
    void KeepOwner();
    void Discard();

    QString target_;
    QString tempPath_;  // empty while the temporary file has no name
    int fd_ = -1;
    std::vector<uint8_t> buffer_;
    std::string error_;  // the first write error: nothing may be committed after it
};

} // namespace sign
