/*
 * Cuts a range of a document into chunks whose ends depend on the bytes just before them, and
 * hashes each chunk. CutIntoChunks picks a number of segments, cuts the first on the calling
 * thread and the others on threads of their own, then joins their lists in order. Each segment is
 * fed block by block to a Cutter, whose Begin and End bracket one chunk and whose Finish closes
 * the last. The threads share a failure flag and a byte count, both atomic.
 */
#include "compare/ContentChunks.h"

#include "document/Document.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <exception>
#include <memory>
#include <thread>

#include <xxhash.h>

namespace {

constexpr int64_t kBlock = int64_t{1} << 20;
constexpr int64_t kMostChunks = int64_t{1} << 18;
constexpr int64_t kLeastSegment = int64_t{64} << 20;
constexpr int64_t kMostSegments = 4;

// A fixed random value for each byte, from a fixed seed, so that every run cuts the same way.
constexpr std::array<uint64_t, 256> GearTable() {
    std::array<uint64_t, 256> table{};
    uint64_t state = 0x6f726c696d6f2121;
    // Each step advances the state and scrambles a copy of it, so neighbouring byte values get
    // unrelated entries. Changing any constant here moves the boundaries.
    for (uint64_t& value : table) {
        state += 0x9e3779b97f4a7c15;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        value = z ^ (z >> 31);
    }
    return table;
}
constexpr std::array<uint64_t, 256> kGear = GearTable();

// Cuts the bytes as they come, block by block, carrying the chunk under way across blocks.
class Cutter {
public:
    // The mask keeps as many top bits as the average has trailing zeros: 4096 gives 12, so about
    // one position in 4096 can end a chunk. Top bits serve because up to 64 bytes reach them,
    // while the lowest bit depends on the last byte alone. The average must be above 1, as a shift
    // by 64 is undefined.
    Cutter(ByteRange range, ChunkSizes sizes)
        : sizes_(sizes),
          mask_(~uint64_t{0} << (64 - std::countr_zero(static_cast<uint64_t>(sizes.average)))),
          state_(XXH3_createState()) {
        Begin(range.start);
    }
    ~Cutter() { XXH3_freeState(state_); }
    Cutter(const Cutter&) = delete;
    Cutter& operator=(const Cutter&) = delete;

    void Take(int64_t at, std::span<const uint8_t> bytes) {
        size_t from = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The rolling hash holds only the last 64 bytes, and no boundary falls before the
            // least size: the bytes before those 64 need no look.
            if (length_ < skipTo_) {
                // With an average of 4096 the skip ends at 960, so exactly 64 bytes have entered
                // the rolling hash when the length reaches the least, 1024. A skip that the block
                // cuts short goes on in the next call.
                const auto skipped =
                    static_cast<size_t>(std::min<int64_t>(skipTo_ - length_, bytes.size() - i));
                length_ += static_cast<int64_t>(skipped);
                i += skipped;
                if (i == bytes.size())
                    break;
            }
            rolling_ = (rolling_ << 1) + kGear[bytes[i]];
            ++length_;
            if ((length_ >= sizes_.Least() && (rolling_ & mask_) == 0) ||
                length_ >= sizes_.Most()) {
                // from marks the first byte not yet given to the strong hash, so bytes skipped
                // above are still hashed here.
                XXH3_128bits_update(state_, bytes.data() + from, i + 1 - from);
                from = i + 1;
                End();
                Begin(at + static_cast<int64_t>(i) + 1);
            }
        }
        XXH3_128bits_update(state_, bytes.data() + from, bytes.size() - from);
    }
    // Call once, after the last Take, since the list is moved out. An empty run gives no chunks.
    std::vector<Chunk> Finish() {
        // The last boundary may have fallen on the run's end, opening a chunk of nothing.
        if (length_ > 0)
            End();
        else
            chunks_.pop_back();
        return std::move(chunks_);
    }

private:
    void Begin(int64_t at) {
        chunks_.push_back({at, {}});
        rolling_ = 0;
        length_ = 0;
        XXH3_128bits_reset(state_);
    }
    void End() {
        const XXH128_hash_t hash = XXH3_128bits_digest(state_);
        chunks_.back().hash = {hash.low64, hash.high64};
    }

    ChunkSizes sizes_;
    int64_t skipTo_ = std::max<int64_t>(sizes_.Least() - 64, 0);
    uint64_t mask_;
    XXH3_state_t* state_;
    std::vector<Chunk> chunks_;
    uint64_t rolling_ = 0;
    int64_t length_ = 0;
};

} // namespace

ChunkSizes ChunkSizesFor(int64_t longest) {
    // 3 GiB divided by 2^18 is 12288, rounded up to 16384; runs of up to 1 GiB stay at 4096.
    const auto wanted = static_cast<uint64_t>(std::max<int64_t>(longest / kMostChunks, 4096));
    return {static_cast<int64_t>(std::bit_ceil(wanted))};
}

namespace {

std::vector<Chunk> CutSegment(const Document& document, ByteRange range, ChunkSizes sizes,
                              const std::function<void(int64_t bytes)>& read,
                              const std::function<bool()>& stopped) {
    Cutter cutter(range, sizes);
    bool ended = false;
    document.Visit(range, 0, kBlock, false, [&](const DocumentBlock& block) {
        if (stopped()) {
            ended = true;
            return false;
        }
        cutter.Take(block.at, block.bytes.first(static_cast<size_t>(block.own)));
        if (read)
            read(block.own);
        return true;
    });
    if (ended)
        return {};
    return cutter.Finish();
}

// Long runs are cut in segments on threads of their own, each segment cut from its start: the
// chunks differ from one cut in one go only about the segments' starts.
int SegmentsFor(int64_t size) {
    const int64_t bySize = size / kLeastSegment;
    // hardware_concurrency may return 0, hence the floor of 2. 200 MiB on 8 cores gives the
    // smaller of 3 and 4, so 3 segments; below 128 MiB there is one.
    const auto cores = static_cast<int64_t>(std::max(std::thread::hardware_concurrency(), 2u));
    return static_cast<int>(std::clamp<int64_t>(std::min(bySize, cores / 2), 1, kMostSegments));
}

} // namespace

std::vector<Chunk> CutIntoChunks(const Document& document, ByteRange range, ChunkSizes sizes,
                                 const std::function<void(int64_t bytes)>& read,
                                 const std::function<bool()>& stopped) {
    const int segments = SegmentsFor(range.size);
    if (segments == 1)
        return CutSegment(document, range, sizes, read, stopped);
    std::vector<std::vector<Chunk>> cut(static_cast<size_t>(segments));
    std::vector<std::exception_ptr> failures(cut.size());
    std::atomic<int64_t> readThere{0};
    std::atomic<bool> failed{false};
    // Asked on every segment's thread, so stopped must bear calls from several threads at once.
    const auto halted = [&] { return failed.load() || stopped(); };
    const int64_t step = range.size / segments;
    const auto segment = [&](int i) {
        const int64_t start = range.start + step * i;
        // The last segment also takes the remainder of the division.
        const int64_t end = i + 1 == segments ? range.End() : start + step;
        return ByteRange{start, end - start};
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < segments; ++i)
        threads.emplace_back([&, i] {
            // An exception leaving a thread would end the program, so it is kept in the segment's
            // own slot, and the flag halts the other segments at their next block.
            try {
                cut[size_t(i)] = CutSegment(
                    document, segment(i), sizes, [&](int64_t bytes) { readThere += bytes; },
                    halted);
            } catch (...) {
                failures[size_t(i)] = std::current_exception();
                failed = true;
            }
        });
    int64_t readHere = 0;
    try {
        cut[0] = CutSegment(
            document, segment(0), sizes,
            [&](int64_t bytes) {
                readHere += bytes;
                if (read)
                    read(bytes + readThere.exchange(0));
            },
            halted);
    } catch (...) {
        failures[0] = std::current_exception();
        failed = true;
    }
    // Joined before any rethrow: the threads use this function's locals, and destroying a joinable
    // thread terminates the program.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    if (read)
        read(readThere.exchange(0));
    // A halted segment returns no chunks, and joining the others would leave a gap in the list.
    if (halted())
        return {};
    std::vector<Chunk> chunks;
    for (std::vector<Chunk>& part : cut)
        chunks.insert(chunks.end(), part.begin(), part.end());
    return chunks;
}
