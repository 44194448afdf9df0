// The picture behind an icon, for platform/ itself (the shell's icon) and the harnesses.
#pragma once

#include "platform/Icon.h"

#include <QIcon>

struct TIcon::Picture {
    QIcon icon;
};

TIcon::Picture& PictureOf(const TIcon& icon);
inline const QIcon& IconPicture(const TIcon& icon) {
    return PictureOf(icon).icon;
}
inline void SetIconPicture(TIcon& icon, const QIcon& picture) {
    PictureOf(icon).icon = picture;
}
