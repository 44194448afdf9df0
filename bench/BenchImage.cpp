/*
 * Gives a window a fresh file session over bytes held in memory and imitates typing into its grid,
 * so that benchmarks can time a cell's write-back alone. The copying ShowImage wraps its bytes and
 * passes them to the sharing one.
 */
#include "BenchImage.h"

#include "document/MemorySource.h"
#include "editor/Form1.h"
#include "editor/WatchOnDisk.h"
#include "platform/StringGrid.h"
#include "session/FileSession.h"

#include <chrono>

void ShowImage(TForm1& form, std::shared_ptr<MemorySource> bytes, int64_t start) {
    form.State().File = std::make_unique<FileSession>(WindowSessionServices(), std::move(bytes));
    form.State().FileImage().SetPosition(start);
}

void ShowImage(TForm1& form, std::span<const uint8_t> bytes, int64_t start) {
    ShowImage(form, std::make_shared<MemorySource>(bytes), start);
}

std::vector<uint8_t> PatternBytes(int64_t size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The i >> 8 term keeps the pattern from repeating every 256 bytes: index 0 gives 0, index 256
    // gives 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return bytes;
}

double TimedWriteBack(TForm1& form, int n) {
    WindowState& editor = form.State();
    // 19 columns by 15 rows: n = 20 is column 2, row 2, and n = 285 is the first cell again, now
    // with 7F.
    const int col = 1 + n % 19;
    const int row = 1 + (n / 19) % 15;
    static const char* const values[] = {"41", "7F"};
    form.Grid->SetCell(col, row, values[(n / 285) % 2]);
    editor.EditCol = col;
    editor.EditRow = row;
    editor.EditPending = true;
    editor.EditTyped = true;
    const auto started = std::chrono::steady_clock::now();
    form.ScriuInStream();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}
