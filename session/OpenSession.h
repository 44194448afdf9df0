// Opening a file as a session: read into memory up to a quarter of the memory now free, read from
// disk as needed above it, and a file that takes long to read read behind the window.
#pragma once

#include "session/FileSession.h"
#include "storage/FilePath.h"
#include "storage/RandomAccessFile.h"

#include <memory>

struct OpenedSession {
    std::unique_ptr<FileSession> session;
    // The reader that goes on filling the session's bytes behind the window; none when the
    // session is whole already.
    std::unique_ptr<TRandomAccessFile> readBehind;
};

// The file is opened once: its identity, its bytes and the source on demand all come from that
// one descriptor. Raises EFOpenError, EFChangedError, EReadError or EOutOfMemory, naming nothing
// else changed.
OpenedSession OpenSession(const TFilePath& path, const SessionServices& services);
