/*
 * Answers size and single-byte reads straight from the document, leaving the page position alone.
 */
#include "editor/PlacedDocument.h"

#include "document/Document.h"

#include <stdexcept>

int64_t PlacedDocument::Size() const {
    return document_->Size();
}

uint8_t PlacedDocument::ByteAt(int64_t offset) const {
    uint8_t byte = 0;
    // Without this check, a read that delivers nothing would pass for a real 0 byte.
    if (document_->Read(offset, {&byte, 1}) != 1)
        throw std::out_of_range("no byte at that offset");
    return byte;
}
