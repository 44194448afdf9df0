// An icon picture, possibly empty, that can be copied from another icon.
#pragma once

#include <QIcon>

#include <string>

class TIcon {
public:
    bool Empty() const { return icon_.isNull(); }
    // Copies the picture of source; the objects stay distinct.
    void Assign(const TIcon& source) { icon_ = source.icon_; }
    // Names the picture for the shell while the icon lives; null while it is empty.
    const TIcon* Handle() const { return Empty() ? nullptr : this; }
    const QIcon& Picture() const { return icon_; }
    void SetPicture(const QIcon& icon) { icon_ = icon; }
    // Reads the picture from an image file or resource; a missing one leaves the icon empty.
    void LoadFromFile(const std::string& path);

private:
    QIcon icon_;
};
