// The file image as the window's handlers use it: the document shown, and a position on it where
// the next page rendering begins.
#pragma once

#include <cstdint>
#include <memory>

class Document;

class ImageStream {
public:
    explicit ImageStream(std::shared_ptr<Document> document);

    int64_t Size() const;
    int64_t Position() const { return position_; }
    // Any offset from 0 on, past the end included; a negative one is taken as 0.
    void SetPosition(int64_t position) { position_ = position < 0 ? 0 : position; }
    Document& Doc() const { return *document_; }
    const std::shared_ptr<Document>& Shared() const { return document_; }
    // The byte at offset, which must lie inside the document.
    uint8_t ByteAt(int64_t offset) const;

private:
    std::shared_ptr<Document> document_;
    int64_t position_ = 0;
};
