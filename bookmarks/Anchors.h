// A bookmark's anchor, the bytes around its start, and the search for it after another program
// changed the file: near its old place only, and a bookmark whose anchor is not there is marked,
// never put on other bytes.
#pragma once

#include "bookmarks/Bookmark.h"

class Document;

// How many bytes before a bookmark's start, and from it on, its anchor holds (fewer at the
// document's edges).
inline constexpr int64_t kAnchorBefore = 16;
inline constexpr int64_t kAnchorFrom = 16;
// How far from its old place an anchor is looked for, either way.
inline constexpr int64_t kAnchorReach = int64_t{64} << 10;

// Takes mark's anchor from document as it now stands.
void TakeAnchor(Bookmark& mark, const Document& document);

// Puts mark where its anchor now is in document: on its old place when the anchor is still there,
// else on the place nearest to it where the anchor lies within kAnchorReach; not found there, it
// keeps its offset and is marked PastEnd when the document ends at or before its start, else
// NotFound. A mark with no anchor is taken as it is, PastEnd when it starts past the end. A placed
// mark whose end lies past the document's is cut to it.
void FindByAnchor(Bookmark& mark, const Document& document);
