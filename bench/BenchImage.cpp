#include "BenchImage.h"

#include "document/MemorySource.h"
#include "editor/EditedFile.h"
#include "editor/Form1.h"

void ShowImage(TForm1& form, std::shared_ptr<MemorySource> bytes, int64_t start) {
    form.State().File = std::make_unique<EditedFile>(std::move(bytes));
    form.State().FileImage().SetPosition(start);
}

void ShowImage(TForm1& form, std::span<const uint8_t> bytes, int64_t start) {
    ShowImage(form, std::make_shared<MemorySource>(bytes), start);
}

std::vector<uint8_t> PatternBytes(int64_t size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return bytes;
}
