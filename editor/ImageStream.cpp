/*
 * Size and bytes are asked of the shared document on every call; a one-byte read that delivers
 * nothing becomes an out_of_range exception.
 */
#include "editor/ImageStream.h"

#include "document/Document.h"

#include <stdexcept>

ImageStream::ImageStream(std::shared_ptr<Document> document) : document_(std::move(document)) {}

int64_t ImageStream::Size() const {
    return document_->Size();
}

uint8_t ImageStream::ByteAt(int64_t offset) const {
    uint8_t byte = 0;
    if (document_->Read(offset, {&byte, 1}) != 1)
        throw std::out_of_range("no byte at that offset");
    return byte;
}
