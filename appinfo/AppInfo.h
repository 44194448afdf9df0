// The application's companion component: the product's About information as published
// properties, and application-wide services: the About box, number base conversion, a byte
// substitution cipher, a single-instance guard and a notification-area icon.
#pragma once

#include "platform/Component.h"
#include "platform/win/ShellIcon.h"
#include "platform/win/WinApi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TIcon;
class TMemoryStream;
struct TMessage;

enum TCheiaCriptare : uint8_t { unu, doi, trei, patru, cinci, sase, sapte };

class TAppInfo : public TComponent {
public:
    explicit TAppInfo(TComponent* owner);
    ~TAppInfo() override;
    void Loaded() override;
    void BindEvent(const std::string& event, const THandler& handler) override;

    // Published properties, in declaration order. Plain fields: reading and writing them has no
    // side effect.
    std::string TaraOras;
    std::string Adresa;
    std::string Telefon;
    std::string EMail;
    std::string Web;
    std::string Product;
    std::string Version;
    std::string Copyright;
    std::string Comments;
    TMemoryStream* StreamCript; // owned: the destructor frees the stream it holds then
    std::string StringCript;
    std::string FileCript;
    TCheiaCriptare Cheia;
    bool OnlyOne;
    bool TryIconActive() const { return tryIconActive_; }
    void SetTryIconActive(bool Value);
    TIcon* TryIcon() const { return tryIcon_.get(); }
    void SetTryIcon(TIcon* Value);
    const std::string& TryIconToolTip() const { return tryIconToolTip_; }
    void SetTryIconToolTip(std::string Value);
    TNotifyEvent TryIconOnClick;
    TMouseEvent TryIconOnRightClick;
    bool HideFromTaskBar() const { return hideFromTaskBar_; }
    void SetHideFromTaskBar(bool Value);

    // The operating system's version, recorded at construction.
    OSVERSIONINFOA OSVersionInfo;

    // Builds the About box, shows it modally and frees it when it closes.
    void ShowAbout();
    // Reads Text as a signed 64-bit integer (see ParseInteger64) and gives it back. Mode 0: as
    // lower-case hexadecimal digits without prefix or leading zeros; a negative value gives "-"
    // followed by the digits of its magnitude ("-$10" gives "-10"); an invalid text raises
    // EConvertError "'<Text>' is not a valid integer value". Mode 1: in decimal, "0" for an
    // invalid text. Modes 2 to 255: the empty text, without reading Text. Uses no state.
    std::string ConvertBase(const std::string& Text, uint8_t Mode);
    // Source 0 the stream, 1 StringCript, 2 the file FileCript; Output 1 StringCript, 2 the file.
    void Encrypt(uint8_t Source, uint8_t Output);
    void Decrypt(uint8_t Source, uint8_t Output);
    // Ends this start of the application when another instance already runs.
    void CheckOnlyOne();

private:
    void PublishProperties();

    bool tryIconActive_ = false;
    std::unique_ptr<TIcon> tryIcon_;
    std::string tryIconToolTip_;
    bool hideFromTaskBar_ = false;

    // Single-instance guard and notification-area icon
    void ReleaseOnlyOneAtom();
    void RemoveTryIcon();
    void FillTryIconData();
    bool AddTryIcon();
    bool ModifyTryIcon();
    bool DeleteTryIcon();
    void TryIconWndProc(TMessage& Message);
    void TryIconMouse(LPARAM mouseMessage);
    HWND TryIconWindow = 0; // the hidden window the shell reports to, while the icon is active
    NOTIFYICONDATAA TryIconData{};

    // The cipher
    struct TTransformBlock {
        TMemoryStream* Source;
        int64_t Count;
        TMemoryStream** Destination; // the core writes to the stream this variable holds
        int32_t Selector;
    };
    using TCoreTransform = void (TAppInfo::*)(const TTransformBlock&);
    void FillSubstTables();
    void RunCipher(uint8_t Source, uint8_t Output, TCoreTransform core);
    void CipherStream(uint8_t Output, TCoreTransform core, int32_t selector);
    void CipherString(uint8_t Output, TCoreTransform core, int32_t selector);
    void CipherFile(uint8_t Output, TCoreTransform core, int32_t selector);
    void Transform(TCoreTransform core, int32_t selector);
    void ForwardTransform(const TTransformBlock& block);
    void InverseTransform(const TTransformBlock& block);
    void RunCore(const TTransformBlock& block, bool forward);
    std::array<uint8_t, 256> SubstTable1;
    std::array<uint8_t, 256> SubstTable2;
    std::array<uint8_t, 256> SubstTable3;
    TTransformBlock transformBlock_{};
};

// Makes TAppInfo known to form descriptions.
void RegisterAppInfoClass();
