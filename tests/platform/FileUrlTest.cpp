// A file URL, as a drag's text/uri-list carries it, names the file system's own bytes.
#include "platform/qt/QtFilePath.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// The first URL of a uri-list, parsed as a drop's data parses it.
QUrl DroppedUrl(const char* uri) {
    QMimeData data;
    data.setData("text/uri-list", QByteArray(uri) + "\r\n");
    const QList<QUrl> urls = data.urls();
    return urls.isEmpty() ? QUrl() : urls.front();
}

} // namespace

TEST(FileUrl, DecodesToTheNativeBytes) {
    const std::pair<const char*, std::string> cases[] = {
        {"file:///tmp/a.bin", "/tmp/a.bin"},
        {"file:///tmp/a.bin%FF.txt", "/tmp/a.bin\xff.txt"}, // no UTF-8: the byte, not U+FFFD
        {"file:///tmp/%C3%A9%20x.bin", "/tmp/\xc3\xa9 x.bin"},
        {"file:///tmp/\xc3\xa9", "/tmp/\xc3\xa9"},
        {"file:///tmp/100%25", "/tmp/100%"},
        {"file://localhost/tmp/a.bin", "/tmp/a.bin"},
    };
    for (const auto& [uri, native] : cases) {
        const std::optional<TFilePath> path = FilePathFromFileUrl(DroppedUrl(uri));
        ASSERT_TRUE(path) << uri;
        EXPECT_EQ(path->Native(), native) << uri;
    }
}

TEST(FileUrl, NamesNoFileWhenNoLocalNameCanHoldIt) {
    for (const char* uri : {
             "file:///tmp/a.bin%00.txt", // a NUL would open /tmp/a.bin
             "file:///tmp/a%2Fb",        // an encoded "/" would name b in the folder a
             "file://elsewhere/tmp/a.bin",
             "https://example.com/a.bin",
         })
        EXPECT_FALSE(FilePathFromFileUrl(DroppedUrl(uri))) << uri;
}
