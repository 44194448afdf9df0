// The places a desktop's file dialogs list beside the folder: home, the user's folders (Desktop,
// Documents, Downloads, ...) that are there, the bookmarks the desktops share (GTK's bookmarks
// file), the removable volumes mounted, and the file system's root.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct DesktopPlace {
    enum Kind { Home, UserFolder, Bookmark, Volume, Root };
    Kind kind;
    QString label;
    QByteArray folder; // native bytes
};

std::vector<DesktopPlace> DesktopPlaces();

// The folders that a bookmarks file's text names, with their labels: one "file://" URL a line,
// then, after a blank, an optional label; other kinds of URL are left out.
std::vector<DesktopPlace> ReadBookmarks(const QByteArray& text);
// The mount points under /media and /run/media, where the desktop mounts removable volumes,
// that a mounts table (the text of /proc/self/mounts) holds.
std::vector<DesktopPlace> ReadVolumes(const QByteArray& mounts);
