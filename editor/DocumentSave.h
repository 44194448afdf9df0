// Saving a document to a file with the safe save's guarantees, its bytes streamed block by block.
#pragma once

#include "platform/FilePath.h"
#include "platform/SafeSave.h"

class Document;

// Makes the document's bytes the whole contents of the file at path, as SaveFileSafely does,
// raising what it raises. Nothing may change the document meanwhile.
void SaveDocument(const Document& document, const TFilePath& path,
                  const TSaveProgress& progress = {});
