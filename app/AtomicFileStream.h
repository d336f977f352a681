#pragma once
#include "gif/Stream.h"

#include <QString>

#include <stdexcept>
#include <vector>

// Raised when the file cannot be created, written or put in place; the text names the file
// and the system's reason.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a file so that the old one survives any failure: the bytes go to a temporary file
// beside the target, and only after every byte has been written, flushed to disk and closed
// without error does the temporary file replace the target. Until Commit succeeds, the target
// is untouched; destroying an uncommitted stream removes the temporary file. A target that is a
// symbolic link keeps its link: the file it points at is replaced.
class TAtomicFileStream : public TStream {
public:
    explicit TAtomicFileStream(const QString& path);  // throws EFileError
    ~TAtomicFileStream() override;
    TAtomicFileStream(const TAtomicFileStream&) = delete;
    TAtomicFileStream& operator=(const TAtomicFileStream&) = delete;

    size_t Write(const void* buffer, size_t count) override;
    size_t Read(void* buffer, size_t count) override;  // write-only: always raises

    // Flushes, syncs, closes and renames over the target; throws EWriteError or EFileError.
    void Commit();

private:
    bool Flush();
    void Discard();

    QString target_;      // the real file to replace (symbolic links resolved)
    QString tempPath_;
    int fd_ = -1;
    std::vector<uint8_t> buffer_;
    bool failed_ = false;  // a write fell short: nothing may be committed
};
