// What the main window holds of the file it shows: the file's session, the page start, the
// pending cell edit and the one-cell clipboard. One set per process, shared by the main window's
// handlers and the search dialog.
#pragma once

#include "editor/PageGeometry.h"
#include "editor/PlacedDocument.h"
#include "session/FileSession.h"

#include <cstdint>
#include <memory>
#include <string>

struct WindowState {
    // The file shown; there always is one, an empty document of no file before the first Open.
    std::unique_ptr<FileSession> File;
    // Offset of the first byte on the page; written only by the page rendering.
    int64_t PageStart = 0;
    // The page's shape: bytes per row, rows and groups, as View chose it.
    PageLayout Layout;
    // The in-place editor was loaded for a byte cell since the last write-back.
    bool EditPending = false;
    int32_t EditCol = 0;
    int32_t EditRow = 0;
    // The pending cell's text was pasted by Edit > Paste since its editor was loaded, and counts
    // as typed: only what the user put there is written back.
    bool EditTyped = false;
    std::string CellClipboard;
    // Where the next page rendering begins; between two user actions it equals PageStart.
    mutable int64_t RenderFrom = 0;

    // The whole current file, and where the next page rendering begins in it.
    PlacedDocument FileImage() const { return {File->Doc(), RenderFrom}; }
    // The path chosen by the last Open or Save As.
    const TFilePath& FileName() const { return File->Name(); }
};
