// Saving a document to a file with the safe save's guarantees.
#pragma once

#include "platform/FilePath.h"
#include "platform/SafeSave.h"

#include <string>

class Document;

// Makes the document's bytes the whole contents of the file at path, as SaveFileSafely does,
// raising what it raises and returning what it tells. Nothing may change the document meanwhile.
std::string SaveDocument(const Document& document, const TFilePath& path,
                         const TSaveProgress& progress = {});
