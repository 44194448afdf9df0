// An icon picture, possibly empty, that can be copied from another icon.
#pragma once

#include <QIcon>

#include <cstdint>

class TIcon {
public:
    bool Empty() const { return icon_.isNull(); }
    // Copies the picture of source; the objects stay distinct.
    void Assign(const TIcon& source) { icon_ = source.icon_; }
    // A number that names the picture, 0 while it is empty.
    uintptr_t Handle() const { return Empty() ? 0 : static_cast<uintptr_t>(icon_.cacheKey()); }
    const QIcon& Picture() const { return icon_; }
    void SetPicture(const QIcon& icon) { icon_ = icon; }

private:
    QIcon icon_;
};
