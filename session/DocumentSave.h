// Saving a document to a file with the safe save's guarantees.
#pragma once

#include "storage/FilePath.h"
#include "storage/SafeSave.h"

#include <string>

class Document;
class RecoveryJournal;

// Makes the document's bytes the whole contents of the file at path, as SaveFileSafely does,
// raising what it raises and returning what it tells. Nothing may change the document meanwhile.
// opened is the file at path as the document last read or wrote it (unknown for another file):
// while the file still is that, only the bytes that differ from it are written, in place. saved,
// when given, is set to the file as the save left it.
// journal, when given, is told which file will hold the document's bytes before they replace the
// old ones, so that a save ended after that is not taken for changes left unsaved.
std::string SaveDocument(const Document& document, const TFilePath& path,
                         const TSaveProgress& progress = {}, const FileIdentity& opened = {},
                         FileIdentity* saved = nullptr, RecoveryJournal* journal = nullptr);
