// Any name the file system holds opens and saves under that name, whatever characters it has;
// only what the panels show goes through the code page.
#include "tests/support/EditingFixture.h"

#include "platform/Menu.h"

#include <filesystem>
#include <map>

namespace {

struct Name {
    const char* label;
    std::string name;    // the native bytes
    std::string display; // as status panel 0 shows it
};

void PrintTo(const Name& name, std::ostream* out) {
    *out << name.label;
}

// Every entry of the folder with its bytes, names as the file system holds them.
std::map<std::string, std::string> Folder(const TempDir& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().native();
        entries[name] = dir.Read(name);
    }
    return entries;
}

} // namespace

class FileNames : public EditingFixture, public testing::WithParamInterface<Name> {};

TEST_P(FileNames, OpenReadsThatFileAndShowsItsName) {
    MakeFile("decoy.bin", "not this one");
    Open(MakeFile(GetParam().name, "abc"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ImageBytes(), "abc");
    EXPECT_EQ(form->Session().Name().Native(), dir.File(GetParam().name));
    EXPECT_EQ(Panel(0), "File : " + dir.Path() + "/" + GetParam().display);
}

TEST_P(FileNames, SaveAsThenSaveWriteThatFileAndNoOther) {
    MakeFile("other.bin", "other");
    OpenBytes("abc");
    host.saveReplies.push_back(dir.File(GetParam().name));
    form->SaveAs1->Click();
    TypeInto(1, 1, "7A");
    Select(2, 1);
    form->Sve1->Click();
    EXPECT_TRUE(host.messages.empty());
    const std::map<std::string, std::string> expected = {
        {"data.bin", "abc"}, {"other.bin", "other"}, {GetParam().name, "zbc"}};
    EXPECT_EQ(Folder(dir), expected);
    EXPECT_EQ(Panel(0), "File : " + dir.Path() + "/" + GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNames,
    testing::Values(Name{"Cyrillic", "Файл.bin", "????.bin"}, Name{"Cjk", "文件.bin", "??.bin"},
                    Name{"Emoji", "😀.bin", "?.bin"},
                    Name{"CyrillicAndEmoji", "Привет😀.bin", "???????.bin"},
                    Name{"InTheCodePage", "café €.bin", "caf\xE9 \x80.bin"},
                    Name{"NotUtf8", "\xFF\xFE.bin", "??.bin"},
                    Name{"LineBreak", "a\nb.bin", "a\\nb.bin"},
                    Name{"Controls", "\t\r\x1B\x7F.bin", "\\t\\r\\x1B\\x7F.bin"}),
    [](const auto& info) { return std::string(info.param.label); });
