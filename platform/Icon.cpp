#include "platform/Icon.h"

#include "platform/qt/CodePage.h"
#include "platform/qt/IconPicture.h"

TIcon::Picture& PictureOf(const TIcon& icon) {
    return *icon.picture_;
}

TIcon::TIcon() : picture_(std::make_unique<Picture>()) {}

TIcon::~TIcon() = default;

TIcon::TIcon(const TIcon& other) : picture_(std::make_unique<Picture>(*other.picture_)) {}

TIcon& TIcon::operator=(const TIcon& other) {
    Assign(other);
    return *this;
}

bool TIcon::Empty() const {
    return picture_->icon.isNull();
}

void TIcon::Assign(const TIcon& source) {
    picture_->icon = source.picture_->icon;
}

// A QIcon made from a file name is never null, even for a file that cannot be read, so the
// picture is kept only when the file gave one.
void TIcon::LoadFromFile(const std::string& path) {
    const QIcon loaded(AnsiToQString(path));
    picture_->icon = loaded.availableSizes().isEmpty() ? QIcon() : loaded;
}
