// The editor's shared state: the file image, the page start, the file name, the pending cell
// edit and the one-cell clipboard. One set per process, shared by the main window's handlers and
// the search dialog.
#pragma once

#include "platform/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <string>

struct EditorState {
    // The whole current file; between two user actions its position equals PageStart.
    std::unique_ptr<TMemoryStream> FileImage;
    // Offset of the first byte on the page; written only by the page rendering.
    int64_t PageStart = 0;
    // The path chosen by the last Open or Save As.
    TFilePath FileName;
    // The in-place editor was loaded for a byte cell since the last write-back.
    bool EditPending = false;
    int32_t EditCol = 0;
    int32_t EditRow = 0;
    std::string CellClipboard;
};
