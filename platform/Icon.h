// An icon picture, possibly empty, that can be copied from another icon.
#pragma once

#include <memory>
#include <string>

class TIcon {
public:
    TIcon();
    ~TIcon();
    TIcon(const TIcon& other);
    TIcon& operator=(const TIcon& other);

    bool Empty() const;
    // Copies the picture of source; the objects stay distinct.
    void Assign(const TIcon& source);
    // Names the picture for the shell while the icon lives; null while it is empty.
    const TIcon* Handle() const { return Empty() ? nullptr : this; }
    // Reads the picture from an image file or resource; a missing one leaves the icon empty.
    void LoadFromFile(const std::string& path);

    // The picture itself is platform/'s (platform/qt/IconPicture.h).
    struct Picture;

private:
    friend Picture& PictureOf(const TIcon& icon);
    std::unique_ptr<Picture> picture_;
};
