#include "platform/Icon.h"

#include "platform/qt/CodePage.h"

// A QIcon made from a file name is never null, even for a file that cannot be read, so the
// picture is kept only when the file gave one.
void TIcon::LoadFromFile(const std::string& path) {
    const QIcon loaded(AnsiToQString(path));
    icon_ = loaded.availableSizes().isEmpty() ? QIcon() : loaded;
}
