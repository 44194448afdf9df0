/*
 * Checks the component's Encrypt and Decrypt against a byte-by-byte reference, fixed output
 * vectors and each combination of source and output. In these calls source 0 is the stream, 1 the
 * text and 2 the file, and the transformed bytes pass through StreamCript before output 1 or 2
 * stores them elsewhere. CipherKey keeps to the stream and varies the key. CipherHolders fixes the
 * key and varies where bytes come from and go, then looks at the stream, its position, the text
 * and the file after each call, including the calls that fail.
 */
#include "appinfo/AppInfo.h"
#include "appinfo/core/CipherTables.h"
#include "platform/MemoryStream.h"
#include "storage/Exceptions.h"
#include "tests/appinfo/CipherReference.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>

namespace {

// The rolling-addend tests also use the key as an index into the tables and moduli, so the numeric
// values of the enumerators matter as well as their names.
const TCheiaCriptare kAllKeys[] = {unu, doi, trei, patru, cinci, sase, sapte};

std::string Bytes(const TMemoryStream& stream) {
    if (stream.Size() == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(stream.Memory()),
                       static_cast<size_t>(stream.Size()));
}

// Clearing first matters: writing shorter bytes over longer ones would leave the old tail in the
// stream.
void Fill(TMemoryStream& stream, const std::string& bytes) {
    stream.Clear();
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Reading each character as unsigned keeps both digit indexes within 0 to 15. A signed 0xFF would
// shift to a negative index. The byte 0x0D gives "0D".
std::string Hex(const std::string& bytes) {
    std::ostringstream out;
    for (unsigned char c : bytes)
        out << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
    return out.str();
}

std::string Repeat(const std::string& piece, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += piece;
    return all;
}

// A file that cannot be opened reads as the empty string, just like an empty file, so tests that
// must tell the two apart also ask whether the path exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next call reads it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every byte value at many positions, so that each meets every addend of every modulus.
std::string EveryValueAtManyPositions() {
    // The 20480 bytes put each value at 80 positions, 256 apart: value 5 stands at 5, 261, 517 and
    // so on.
    std::string bytes(size_t{256} * 80, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 256);
    return bytes;
}

// The standard fixes the output of mt19937 for a given seed, so a failing length can be reproduced
// exactly.
std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

class CipherKey : public testing::TestWithParam<TCheiaCriptare> {
protected:
    TAppInfo info{nullptr};

    // Refills the stream on each call, so one test can chain runs, feeding the result of one into
    // the next, without state from the earlier run.
    std::string Run(bool encrypt, const std::string& bytes) {
        Fill(*info.StreamCript, bytes);
        info.Cheia = GetParam();
        encrypt ? info.Encrypt(0, 0) : info.Decrypt(0, 0);
        return Bytes(*info.StreamCript);
    }
};

} // namespace

// The round trip holds because each table is its own inverse and the addend starts afresh with
// each run. Encrypt gives table[x] + k, and Decrypt at the same position subtracts the same k and
// looks up the table again, which returns x.
TEST_P(CipherKey, DecryptUndoesEncryptAndEncryptUndoesDecrypt) {
    const std::string plain = EveryValueAtManyPositions();
    const std::string enciphered = Run(true, plain);
    EXPECT_NE(enciphered, plain);
    EXPECT_EQ(Run(false, enciphered), plain);
    EXPECT_EQ(Run(true, Run(false, plain)), plain);
}

// Lengths around the word steps and the addend's stretches of the fast path.
TEST_P(CipherKey, GivesWhatTheRulesGiveByteForByte) {
    for (size_t length : {1, 7, 8, 9, 35, 36, 37, 41, 52, 53, 70, 71, 72, 150, 5000}) {
        // The seed includes the key, so each key gets data of its own, while both directions are
        // compared on the same bytes.
        const std::string data = RandomBytes(length, 7u + GetParam());
        EXPECT_EQ(Run(true, data), ReferenceTransform(data, GetParam(), true)) << length;
        EXPECT_EQ(Run(false, data), ReferenceTransform(data, GetParam(), false)) << length;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKeys, CipherKey, testing::ValuesIn(kAllKeys));

TEST(Cipher, RollingAddendRunsUpToTheModulusThenOverAndOverFromTheRestart) {
    const TSubstTable* tables[] = {&kSubstTable1, &kSubstTable2, &kSubstTable3};
    for (TCheiaCriptare key : {unu, doi, trei}) {
        const int modulus = kAddendModuli[key];
        std::vector<uint8_t> expected;
        // The first run starts at 1, and later ones at kAddendRestart. With modulus 37 and restart
        // 5, which the first pinned vector below implies, this gives 1 to 36, then 5 to 36 three
        // times: 132 addends in all.
        for (int k = 1; k < modulus; ++k)
            expected.push_back(static_cast<uint8_t>(k));
        // The restart value must stay below each modulus, or the inner loop would add nothing and
        // this loop would not end.
        while (expected.size() < 3 * static_cast<size_t>(modulus))
            for (int k = kAddendRestart; k < modulus; ++k)
                expected.push_back(static_cast<uint8_t>(k));

        TAppInfo info(nullptr);
        info.Cheia = key;
        // Zero bytes all map to table[0], so subtracting that value from the output, within one
        // byte, leaves the bare addend.
        Fill(*info.StreamCript, std::string(expected.size(), '\0'));
        info.Encrypt(0, 0);
        const uint8_t* out = info.StreamCript->Memory();
        const uint8_t zero = (*tables[key])[0];
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(static_cast<uint8_t>(out[i] - zero), expected[i]) << key << " at " << i;

        // Deciphering subtracts the same addends: bytes equal to them all give table[0].
        Fill(*info.StreamCript, std::string(expected.begin(), expected.end()));
        info.Decrypt(0, 0);
        EXPECT_EQ(Bytes(*info.StreamCript), std::string(expected.size(), char(zero))) << key;
    }
}

TEST(Cipher, StepKeyWrapsWithinOneByte) {
    TAppInfo info(nullptr);
    info.Cheia = sapte;
    // The explicit length keeps the zero character, at which a plain C string would end. The step
    // key adds one: FF wraps to 00, 00 becomes 01 and 41 becomes 42.
    info.StringCript = std::string("\xFF\x00\x41", 3);
    info.Encrypt(1, 1);
    EXPECT_EQ(info.StringCript, std::string("\x00\x01\x42", 3));
    info.StringCript = std::string("\x00\xFF", 2);
    info.Decrypt(1, 1);
    EXPECT_EQ(info.StringCript, std::string("\xFF\xFE", 2));
}

// These keys use no addend, so enciphering and deciphering are the same table lookup. Encrypting
// twice must restore the text, and Decrypt on the plain text must equal Encrypt.
TEST(Cipher, PlainTableKeysAreTheirOwnInverse) {
    for (TCheiaCriptare key : {patru, cinci, sase}) {
        TAppInfo info(nullptr);
        info.Cheia = key;
        const std::string text = EveryValueAtManyPositions().substr(0, 600);
        info.StringCript = text;
        info.Encrypt(1, 1);
        const std::string once = info.StringCript;
        EXPECT_NE(once, text);
        info.Encrypt(1, 1);
        EXPECT_EQ(info.StringCript, text) << key;
        info.Decrypt(1, 1);
        EXPECT_EQ(info.StringCript, once) << key;
    }
}

// Released data: texts and files enciphered by earlier builds must still decipher.
TEST(Cipher, EncipheredVectorsStayFixed) {
    // unu and patru share a table, which shows the addend: patru's first bytes 0C 88 E0 become 0D
    // 8A E3 under unu, that is plus 1, 2 and 3. In the run of 'a', which the table maps to 76, unu
    // climbs to 9A (addend 36) and falls back to 7B (addend 5).
    const std::pair<TCheiaCriptare, std::string> pinned[] = {
        {unu, "0D8AE31D2F5F1DD47F808182838485868788898A8B8C8D8E8F909192939495969798999A7B7C7D7E"
              "7F808182838485868788898A8B8C8D8E8F909192939495969798999A7B7C7D7E7F80818283848586"},
        {doi, "764A8260CD44E5764445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5F60616263"
              "6465666768696A6B6C6D6E6F404142434445464748494A4B4C4D4E4F505152535455565758595A5B"},
        {trei, "08B44D033DDF8071D2D3D4D5D6D7D8D9DADBDCDDDEDFE0E1E2E3E4E5E6E7E8E9EAEBECEDEEEFF0F1"
               "F2F3F4F5F6F7F8F9FAFBFCFDFEFF000102030405060708090A0B0C0D0E0FCECFD0D1D2D3D4D5D6D7"},
        {patru, std::string("0C88E0192A5916CC") + Repeat("76", 72)},
        {cinci, std::string("75487F5CC83EDE6E") + Repeat("3B", 72)},
        {sase, std::string("07B24AFF38D97969") + Repeat("C9", 72)},
        {sapte, std::string("50736D6A6E700100") + Repeat("62", 72)},
    };
    // The 72 equal letters carry the text past the first restart of each rolling key, and the 00
    // and FF before them cover both ends of the byte range.
    const std::string text = std::string("Orlimo\0\xFF", 8) + std::string(72, 'a');
    for (const auto& [key, hex] : pinned) {
        TAppInfo info(nullptr);
        info.Cheia = key;
        info.StringCript = text;
        info.Encrypt(1, 1);
        EXPECT_EQ(Hex(info.StringCript), hex) << key;
    }
}

namespace {

// Plays one call with every holder set up: the text (with a zero character), a stream that holds
// other bytes away from position 0, and a file of its own.
struct CipherCall {
    uint8_t source;
    uint8_t output;
    bool encrypt;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The casts to int
// are needed because a uint8_t would be written as a character.
void PrintTo(const CipherCall& call, std::ostream* os) {
    *os << (call.encrypt ? "Encrypt" : "Decrypt") << " from " << int(call.source) << " to "
        << int(call.output);
}

// The directory and its files are removed when the fixture is destroyed, so each test starts with
// its own data.bin.
class CipherHolders : public testing::TestWithParam<CipherCall> {
protected:
    QTemporaryDir dir;
    TAppInfo info{nullptr};
    const std::string text = std::string("Te\0xt", 5);
    const std::string streamBytes = "stream bytes";
    const std::string fileBytes = "the file's bytes, more than a modulus of them: 0123456789";

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        info.FileCript = dir.filePath("data.bin").toStdString();
        WriteFile(info.FileCript, fileBytes);
        info.StringCript = text;
        Fill(*info.StreamCript, streamBytes);
        // A position other than 0 tells a call that leaves the stream alone from one that
        // transforms it, since the latter ends at 0.
        info.StreamCript->SetPosition(3);
        info.Cheia = doi;
    }
};

// GoogleTest needs unique names without spaces or punctuation, so Encrypt from source 1 to output
// 2 becomes "Encrypt12".
std::string CallName(const testing::TestParamInfo<CipherCall>& call) {
    return (call.param.encrypt ? "Encrypt" : "Decrypt") + std::to_string(call.param.source) +
           std::to_string(call.param.output);
}

// Gives 2 × 4 × 4 = 32 calls. The value 3 stands for a source or output code that the component
// does not know.
std::vector<CipherCall> EverySourceWithEveryOutput() {
    std::vector<CipherCall> calls;
    for (bool encrypt : {true, false})
        for (uint8_t source = 0; source < 4; ++source)
            for (uint8_t output = 0; output < 4; ++output)
                calls.push_back({source, output, encrypt});
    return calls;
}

} // namespace

TEST_P(CipherHolders, TransformTheSourceAndWriteTheOutput) {
    const CipherCall call = GetParam();
    call.encrypt ? info.Encrypt(call.source, call.output) : info.Decrypt(call.source, call.output);

    // An unknown source ends the call before anything is touched, even when the output code is a
    // valid one.
    if (call.source > 2) {
        EXPECT_EQ(Bytes(*info.StreamCript), streamBytes);
        EXPECT_EQ(info.StreamCript->Position(), 3);
        EXPECT_EQ(info.StringCript, text);
        EXPECT_EQ(ReadFile(info.FileCript), fileBytes);
        return;
    }
    // The order must match the source codes, because the source is the index into this array.
    const std::string plain[] = {streamBytes, text, fileBytes};
    const std::string result = ReferenceTransform(plain[call.source], doi, call.encrypt);
    EXPECT_EQ(Bytes(*info.StreamCript), result);
    EXPECT_EQ(info.StreamCript->Position(), 0);
    // The text changes only when it is both source and output. Stream or file bytes sent to output
    // 1 stay in the stream, and the text keeps its old value.
    EXPECT_EQ(info.StringCript, call.source == 1 && call.output == 1 ? result : text);
    // Output 2 overwrites the file whatever the source was, while a file used only as source keeps
    // its bytes.
    EXPECT_EQ(ReadFile(info.FileCript), call.output == 2 ? result : fileBytes);
    EXPECT_EQ(info.Cheia, doi);
}

INSTANTIATE_TEST_SUITE_P(AllCalls, CipherHolders, testing::ValuesIn(EverySourceWithEveryOutput()),
                         CallName);

// TEST_F works on this parameterized fixture as long as the body does not call GetParam, which has
// no value here.
TEST_F(CipherHolders, EmptyTextTouchesNothing) {
    info.StringCript.clear();
    const std::string target = dir.filePath("never.bin").toStdString();
    info.FileCript = target;
    for (uint8_t output : {0, 1, 2}) {
        info.Encrypt(1, output);
        info.Decrypt(1, output);
    }
    EXPECT_EQ(info.StringCript, "");
    EXPECT_EQ(Bytes(*info.StreamCript), streamBytes);
    EXPECT_EQ(info.StreamCript->Position(), 3);
    // With an empty text the call ends before the output step, so output 2 does not even create an
    // empty file.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CipherHolders, FileOutputWithoutAFileNameSavesNothing) {
    info.FileCript.clear();
    info.Encrypt(0, 2);
    EXPECT_EQ(Bytes(*info.StreamCript), ReferenceTransform(streamBytes, doi, true));
    info.Encrypt(1, 2);
    EXPECT_EQ(Bytes(*info.StreamCript), ReferenceTransform(text, doi, true));
    EXPECT_EQ(info.StringCript, text);
    EXPECT_TRUE(dir.isValid());
    // The single entry is the data.bin that SetUp wrote, so nothing was saved under some other
    // name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()), {}), 1);
}

TEST_F(CipherHolders, FileThatCannotBeOpenedRaisesWithTheStreamCleared) {
    for (const std::string& path : {dir.filePath("missing.bin").toStdString(), std::string()}) {
        // Refilled on each pass, so that the empty stream seen afterwards is the work of this call
        // and not of the one before.
        Fill(*info.StreamCript, streamBytes);
        info.FileCript = path;
        EXPECT_THROW(info.Decrypt(2, 2), EFOpenError) << path;
        EXPECT_EQ(info.StreamCript->Size(), 0);
        EXPECT_EQ(info.StreamCript->Position(), 0);
        if (!path.empty()) {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

// The transform is complete before the file is created, so a failed save loses only the file: the
// result stays in the stream, rewound to 0.
TEST_F(CipherHolders, FileThatCannotBeCreatedRaisesWithTheResultInTheStream) {
    info.FileCript = dir.filePath("no-such-folder/out.bin").toStdString();
    EXPECT_THROW(info.Encrypt(1, 2), EFCreateError);
    EXPECT_EQ(Bytes(*info.StreamCript), ReferenceTransform(text, doi, true));
    EXPECT_EQ(info.StreamCript->Position(), 0);
    EXPECT_EQ(info.StringCript, text);

    info.FileCript = dir.path().toStdString(); // a folder: fails for root too
    Fill(*info.StreamCript, streamBytes);
    EXPECT_THROW(info.Encrypt(0, 2), EFCreateError);
    EXPECT_EQ(Bytes(*info.StreamCript), ReferenceTransform(streamBytes, doi, true));
    EXPECT_EQ(info.StreamCript->Position(), 0);
}

// The first call replaces the fixture's file with an empty one, which the second call then reads
// as its source, so the order matters.
TEST_F(CipherHolders, EmptyStreamOrFileTransformsNothingAndSavesAnEmptyFile) {
    info.StreamCript->Clear();
    info.Encrypt(0, 2);
    EXPECT_EQ(info.StreamCript->Size(), 0);
    EXPECT_EQ(ReadFile(info.FileCript), "");
    info.Decrypt(2, 2);
    EXPECT_EQ(info.StreamCript->Size(), 0);
    EXPECT_EQ(info.StreamCript->Position(), 0);
    EXPECT_TRUE(std::filesystem::exists(info.FileCript));
    EXPECT_EQ(ReadFile(info.FileCript), "");
}

// A stream pointer remembered from construction would now refer to a deleted object, so the
// component has to read StreamCript anew in each call.
TEST_F(CipherHolders, WorksOnTheStreamThePropertyHoldsAtTheCall) {
    delete info.StreamCript;
    info.StreamCript = new TMemoryStream;
    info.Encrypt(1, 1);
    EXPECT_EQ(Bytes(*info.StreamCript), ReferenceTransform(text, doi, true));
}
