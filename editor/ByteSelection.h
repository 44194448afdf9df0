// The bytes the user has selected: the byte where the selection began (its anchor) and the one it
// reaches to, both included, in either order. It belongs to the document, not to the page, so it
// stays while pages move and views change.
#pragma once

#include "document/ByteRange.h"
#include "document/Document.h"

#include <cstdint>

class ByteSelection {
public:
    bool Any() const { return anchor_ >= 0; }
    void Clear() { anchor_ = reach_ = -1; }
    // Reaches to offset, from anchor when no selection is under way, else from its own anchor.
    void Extend(int64_t anchor, int64_t offset);
    // Selects range (an empty range selects nothing); its start becomes the anchor.
    void Select(ByteRange range);
    // Empty when nothing is selected.
    ByteRange Range() const;
    // Cuts the selection to a document of size bytes; nothing is left when none of it lies inside.
    void KeepWithin(int64_t size);
    // Follows its bytes through a change of the document: moved by what was put in or taken out
    // before them; nothing is left when every selected byte was taken out.
    void Follow(const DocumentChange& change);

private:
    int64_t anchor_ = -1;
    int64_t reach_ = -1;
};
