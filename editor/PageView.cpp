#include "document/ByteSource.h"
#include "document/Document.h"
#include "editor/BookmarkCommands.h"
#include "editor/EncodingCommands.h"
#include "editor/FileCommands.h"
#include "editor/Form1.h"
#include "editor/PageGeometry.h"
#include "editor/SelectionCommands.h"
#include "platform/Application.h"
#include "platform/BackgroundLoad.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {
// The page's bytes as the rendering reads them, one at a time from the image's position, with
// whether each differs from the file on disk.
class PageReader {
public:
    // A page none of whose bytes could be read shows none.
    explicit PageReader(int64_t start) : start_(start) {}
    PageReader(const PlacedDocument& image, int64_t start, int pageBytes)
        : start_(start), bytes_(static_cast<size_t>(pageBytes)),
          changed_(static_cast<size_t>(pageBytes)) {
        const Document& document = image.Doc();
        count_ = document.Read(start, bytes_);
        for (const ByteRange& changed :
             document.ChangedRanges({start, static_cast<int64_t>(count_)}))
            for (int64_t offset = changed.start; offset < changed.End(); ++offset)
                changed_[static_cast<size_t>(offset - start)] = true;
    }
    bool ReadByte(uint8_t& byte) {
        if (next_ >= count_)
            return false;
        byte = bytes_[next_++];
        return true;
    }
    // Of the byte read last.
    bool Changed() const { return changed_[next_ - 1]; }
    int64_t Position() const { return start_ + static_cast<int64_t>(next_); }
    std::span<const uint8_t> Bytes() const { return {bytes_.data(), count_}; }

private:
    int64_t start_;
    std::vector<uint8_t> bytes_;
    std::vector<bool> changed_;
    size_t count_ = 0;
    size_t next_ = 0;
};
} // namespace

void TForm1::CitescDinStream() {
    const PlacedDocument image = state_.FileImage();
    const TDisplayMode mode = DisplayMode();
    state_.PageStart = image.Position();
    if (work_.load) // a page the worker has not reached yet is read first, directly
        work_.load->EnsureRead(state_.PageStart, state_.Layout.BytesPerPage());
    std::optional<PageReader> read;
    try {
        read.emplace(image, state_.PageStart, state_.Layout.BytesPerPage());
    } catch (const SourceReadError& error) {
        read.emplace(state_.PageStart);
        PageUnread(error.what());
    }
    PageReader& page = *read;
    selections_->KeepWithin(image.Size());
    const ByteRange selected = selections_->Selected();
    Grid->SetCell(OffsetCol, 1, OffsetText(state_.PageStart, mode));
    int col = 1;
    int row = 1;
    std::string rowText;
    // A changed byte is marked in its cell and in the text column, and so is a selected one.
    TCellMarks rowMarks = 0;
    TCellMarks rowSelected = 0;
    // The String column in the designed code page; a row read in another encoding is kept, and
    // written once the whole page is read.
    const auto showRowText = [&] {
        if (encodings_->Chosen() && !rowText.empty())
            encodings_->KeepRowText(row, rowText, rowMarks, rowSelected);
        else
            Grid->SetCell(state_.Layout.TextCol(), row, rowText, rowMarks, rowSelected);
    };
    uint8_t byte = 0;
    while (row <= state_.Layout.RowsPerPage() && page.ReadByte(byte)) {
        const bool changed = page.Changed();
        const bool chosen = selected.Contains(page.Position() - 1);
        Grid->SetCell(col, row, ByteText(byte, mode), changed ? TStringGrid::AllMarked : 0,
                      chosen ? TStringGrid::AllMarked : 0);
        rowMarks |= TCellMarks{changed} << (col - 1);
        rowSelected |= TCellMarks{chosen} << (col - 1);
        rowText.push_back(TextColumnChar(byte));
        if (++col <= state_.Layout.BytesPerRow())
            continue;
        showRowText();
        rowText.clear();
        rowMarks = 0;
        rowSelected = 0;
        col = 1;
        if (++row <= state_.Layout.RowsPerPage())
            Grid->SetCell(OffsetCol, row, OffsetText(page.Position(), mode));
    }
    if (row <= state_.Layout.RowsPerPage()) {
        for (int c = col; c <= state_.Layout.BytesPerRow(); ++c)
            Grid->SetCell(c, row, "");
        showRowText();
        for (int r = row + 1; r <= state_.Layout.RowsPerPage(); ++r)
            for (int c = OffsetCol; c <= state_.Layout.TextCol(); ++c)
                Grid->SetCell(c, r, "");
    }
    encodings_->ShowEncodedText(page.Bytes());
    image.SetPosition(state_.PageStart);
    ShowCursorPlace(Grid->Col(), Grid->Row());
    bookmarks_->PageDrawn();
}

// A page whose bytes cannot be read shows none of them, never those of another page or of a file
// that changed under the image; what happened is told once the drawing is done, once a page.
void TForm1::PageUnread(const std::string& problem) {
    const std::pair<int64_t, int64_t> page{state_.File->Serial(), state_.PageStart};
    Application->Dispatch([this, problem, page] {
        if (page.first != state_.File->Serial())
            return;
        if (state_.File->SourceChanged()) {
            if (Active())
                files_->AskAboutDiskChange();
            return;
        }
        if (unreadTold_ == page)
            return;
        unreadTold_ = page;
        ShowMessage("The bytes at offset " + OffsetText(page.second, DisplayMode()) +
                    " cannot be read: " + problem + ".");
    });
}

void TForm1::SetGridFontSize(int points) {
    Grid->SetFontSize(points);
    CitescDinStream();
}

void TForm1::Hex1Click(TObject*) {
    Hex1->SetChecked(true);
    SetGridFontSize(12);
}

void TForm1::Dec1Click(TObject*) {
    Dec1->SetChecked(true);
    SetGridFontSize(10);
}

void TForm1::Char1Click(TObject*) {
    Char1->SetChecked(true);
    SetGridFontSize(14);
}
