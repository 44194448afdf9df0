// clang-format off
// A Qt header in the document, the directive spelled apart.
#/**/ include <QString>
