// The document shown as the window's handlers use it, and the place in it where the next page
// rendering begins: the window's, not the file's.
#pragma once

#include <cstdint>

class Document;

class PlacedDocument {
public:
    PlacedDocument(Document& document, int64_t& position)
        : document_(&document), position_(&position) {}

    int64_t Size() const;
    int64_t Position() const { return *position_; }
    // Any offset from 0 on, past the end included; a negative one is taken as 0.
    void SetPosition(int64_t position) const { *position_ = position < 0 ? 0 : position; }
    Document& Doc() const { return *document_; }
    // The byte at offset, which must lie inside the document.
    uint8_t ByteAt(int64_t offset) const;

private:
    Document* document_;
    int64_t* position_;
};
