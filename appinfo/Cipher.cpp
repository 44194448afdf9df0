#include "appinfo/AppInfo.h"

#include "appinfo/core/ByteTransform.h"
#include "appinfo/core/CipherTables.h"
#include "platform/MemoryStream.h"
#include "storage/Exceptions.h"

#include <algorithm>

namespace {

// One selector per key, in the keys' order; the core transforms know the keys only by these.
constexpr std::array<int32_t, 7> kSelectors = {0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, 0x70};

int32_t SelectorOf(TCheiaCriptare key) {
    if (key > sapte)
        throw Exception("Invalid cipher key");
    return kSelectors[key];
}

int KeyIndexOf(int32_t selector) {
    const auto found = std::find(kSelectors.begin(), kSelectors.end(), selector);
    if (found == kSelectors.end())
        throw Exception("Invalid cipher selector");
    return static_cast<int>(found - kSelectors.begin());
}

// unu, doi, trei: a table with a rolling addend; patru, cinci, sase: the same tables alone;
// sapte: a step of one.
TKeyRecipe RecipeOf(int key, const uint8_t* const (&tables)[3]) {
    TKeyRecipe recipe;
    if (key < 6)
        recipe.table = tables[key % 3];
    if (key < 3) {
        recipe.modulus = kAddendModuli[static_cast<size_t>(key)];
        recipe.restart = kAddendRestart;
    }
    return recipe;
}

} // namespace

void TAppInfo::FillSubstTables() {
    SubstTable1 = kSubstTable1;
    SubstTable2 = kSubstTable2;
    SubstTable3 = kSubstTable3;
}

void TAppInfo::Encrypt(uint8_t Source, uint8_t Output) {
    RunCipher(Source, Output, &TAppInfo::ForwardTransform);
}

void TAppInfo::Decrypt(uint8_t Source, uint8_t Output) {
    RunCipher(Source, Output, &TAppInfo::InverseTransform);
}

void TAppInfo::RunCipher(uint8_t Source, uint8_t Output, TCoreTransform core) {
    const int32_t selector = SelectorOf(Cheia);
    switch (Source) {
    case 0:
        CipherStream(Output, core, selector);
        break;
    case 1:
        CipherString(Output, core, selector);
        break;
    case 2:
        CipherFile(Output, core, selector);
        break;
    default:
        break;
    }
}

void TAppInfo::CipherStream(uint8_t Output, TCoreTransform core, int32_t selector) {
    StreamCript->SetPosition(0);
    Transform(core, selector);
    StreamCript->SetPosition(0);
    if (Output == 2 && !FileCript.empty()) {
        StreamCript->SaveToFile(FileCript);
        StreamCript->SetPosition(0);
    }
}

// An empty text touches nothing, not even the stream. A failed save leaves StringCript as it was
// and the enciphered bytes in the stream.
void TAppInfo::CipherString(uint8_t Output, TCoreTransform core, int32_t selector) {
    if (StringCript.empty())
        return;
    StreamCript->Clear();
    StreamCript->Write(StringCript.data(), static_cast<int64_t>(StringCript.size()));
    Transform(core, selector);
    StreamCript->SetPosition(0);
    if (Output == 2 && !FileCript.empty())
        StreamCript->SaveToFile(FileCript);
    if (Output == 1)
        StringCript.assign(reinterpret_cast<const char*>(StreamCript->Memory()),
                           static_cast<size_t>(StreamCript->Size()));
    StreamCript->SetPosition(0);
}

// The stream is cleared before the file is opened, so a file that cannot be read leaves it empty.
void TAppInfo::CipherFile(uint8_t Output, TCoreTransform core, int32_t selector) {
    StreamCript->Clear();
    StreamCript->LoadFromFile(FileCript);
    CipherStream(Output, core, selector); // the loaded file is now the stream's content
}

void TAppInfo::Transform(TCoreTransform core, int32_t selector) {
    transformBlock_ = {StreamCript, StreamCript->Size(), &StreamCript, selector};
    (this->*core)(transformBlock_);
}

void TAppInfo::ForwardTransform(const TTransformBlock& block) {
    RunCore(block, true);
}

void TAppInfo::InverseTransform(const TTransformBlock& block) {
    RunCore(block, false);
}

// Works over the streams' buffers: byte i of the source becomes byte i of the destination, which
// grows to hold count bytes; the whole 64-bit count is transformed. The destination ends at 0.
void TAppInfo::RunCore(const TTransformBlock& block, bool forward) {
    const uint8_t* tables[] = {SubstTable1.data(), SubstTable2.data(), SubstTable3.data()};
    const TKeyRecipe recipe = RecipeOf(KeyIndexOf(block.Selector), tables);
    TMemoryStream* destination = *block.Destination;
    if (destination->Size() < block.Count)
        destination->SetSize(block.Count);
    TransformBytes(recipe, forward ? TCipherDirection::Forward : TCipherDirection::Inverse,
                   block.Source->Memory(), destination->Memory(), block.Count);
    destination->SetPosition(0);
}
