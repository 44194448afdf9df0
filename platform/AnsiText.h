// Texts of the 8-bit code page that the controls show, to and from UTF-8.
#pragma once

#include <optional>
#include <string>

class TFilePath;

// The code page's text of utf8; none when a character of it has no place in the code page.
std::optional<std::string> AnsiFromUtf8(const std::string& utf8);
std::string Utf8FromAnsi(const std::string& ansi);
// A path given as an 8-bit text of the system (a designed property): through the code page.
TFilePath FilePathFromAnsi(const std::string& text);
