// The cipher on random bytes: for each of the seven keys and each source, Encrypt gives what the
// per-byte rule gives and Decrypt gives the input back; and the fast transform agrees with the
// per-byte rule at any alignment, in place and into another buffer.

#include "appinfo/AppInfo.h"
#include "appinfo/core/ByteTransform.h"
#include "fuzz/FuzzCheck.h"
#include "platform/MemoryStream.h"
#include "tests/appinfo/CipherReference.h"

#include <QDir>

#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

constexpr TCheiaCriptare kKeys[] = {unu, doi, trei, patru, cinci, sase, sapte};
// Long enough for many turns of every rolling addend and every lane of the fast transform.
constexpr size_t kLargestInput = 1024;

std::string Contents(const TMemoryStream& stream) {
    return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}

void Fill(TMemoryStream& stream, const std::string& bytes, int64_t position) {
    stream.Clear();
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(position);
}

// enciphered: what the per-byte rule makes of plain with the key in force.
void CheckStream(TAppInfo& info, const std::string& plain, const std::string& enciphered,
                 int64_t position) {
    Fill(*info.StreamCript, plain, position);
    info.Encrypt(0, 0);
    Require(Contents(*info.StreamCript) == enciphered,
            "Encrypt of the stream follows the per-byte rule, whatever its position");
    Require(info.StreamCript->Position() == 0, "the stream ends at 0");
    info.StreamCript->SetPosition(position);
    info.Decrypt(0, 0);
    Require(Contents(*info.StreamCript) == plain, "Decrypt of the stream gives the input back");
}

void CheckString(TAppInfo& info, const std::string& plain, const std::string& enciphered) {
    info.StringCript = plain;
    info.Encrypt(1, 1);
    Require(info.StringCript == enciphered, "Encrypt of StringCript follows the per-byte rule");
    info.Decrypt(1, 1);
    Require(info.StringCript == plain, "Decrypt of StringCript gives the input back");
}

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void CheckFile(TAppInfo& info, const std::string& plain, const std::string& enciphered) {
    static const std::string path =
        QDir::tempPath().toStdString() + "/orlimo-fuzz-cipher-" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << plain;
    info.FileCript = path;
    info.Encrypt(2, 2);
    Require(FileBytes(path) == enciphered, "Encrypt of the file follows the per-byte rule");
    info.Decrypt(2, 2);
    Require(FileBytes(path) == plain, "Decrypt of the file gives the input back");
    std::remove(path.c_str());
}

TKeyRecipe RecipeOf(TCheiaCriptare key) {
    const TSubstTable* tables[] = {&kSubstTable1, &kSubstTable2, &kSubstTable3};
    if (key == sapte)
        return {};
    if (key >= patru)
        return {tables[key % 3]->data(), 0, 0};
    return {tables[key]->data(), kAddendModuli[key], kAddendRestart};
}

void CheckFastTransform(TCheiaCriptare key, const std::string& plain, const std::string& enciphered,
                        size_t shift) {
    const std::string deciphered = ReferenceTransform(plain, key, false);
    for (bool forward : {true, false}) {
        const std::string& expected = forward ? enciphered : deciphered;
        const auto direction = forward ? TCipherDirection::Forward : TCipherDirection::Inverse;
        std::vector<uint8_t> in(plain.size() + 16), out(plain.size() + 16);
        std::memcpy(in.data() + shift, plain.data(), plain.size());
        const auto count = static_cast<int64_t>(plain.size());
        TransformBytes(RecipeOf(key), direction, in.data() + shift, out.data() + 15 - shift, count);
        Require(std::memcmp(out.data() + 15 - shift, expected.data(), plain.size()) == 0,
                "the fast transform into another buffer follows the per-byte rule");
        TransformBytes(RecipeOf(key), direction, in.data() + shift, in.data() + shift, count);
        Require(std::memcmp(in.data() + shift, expected.data(), plain.size()) == 0,
                "the fast transform in place follows the per-byte rule");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TAppInfo* info = new TAppInfo(nullptr);
    FuzzInput input(data, size);
    const uint8_t fileKey = input.Byte();
    const uint8_t shift = input.Byte() % 16;
    const int64_t position = input.Byte();
    std::string plain = input.Rest();
    if (plain.size() > kLargestInput)
        plain.resize(kLargestInput);
    for (TCheiaCriptare key : kKeys) {
        const std::string enciphered = ReferenceTransform(plain, key, true);
        info->Cheia = key;
        CheckStream(*info, plain, enciphered, position);
        CheckString(*info, plain, enciphered);
        CheckFastTransform(key, plain, enciphered, shift);
    }
    // A file costs a write and a flush to disk each way, so one input in eight takes that path.
    if (fileKey % 8 < 1) {
        info->Cheia = kKeys[fileKey / 8 % 7];
        CheckFile(*info, plain, ReferenceTransform(plain, info->Cheia, true));
    }
    return 0;
}
