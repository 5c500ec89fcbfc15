// The in-memory copy of the user's settings (profile sections Host, User,
// Window and UserPass's companion keys). Filled once at start-up, written back
// only when the main window closes or the session ends; between those moments
// every part of the program reads and changes the values held here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mavo3/settings/imap_account.h"
#include "mavo3/settings/net_security.h"
#include "platform/profile.h"
#include "platform/rgb.h"

namespace mavo {

// 0 offline, 1 connected, 2 busy, 3 the send-file command is queueing a
// message while offline. Never stored.
enum ConnectionStateValue : int16_t {
    kOffline = 0,
    kConnected = 1,
    kBusy = 2,
    kQueueing = 3,
};

// Integer settings, in the order of their sections.
enum class IntSetting : int {
    UseLocal,
    AddSignature,
    OutBoxSave,
    MailCode,
    MailDel,
    MailRead,
    SendMailAll,
    MailChkTime,
    PostTop,
    ReaderDispFont,
    MailSortType,
    ToolBarType,
    SendToolBarType,
    EdtAutoChk,
    UseExtEditor,
    EditerDispFontSize,
    PrintFontSize,
    DispFontSize,
    WindowPosX,
    WindowPosY,
    WindowSizeX,
    WindowSizeY,
    ForderWindowSize,
    MailListWindowSize,
    SendWindowPosX,
    SendWindowPosY,
    SendWindowSizeX,
    SendWindowSizeY,
    kCount
};

// String settings other than the four connection values.
enum class StrSetting : int {
    DataBase,
    RealUserName,
    Signature,
    Editor,
    EditerDispFontName,
    PrintFontName,
    DispFontName,
    kCount
};

// The four values held twice: in effect and saved.
enum class ConnValue : int { Server, UserName, MailAdr, HomeDir, kCount };

// Colours, each held as one red-green-blue value and stored as three keys.
enum class ColorSetting : int { Fore, Back, SendFore, SendBack, kCount };

// Optional ports of the Host section (absent: the service's own port).
enum class ServicePort : int { Pop3, Smtp, Ftp, kCount };

// Where the main window and its panes are when settings are saved.
struct FramePlacement {
    int left = 0, top = 0, width = 0, height = 0;  // restored (normal) placement
    int folderPaneWidth = 0;                       // placement width of the folder pane
    int listPaneHeight = 0;                        // placement height of the mail list
};

class SettingsStore {
  public:
    // Lengths of the string keys as the dialogs limit them.
    static constexpr size_t kServerMax = 64, kUserNameMax = 64, kMailAdrMax = 64, kRealNameMax = 64,
                            kHomeDirMax = 255, kDataBaseMax = 255;
    // "WindowPosX" and the like: the system chooses the place.
    static constexpr int kDefaultPosition = -32768;

    explicit SettingsStore(Profile& profile) : profile_(profile) { Reset(); }

    Profile& profile() { return profile_; }
    const Profile& profile() const { return profile_; }

    // Reads every key of Host, User and Window in that order; offline.
    void LoadSettings();
    // Writes every key: Host replaced, User updated key by key, Window
    // replaced with the main window's placement. Folder pane width and list
    // height are stored back into memory too.
    void SaveSettings(const FramePlacement& frame);

    int Get(IntSetting k) const { return ints_[static_cast<int>(k)]; }
    void Set(IntSetting k, int v) { ints_[static_cast<int>(k)] = v; }
    const std::string& Get(StrSetting k) const { return strs_[static_cast<int>(k)]; }
    void Set(StrSetting k, std::string v) { strs_[static_cast<int>(k)] = std::move(v); }
    Rgb Get(ColorSetting k) const { return colors_[static_cast<int>(k)]; }
    void Set(ColorSetting k, Rgb v) { colors_[static_cast<int>(k)] = v; }

    // The connection values. The mail-address getters return the login name of
    // the same copy when the address is empty.
    std::string InEffect(ConnValue k) const;
    std::string Saved(ConnValue k) const;
    void SetSaved(ConnValue k, std::string v) { saved_[static_cast<int>(k)] = std::move(v); }
    void SetBoth(ConnValue k, std::string v);
    // Disconnect: the saved values become the values in effect. True when the
    // home directory in effect changed by that.
    bool ApplySavedConnectionValues();

    std::string Server() const { return InEffect(ConnValue::Server); }
    std::string UserName() const { return InEffect(ConnValue::UserName); }
    std::string MailAddress() const { return InEffect(ConnValue::MailAdr); }
    std::string HomeDir() const { return InEffect(ConnValue::HomeDir); }

    int16_t ConnectionState() const { return connectionState_; }
    void SetConnectionState(int16_t s) { connectionState_ = s; }

    // Split style: as read at start-up (builds the main window) and to be saved.
    int FrameTypeAtStart() const { return frameTypeAtStart_; }
    int FrameTypeToSave() const { return frameTypeToSave_; }
    void SetFrameTypeToSave(int v) { frameTypeToSave_ = v; }

    bool IsDatabaseSet() const { return !Get(StrSetting::DataBase).empty(); }

    // The port to use (1..65535) and whether the profile names one.
    uint16_t Port(ServicePort s) const;
    bool HasPort(ServicePort s) const { return ports_[static_cast<int>(s)].has_value(); }
    void SetPort(ServicePort s, std::optional<int> port) { ports_[static_cast<int>(s)] = port; }

    // The network time-out in seconds (Host "Timeout"): 60 when absent or
    // below 1, else within kTimeoutMin..kTimeoutMax.
    static constexpr int kTimeoutMin = 5, kTimeoutMax = 600, kTimeoutDefault = 60;
    int TimeoutSeconds() const;
    bool HasTimeout() const { return timeout_.has_value(); }
    void SetTimeout(std::optional<int> seconds) { timeout_ = seconds; }

    // Whether the body pane shows a message's images under its text (User
    // "BodyImages": 0 off; absent or any other value on). The key is written
    // once set, or when the profile had it.
    bool ShowsBodyImages() const { return !bodyImages_ || *bodyImages_ != 0; }
    void SetShowBodyImages(bool on) { bodyImages_ = on ? 1 : 0; }

    // How the connections are secured and the SMTP login (Host keys).
    const NetSecurity& Security() const { return security_; }
    void SetSecurity(NetSecurity s) { security_ = std::move(s); }

    // The receiving protocol and the IMAP account's keys.
    const ImapAccount& Imap() const { return imap_; }
    void SetImap(ImapAccount a) { imap_ = std::move(a); }
    bool IsImap() const { return imap_.IsImap(); }

    static const char* KeyName(IntSetting k);
    static const char* KeyName(StrSetting k);
    static const char* KeyName(ConnValue k);

  private:
    void Reset();

    Profile& profile_;
    std::array<int, static_cast<int>(IntSetting::kCount)> ints_{};
    std::array<std::string, static_cast<int>(StrSetting::kCount)> strs_;
    std::array<Rgb, static_cast<int>(ColorSetting::kCount)> colors_{};
    std::array<std::string, static_cast<int>(ConnValue::kCount)> effect_, saved_;
    std::array<std::optional<int>, static_cast<int>(ServicePort::kCount)> ports_;
    std::optional<int> timeout_;
    std::optional<int> bodyImages_;
    NetSecurity security_;
    ImapAccount imap_;
    int16_t connectionState_ = kOffline;
    int frameTypeAtStart_ = 1;
    int frameTypeToSave_ = 1;
};

}  // namespace mavo
