// Where Find lands, through the real dialog: the page, the slider, status panel 2 and the image.
#include "document/Document.h"
#include "platform/qt/FormWindow.h"
#include "tests/search/SearchDialogFixture.h"

#include "platform/Button.h"
#include "platform/TrackBar.h"

#include <optional>

namespace {

struct SearchCase {
    const char* name;
    std::string image;
    int64_t pageStart;
    std::string typed;
    // The offset where the page must land, or nothing when the search has to say "Not found."
    std::optional<int64_t> hit;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

// Has to stand above searchCases: objects at namespace scope are built in the order of the file,
// and the table copies this one.
const std::string needle = "needle";

// Find starts 255 bytes past the page start, and most rows probe that edge or the end of the
// image. From page 0, hits at 10 and 249 are passed over and 255 is found; from page 599 of 600
// bytes the start is already beyond the end. Blanks and control characters around the typed text
// are dropped, so " needle " at 300 is found at 301, but those inside must match one for one.
const SearchCase searchCases[] = {
    {"skips_what_the_page_shows", ImageWith(1000, {{10, needle}, {249, needle}, {255, needle}}), 0,
     needle, 255},
    {"skips_254_past_the_page_start", ImageWith(1000, {{254, "x"}, {255, "x"}}), 0, "x", 255},
    {"starts_255_past_a_later_page", ImageWith(1000, {{354, needle}, {355, needle}}), 100, needle,
     355},
    {"visible_only_on_the_page", ImageWith(1000, {{20, needle}}), 0, needle, std::nullopt},
    {"ends_on_the_last_byte", ImageWith(600, {{594, needle}}), 0, needle, 594},
    {"runs_past_the_end", ImageWith(600, {{595, "needl"}}), 0, needle, std::nullopt},
    {"single_last_byte", ImageWith(600, {{599, "x"}}), 0, "x", 599},
    {"page_at_the_last_byte", ImageWith(600, {{599, "x"}, {300, "x"}}), 599, "x", std::nullopt},
    {"zero_bytes_before_the_hit",
     ImageWith(800, {{255, std::string(300, '\0')}, {555, std::string("\0\0", 2) + needle}}), 0,
     needle, 557},
    {"case_matters", ImageWith(600, {{400, "NEEDLE"}}), 0, needle, std::nullopt},
    {"case_matches", ImageWith(600, {{300, "NEEDLe"}, {400, "NEEDLE"}}), 0, "NEEDLE", 400},
    {"blanks_around_are_trimmed", ImageWith(600, {{300, " needle "}, {400, needle}}), 0,
     " \t needle  \x01", 301},
    {"blanks_inside_must_match", ImageWith(600, {{300, "nee dle"}, {400, needle}}), 0, "nee dle",
     300},
    {"blanks_inside_are_kept", ImageWith(600, {{300, "nee dle"}, {400, needle}}), 0, "nee  dle",
     std::nullopt},
    {"only_blanks", ImageWith(600, {{300, "   "}}), 0, "   ", std::nullopt},
    {"code_page_bytes", ImageWith(600, {{300, "caf\xE9"}, {400, "\x80 caf\xC9"}}), 0,
     "\x80 caf\xC9", 400},
    {"small_image", ImageWith(255, {{100, needle}}), 0, needle, std::nullopt},
};

class SearchResult : public SearchDialog, public testing::WithParamInterface<SearchCase> {};

TEST_P(SearchResult, MovesThePageToTheHitOrSaysNotFound) {
    const SearchCase& c = GetParam();
    Open(c.image);
    // The slider moves the page, and so sets where the search will start.
    editor->tr1->SetPosition(c.pageStart);
    // Kept because a miss must leave the panel's text exactly as it was.
    const std::string panelBefore = PositionPanel();
    WhileShown([&] {
        Find(c.typed);
        EXPECT_TRUE(WindowOf(*dialog).isVisible()) << "the dialog stays open after a search";
        EXPECT_TRUE(dialog->Button1->Enabled());
    });
    if (c.hit) {
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(editor->tr1->Position(), *c.hit);
        EXPECT_EQ(PageStart(), *c.hit);
        EXPECT_EQ(PositionPanel(), std::to_string(*c.hit));
        // char may be signed, and the cast keeps bytes from 0x80 up from turning negative.
        EXPECT_EQ(FirstByteCell(),
                  ByteText(static_cast<uint8_t>(c.image[*c.hit]), TDisplayMode::Hex));
    } else {
        EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
        EXPECT_EQ(editor->tr1->Position(), c.pageStart);
        EXPECT_EQ(PageStart(), c.pageStart);
        EXPECT_EQ(PositionPanel(), panelBefore);
    }
    // Holds for hit and miss alike: the search reads through the image, but its position must end
    // at the page start.
    EXPECT_EQ(ImagePosition(), PageStart());
}

INSTANTIATE_TEST_SUITE_P(Search, SearchResult, testing::ValuesIn(searchCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Search = SearchDialog;

TEST_F(Search, AgainRightAfterAHitStarts255PastIt) {
    // From the hit at 300 the next search begins at 555, so 310 and 554 are passed over. From 555
    // it would begin at 810, where no match is left.
    Open(ImageWith(2000, {{300, needle}, {310, needle}, {554, needle}, {555, needle}}));
    WhileShown([&] {
        Find(needle);
        EXPECT_EQ(PageStart(), 300);
        Find(needle);
        EXPECT_EQ(PageStart(), 555);
        EXPECT_TRUE(host.messages.empty());
        Find(needle);
    });
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_EQ(PageStart(), 555);
    EXPECT_EQ(PositionPanel(), "555");
}

TEST_F(Search, WithNoFileOpenedIsNotFound) {
    WhileShown([&] { Find("a"); });
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_EQ(editor->tr1->Position(), 0);
    // The panel still shows its bare caption, as no position was ever set.
    EXPECT_EQ(PositionPanel(), "Position :");
}

TEST_F(Search, NotFoundShowsWhileDisabledThenRestoresTheImagePosition) {
    Open(ImageWith(1000, {}));
    editor->tr1->SetPosition(40);
    // The position is put apart from the page start on purpose: after the miss it must be 40,
    // where the page starts, and not the 47 it had before.
    editor->State().FileImage().SetPosition(47);
    bool disabledDuringMessage = false;
    // The button is read while the message is up, since it is enabled again by the time the
    // dialog's script returns.
    host.onMessage = [&](const std::string&) {
        disabledDuringMessage = !dialog->Button1->Enabled();
    };
    WhileShown([&] { Find(needle); });
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_TRUE(disabledDuringMessage);
    EXPECT_TRUE(dialog->Button1->Enabled());
    EXPECT_EQ(ImagePosition(), 40);
    EXPECT_EQ(editor->tr1->Position(), 40);
}

// The image may grow past the slider's range through cell edits; a hit there moves the slider
// only as far as its range allows, and the image's position stays with the page.
TEST_F(Search, AHitBeyondTheSlidersRangeKeepsThePageInStep) {
    Open(ImageWith(300, {}));
    editor->tr1->SetPosition(299);
    const PlacedDocument image = editor->State().FileImage();
    // The bytes are added at offset 300, the old end, so the word starts at 300 + 260 = 560. The
    // search from page 299 begins at 554 and reaches it.
    std::vector<uint8_t> grown(260, 0);
    grown.insert(grown.end(), needle.begin(), needle.end());
    // The range has length 0 at the end of the document, so nothing is overwritten and the bytes
    // are appended.
    image.Doc().Replace({300, 0}, grown);
    image.SetPosition(299);
    WhileShown([&] { Find(needle); });
    // No message means the word was found, although the page stays at 299, the last offset the
    // slider can reach.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(editor->tr1->Position(), 299);
    EXPECT_EQ(PageStart(), 299);
    EXPECT_EQ(ImagePosition(), 299);
    EXPECT_TRUE(dialog->Button1->Enabled());
}

} // namespace
