/*
 * Gives each test its own shown main form and opens files in it through the menu item. What the
 * test then checks comes either from the text of the grid and status bar or from the bytes of the
 * document behind them.
 */
#include "tests/support/EditorFixture.h"
#include "platform/qt/FormWindow.h"

#include "document/Document.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "storage/OpenLimit.h"

void EditorFixture::SetUp() {
    form = std::make_unique<TForm1>(nullptr);
    WindowOf(*form).show();
}

void EditorFixture::TearDown() {
    form.reset();
    // The limit is set outside the form and outlives it, so a test's own value would carry over
    // into the next test.
    SetInMemoryOpenLimit(std::nullopt);
}

std::string EditorFixture::MakeFile(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    return dir.File(name);
}

void EditorFixture::Open(const std::string& path) {
    // Queued before the click, so the answer is ready when the open command asks for a path.
    host.openReplies.push_back(path);
    form->Open1->Click();
}

std::string EditorFixture::Cell(int col, int row) const {
    return form->Grid->Cell(col, row);
}

std::string EditorFixture::Panel(int index) const {
    return form->st1->PanelText(index);
}

std::string EditorFixture::ImageBytes() const {
    const PlacedDocument image = form->State().FileImage();
    std::string bytes(static_cast<size_t>(image.Size()), '\0');
    (void)image.Doc().Read(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
}

std::string Counting(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}
