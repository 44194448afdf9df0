// The history and the marks of ImageChanges against a plain record: every image the history has
// passed through, and a copy of the file as last saved.
#include "editor/ImageChanges.h"
#include "platform/MemoryStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks ImageChanges, which writes bytes into a memory stream while keeping undo steps and marks
// of what differs from the saved file. A long random run applies the same actions to it and to
// Reference, a simple model holding whole copies, and ExpectSame compares the two after every
// step. Short tests then pin down single rules: returned offsets, writes that are no step, dropped
// redo steps, a failed growth and the memory a step takes. Reset with the image's size comes
// before the first write in each of them.
std::string Bytes(const TMemoryStream& image) {
    return std::string(reinterpret_cast<const char*>(image.Memory()),
                       static_cast<size_t>(image.Size()));
}

// Holds every image as a full string, with done_ the index of the current one: those before it can
// be undone to, those after it redone to. done_ stays below states_.size(), and Undo and Redo rely
// on the caller having asked CanUndo or CanRedo first.
class Reference {
public:
    explicit Reference(const std::string& file) : states_{file}, saved_(file) {}
    const std::string& Now() const { return states_[done_]; }
    void Write(int64_t offset, uint8_t byte) {
        std::string next = Now();
        // A write past the end fills the gap with zeros: offset 6 in a 3-byte image gives 7 bytes,
        // with 3 to 5 zero.
        if (offset >= static_cast<int64_t>(next.size()))
            next.resize(static_cast<size_t>(offset) + 1, '\0');
        next[static_cast<size_t>(offset)] = static_cast<char>(byte);
        // Whole strings are compared, so a zero written past the end still counts as a step
        // because the size changed.
        if (next == Now())
            return;
        // Drops the images that were undone before adding the new one, so nothing can be redone
        // after a fresh write.
        states_.resize(done_ + 1);
        states_.push_back(next);
        ++done_;
    }
    void Undo() { --done_; }
    void Redo() { ++done_; }
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ + 1 < states_.size(); }
    // Only the saved copy moves; the history stays, so an undo after a save can make the image
    // differ again.
    void Save() { saved_ = Now(); }
    bool Changed(size_t offset) const {
        return offset >= saved_.size() || Now()[offset] != saved_[offset];
    }
    // Covers size as well as bytes. An image undone to less than its saved size differs even if no
    // remaining offset is marked as changed.
    bool Differs() const { return Now() != saved_; }

private:
    std::vector<std::string> states_;
    size_t done_ = 0;
    std::string saved_;
};

// A failed ASSERT leaves only this function, so the caller has to look for the failure itself.
// Contents are compared first, which makes the sizes equal before the offsets are walked.
void ExpectSame(const ImageChanges& changes, const TMemoryStream& image, const Reference& ref,
                int step) {
    ASSERT_EQ(Bytes(image), ref.Now()) << "step " << step;
    ASSERT_EQ(changes.CanUndo(), ref.CanUndo()) << "step " << step;
    ASSERT_EQ(changes.CanRedo(), ref.CanRedo()) << "step " << step;
    ASSERT_EQ(changes.Differs(image.Size()), ref.Differs()) << "step " << step;
    for (int64_t offset = 0; offset < image.Size(); ++offset)
        ASSERT_EQ(changes.Changed(offset), ref.Changed(static_cast<size_t>(offset)))
            << "step " << step << " offset " << offset;
}

} // namespace

// Writes inside, at and past the end, undos and redos in runs, and saves now and then, on small
// images so that growth, shrinking below the saved size and writing the original back are common.
TEST(ImageChanges, FollowsEveryImageThroughWritesUndoRedoAndSaves) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Zero to five bytes, so some runs begin with an empty image.
        const std::string file(random() % 6, 'a');
        TMemoryStream image;
        image.Write(file.data(), static_cast<int64_t>(file.size()));
        // A position that no write, undo or redo may disturb; it can lie past the end of a short
        // image.
        image.SetPosition(3);
        ImageChanges changes;
        changes.Reset(image.Size());
        Reference ref(file);
        for (int step = 0; step < 300; ++step) {
            const unsigned action = random() % 10;
            if (action < 5) {
                // Reaches up to three bytes beyond the end: a size of 2 gives offsets 0 to 5, so a
                // growth can leave a gap.
                const auto offset = static_cast<int64_t>(random() % (image.Size() + 4));
                // Picks one of three bytes: 'a' is what the file was filled with, so a write can
                // restore the original, and zero equals the filling of a gap.
                const auto byte = static_cast<uint8_t>("a\0b"[random() % 3]);
                changes.Write(image, offset, byte);
                ref.Write(offset, byte);
            } else if (action < 7 && changes.CanUndo()) {
                // Actions 5 and 6 undo. When there is nothing to undo they fall through to the
                // next branch and redo if that is possible.
                changes.Undo(image);
                ref.Undo();
            } else if (action < 9 && changes.CanRedo()) {
                changes.Redo(image);
                ref.Redo();
            } else if (action == 9) {
                changes.Saved(image.Size());
                ref.Save();
            }
            ASSERT_EQ(image.Position(), 3);
            ExpectSame(changes, image, ref, step);
            // Without this the loops would go on after a mismatch and bury the first failing step
            // under later ones.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

TEST(ImageChanges, StepsNameTheirByteAndAGrowthIsUndoneToTheFormerSize) {
    TMemoryStream image;
    image.Write("abc", 3);
    ImageChanges changes;
    changes.Reset(3);
    changes.Write(image, 1, 'x');
    changes.Write(image, 6, 'y');
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    EXPECT_EQ(Bytes(image), std::string("axc\0\0\0y", 7));
    EXPECT_EQ(changes.Undo(image), 6);
    EXPECT_EQ(Bytes(image), "axc");
    EXPECT_EQ(changes.Undo(image), 1);
    EXPECT_EQ(Bytes(image), "abc");
    EXPECT_FALSE(changes.CanUndo());
    EXPECT_EQ(changes.Redo(image), 1);
    EXPECT_EQ(changes.Redo(image), 6);
    EXPECT_EQ(Bytes(image), std::string("axc\0\0\0y", 7));
}

TEST(ImageChanges, WritingTheByteAlreadyThereIsNoStep) {
    TMemoryStream image;
    image.Write("abc", 3);
    ImageChanges changes;
    changes.Reset(3);
    changes.Write(image, 1, 'b');
    EXPECT_FALSE(changes.CanUndo());
    changes.Write(image, 3, 0); // a zero past the end still grows the image
    EXPECT_TRUE(changes.CanUndo());
}

TEST(ImageChanges, ANewWriteDropsWhatWasUndoneAndOpeningDropsEverything) {
    TMemoryStream image;
    image.Write("abc", 3);
    ImageChanges changes;
    changes.Reset(3);
    changes.Write(image, 0, 'x');
    changes.Undo(image);
    // The undone write was at offset 0 and this one is at 2: the redo step is dropped even though
    // the two touch different bytes.
    changes.Write(image, 2, 'z');
    EXPECT_FALSE(changes.CanRedo());
    changes.Reset(3);
    EXPECT_FALSE(changes.CanUndo());
    EXPECT_FALSE(changes.Differs(3));
}

TEST(ImageChanges, AWriteThatCannotGrowTheImageRecordsNothing) {
    TMemoryStream image;
    ImageChanges changes;
    changes.Reset(0);
    // An offset of 2^50 asks for about a pebibyte, so the growth throws. The checks after it
    // require that neither a step nor a mark was left behind by the failed write.
    EXPECT_ANY_THROW(changes.Write(image, int64_t{1} << 50, 'x'));
    EXPECT_FALSE(changes.CanUndo());
    EXPECT_FALSE(changes.Differs(image.Size()));
}

TEST(ImageChanges, AStepCostsSixteenBytesAtMost) {
    TMemoryStream image;
    image.SetSize(4096);
    ImageChanges changes;
    changes.Reset(4096);
    for (int i = 0; i < 4096; ++i)
        changes.Write(image, i, 1);
    // 4096 steps of 16 bytes make 65536; the bound is twice that, as a vector that doubles its
    // capacity may hold nearly twice what it uses.
    EXPECT_LE(changes.History().MemoryBytes(), 2 * 16 * 4096u); // the vector's reserve included
}
