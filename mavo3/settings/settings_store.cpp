/*
 * Keeps the settings in arrays indexed by enum and moves them to and from the profile, mostly by
 * walking constant tables that pair an enum value with its key and default. LoadSettings sets the
 * defaults, then reads Host, User and Window; SaveSettings writes them back from memory. The
 * connection values exist twice: InEffect reads effect_, a save writes saved_, and
 * ApplySavedConnectionValues copies the second over the first. Optional members stay unset when
 * their key is absent, and unset ones are not written.
 */
#include "mavo3/settings/settings_store.h"

#include <algorithm>
#include <iterator>

#include "platform/encoding.h"

namespace mavo {
namespace {

constexpr char kHost[] = "Host";
constexpr char kUser[] = "User";
constexpr char kWindow[] = "Window";
// A string value is read up to 259 characters.
constexpr size_t kStringBuffer = 260;

// One integer setting. Reset, LoadSettings and KeyName work from the same rows, so the default
// given here serves both a fresh store and a key missing from the profile.
struct IntKey {
    IntSetting id;
    const char* section;
    const char* key;
    int def;
};
// The default goes into memory unconverted, while the font name passes through Utf8ToSjis. A
// default in these tables must therefore have the same bytes in UTF-8 and Shift_JIS, as plain
// letters and dots do.
struct StrKey {
    StrSetting id;
    const char* key;
    const char* defUtf8;
};
struct ColorKey {
    ColorSetting id;
    const char* r;
    const char* g;
    const char* b;
    Rgb def;
};

// User section, table order (HomeDir comes first and is a connection value).
constexpr IntKey kUserInts[] = {
    {IntSetting::AddSignature, kUser, "AddSignature", 0},
    {IntSetting::OutBoxSave, kUser, "OutBoxSave", 0},
    {IntSetting::MailCode, kUser, "MailCode", 1},
    {IntSetting::MailDel, kUser, "MailDel", 1},
    {IntSetting::MailRead, kUser, "MailRead", 0},
    {IntSetting::SendMailAll, kUser, "SendMailAll", 0},
    {IntSetting::MailChkTime, kUser, "MailChkTime", 3},
    {IntSetting::PostTop, kUser, "PostTop", 0},
    {IntSetting::ReaderDispFont, kUser, "ReaderDispFont", 0},
    {IntSetting::MailSortType, kUser, "MailSortType", 0},
    {IntSetting::ToolBarType, kUser, "ToolBarType", 0},
    {IntSetting::SendToolBarType, kUser, "SendToolBarType", 0},
};
constexpr StrKey kUserStrsA[] = {
    {StrSetting::Signature, "Signature", "default.sig"},
};
// The User tables are walked one after another, so the way they are split fixes the order of the
// keys: Signature, the integers, BodyImages, Editor, the editor switches, fonts, colours.
constexpr StrKey kUserEditor[] = {
    {StrSetting::Editor, "Editor", "notepad.exe"},
};
constexpr IntKey kUserEditorInts[] = {
    {IntSetting::EdtAutoChk, kUser, "EdtAutoChk", 0},
    {IntSetting::UseExtEditor, kUser, "UseExtEditor", 0},
};
// Font keys come in (size, name) pairs.
struct FontKey {
    IntSetting size;
    const char* sizeKey;
    StrSetting name;
    const char* nameKey;
};
constexpr FontKey kUserFonts[] = {
    {IntSetting::EditerDispFontSize, "EditerDispFontSize", StrSetting::EditerDispFontName,
     "EditerDispFontName"},
    {IntSetting::PrintFontSize, "PrintFontSize", StrSetting::PrintFontName, "PrintFontName"},
    {IntSetting::DispFontSize, "DispFontSize", StrSetting::DispFontName, "DispFontName"},
};
constexpr int kDefaultFontSize = 90;
constexpr char kDefaultFontUtf8[] = "ＭＳ ゴシック";

constexpr ColorKey kColors[] = {
    {ColorSetting::Fore, "fColorR", "fColorG", "fColorB", {0, 0, 0}},
    {ColorSetting::Back, "bColorR", "bColorG", "bColorB", {255, 255, 255}},
    {ColorSetting::SendFore, "SendfColorR", "SendfColorG", "SendfColorB", {0, 0, 0}},
    {ColorSetting::SendBack, "SendbColorR", "SendbColorG", "SendbColorB", {255, 255, 255}},
};

// Loading walks this table, but SaveSettings writes the Window keys one by one after deleting the
// section. A new row needs its own write there, or its value is gone after the next save.
constexpr IntKey kWindowInts[] = {
    {IntSetting::WindowPosX, kWindow, "WindowPosX", SettingsStore::kDefaultPosition},
    {IntSetting::WindowPosY, kWindow, "WindowPosY", SettingsStore::kDefaultPosition},
    {IntSetting::WindowSizeX, kWindow, "WindowSizeX", 640},
    {IntSetting::WindowSizeY, kWindow, "WindowSizeY", 480},
    {IntSetting::ForderWindowSize, kWindow, "ForderWindowSize", 100},
    {IntSetting::MailListWindowSize, kWindow, "MailListWindowSize", 90},
    {IntSetting::SendWindowPosX, kWindow, "SendWindowPosX", SettingsStore::kDefaultPosition},
    {IntSetting::SendWindowPosY, kWindow, "SendWindowPosY", SettingsStore::kDefaultPosition},
    {IntSetting::SendWindowSizeX, kWindow, "SendWindowSizeX", 560},
    {IntSetting::SendWindowSizeY, kWindow, "SendWindowSizeY", 480},
};
constexpr char kFrameType[] = "FrameType";
constexpr char kBodyImages[] = "BodyImages";

// Indexed by ConnValue, and the two port arrays below by ServicePort, so their entries must keep
// the order of those enums.
constexpr const char* kConnKeys[] = {"Server", "UserName", "MailAdr", "HomeDir"};
constexpr const char* kPortKeys[] = {"Pop3Port", "SmtpPort", "FtpPort"};
constexpr uint16_t kPortDefaults[] = {110, 25, 21};

// Clamps before the cast, which would wrap: 300 becomes 255 and not 44, and -5 becomes 0.
uint8_t ColorByte(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// Searches the tables in turn; UseLocal stands in none of them and is answered by hand. A value
// without a key, such as kCount, gives an empty string, not null.
const char* SettingsStore::KeyName(IntSetting k) {
    if (k == IntSetting::UseLocal)
        return "UseLocal";
    for (const auto& e : kUserInts)
        if (e.id == k)
            return e.key;
    for (const auto& e : kUserEditorInts)
        if (e.id == k)
            return e.key;
    for (const auto& e : kUserFonts)
        if (e.size == k)
            return e.sizeKey;
    for (const auto& e : kWindowInts)
        if (e.id == k)
            return e.key;
    return "";
}

// Only the font names come from a table. A new string setting outside kUserFonts needs a case of
// its own here, or its name comes back empty.
const char* SettingsStore::KeyName(StrSetting k) {
    switch (k) {
        case StrSetting::DataBase:
            return "DataBase";
        case StrSetting::RealUserName:
            return "RealUserName";
        case StrSetting::Signature:
            return "Signature";
        case StrSetting::Editor:
            return "Editor";
        default:
            break;
    }
    for (const auto& e : kUserFonts)
        if (e.name == k)
            return e.nameKey;
    return "";
}

// Has no fallback, unlike the other two: k must be one of the four real values, as kCount would
// index past the end of the array.
const char* SettingsStore::KeyName(ConnValue k) {
    return kConnKeys[static_cast<int>(k)];
}

// The constructor calls this too, so a store can be used before its first load: the connection
// values are empty, ports and time-out fall back to their defaults and the state is offline.
void SettingsStore::Reset() {
    Set(IntSetting::UseLocal, 0);
    for (const auto& e : kUserInts)
        Set(e.id, e.def);
    for (const auto& e : kUserEditorInts)
        Set(e.id, e.def);
    for (const auto& e : kWindowInts)
        Set(e.id, e.def);
    const std::string font = Utf8ToSjis(kDefaultFontUtf8);
    for (const auto& e : kUserFonts) {
        Set(e.size, kDefaultFontSize);
        Set(e.name, font);
    }
    Set(StrSetting::DataBase, "");
    Set(StrSetting::RealUserName, "");
    for (const auto& e : kUserStrsA)
        Set(e.id, e.defUtf8);
    for (const auto& e : kUserEditor)
        Set(e.id, e.defUtf8);
    for (const auto& e : kColors)
        Set(e.id, e.def);
    for (auto& s : effect_)
        s.clear();
    for (auto& s : saved_)
        s.clear();
    for (auto& p : ports_)
        p.reset();
    timeout_.reset();
    bodyImages_.reset();
    security_ = NetSecurity{};
    imap_ = ImapAccount{};
    frameTypeAtStart_ = frameTypeToSave_ = 1;
    connectionState_ = kOffline;
}

void SettingsStore::LoadSettings() {
    // Has to come first. Ports, time-out and the image switch are assigned only when their key
    // exists, so old values would survive a second load, and the font defaults below are taken
    // from what Reset left in memory.
    Reset();
    const Profile& p = profile_;
    auto str = [&](const char* section, const char* key, std::string_view def) {
        return p.GetString(section, key, def, kStringBuffer);
    };
    auto conn = [&](ConnValue k, const char* section) {
        effect_[static_cast<int>(k)] = str(section, KeyName(k), "");
    };

    // Host
    conn(ConnValue::Server, kHost);
    Set(StrSetting::DataBase, str(kHost, "DataBase", ""));
    // ShainData counts only when DataBase is missing or empty. The next save stores the value as
    // DataBase, so later loads no longer need this step.
    if (Get(StrSetting::DataBase).empty())
        Set(StrSetting::DataBase, str(kHost, "ShainData", ""));
    Set(IntSetting::UseLocal, p.GetInt(kHost, "UseLocal", 0));
    conn(ConnValue::UserName, kHost);
    conn(ConnValue::MailAdr, kHost);
    // Needs UserName to have been read already. With UserName "user1" and no MailAdr, the address
    // becomes "user1".
    if (effect_[static_cast<int>(ConnValue::MailAdr)].empty())
        effect_[static_cast<int>(ConnValue::MailAdr)] =
            effect_[static_cast<int>(ConnValue::UserName)];
    Set(StrSetting::RealUserName, str(kHost, "RealUserName", ""));
    for (int i = 0; i < static_cast<int>(ServicePort::kCount); ++i) {
        // The number is kept as read, even when it is no valid port: with 70000, HasPort is true
        // and a save writes 70000 again, while Port gives the default.
        if (p.HasKey(kHost, kPortKeys[i]))
            ports_[i] = p.GetInt(kHost, kPortKeys[i], 0);
    }
    if (p.HasKey(kHost, "Timeout"))
        timeout_ = p.GetInt(kHost, "Timeout", kTimeoutDefault);
    security_ = LoadNetSecurity(p, kHost);
    imap_ = LoadImapAccount(p, kHost);

    // User
    conn(ConnValue::HomeDir, kUser);
    for (const auto& e : kUserStrsA)
        Set(e.id, str(kUser, e.key, e.defUtf8));
    for (const auto& e : kUserInts)
        Set(e.id, p.GetInt(kUser, e.key, e.def));
    if (p.HasKey(kUser, kBodyImages))
        bodyImages_ = p.GetInt(kUser, kBodyImages, 1);
    for (const auto& e : kUserEditor)
        Set(e.id, str(kUser, e.key, e.defUtf8));
    for (const auto& e : kUserEditorInts)
        Set(e.id, p.GetInt(kUser, e.key, e.def));
    for (const auto& e : kUserFonts) {
        Set(e.size, p.GetInt(kUser, e.sizeKey, Get(e.size)));
        Set(e.name, str(kUser, e.nameKey, Get(e.name)));
    }
    for (const auto& e : kColors) {
        Set(e.id,
            Rgb{ColorByte(p.GetInt(kUser, e.r, e.def.r)), ColorByte(p.GetInt(kUser, e.g, e.def.g)),
                ColorByte(p.GetInt(kUser, e.b, e.def.b))});
    }

    // Window
    for (const auto& e : kWindowInts)
        Set(e.id, p.GetInt(kWindow, e.key, e.def));
    // Loading sets both alike. SetFrameTypeToSave then changes only the second, so
    // FrameTypeAtStart keeps the style that was read.
    frameTypeAtStart_ = frameTypeToSave_ = p.GetInt(kWindow, kFrameType, 1);

    // Both copies hold the same values; a substituted mail address is written
    // back at the next save.
    saved_ = effect_;
    connectionState_ = kOffline;
}

// Host and Window are deleted before they are rewritten, so a key of theirs that is not held in
// memory and written below is lost. A new Host key therefore needs a member, a read in
// LoadSettings and a write here.
void SettingsStore::SaveSettings(const FramePlacement& frame) {
    Profile& p = profile_;
    Profile::Batch batch(p);
    // Takes saved_ directly and not through Saved(), which would put the login name in place of an
    // empty mail address. An address emptied with SetSaved is thus stored empty.
    auto savedOf = [&](ConnValue k) -> const std::string& { return saved_[static_cast<int>(k)]; };

    // Host: replaced as a whole, so keys not written here (ShainData) go.
    p.DeleteSection(kHost);
    p.WriteString(kHost, "Server", savedOf(ConnValue::Server));
    p.WriteString(kHost, "DataBase", Get(StrSetting::DataBase));
    p.WriteString(kHost, "UserName", savedOf(ConnValue::UserName));
    p.WriteString(kHost, "MailAdr", savedOf(ConnValue::MailAdr));
    p.WriteString(kHost, "RealUserName", Get(StrSetting::RealUserName));
    p.WriteInt(kHost, "UseLocal", Get(IntSetting::UseLocal));
    for (int i = 0; i < static_cast<int>(ServicePort::kCount); ++i) {
        // An unset port is left out, and because the section was deleted above, that also removes
        // a port the profile had before. The time-out works the same way.
        if (ports_[i])
            p.WriteInt(kHost, kPortKeys[i], *ports_[i]);
    }
    if (timeout_)
        p.WriteInt(kHost, "Timeout", *timeout_);
    SaveNetSecurity(p, kHost, security_);
    SaveImapAccount(p, kHost, imap_);

    // User: key by key, other keys of the section stay.
    p.WriteString(kUser, "HomeDir", savedOf(ConnValue::HomeDir));
    for (const auto& e : kUserStrsA)
        p.WriteString(kUser, e.key, Get(e.id));
    for (const auto& e : kUserInts)
        p.WriteInt(kUser, e.key, Get(e.id));
    if (bodyImages_)
        p.WriteInt(kUser, kBodyImages, *bodyImages_);
    for (const auto& e : kUserEditor)
        p.WriteString(kUser, e.key, Get(e.id));
    for (const auto& e : kUserEditorInts)
        p.WriteInt(kUser, e.key, Get(e.id));
    for (const auto& e : kUserFonts) {
        p.WriteInt(kUser, e.sizeKey, Get(e.size));
        p.WriteString(kUser, e.nameKey, Get(e.name));
    }
    for (const auto& e : kColors) {
        const Rgb c = Get(e.id);
        p.WriteInt(kUser, e.r, c.r);
        p.WriteInt(kUser, e.g, c.g);
        p.WriteInt(kUser, e.b, c.b);
    }

    // Window: replaced; the pane sizes are the placements less their borders.
    Set(IntSetting::WindowPosX, frame.left);
    Set(IntSetting::WindowPosY, frame.top);
    Set(IntSetting::WindowSizeX, frame.width);
    Set(IntSetting::WindowSizeY, frame.height);
    // A folder pane placed 102 wide is stored as 100. The results go into memory first because the
    // writes at the end of the section take both pane sizes from there.
    Set(IntSetting::ForderWindowSize, frame.folderPaneWidth - 2);
    Set(IntSetting::MailListWindowSize, frame.listPaneHeight - 2);
    p.DeleteSection(kWindow);
    p.WriteInt(kWindow, "WindowPosX", frame.left);
    p.WriteInt(kWindow, "WindowPosY", frame.top);
    p.WriteInt(kWindow, "WindowSizeX", frame.width);
    p.WriteInt(kWindow, "WindowSizeY", frame.height);
    p.WriteInt(kWindow, kFrameType, frameTypeToSave_);
    // The send window is not part of the frame argument. Its place and size are whatever memory
    // holds, so a change must have been Set before the save, or the loaded values are written
    // again.
    p.WriteInt(kWindow, "SendWindowPosX", Get(IntSetting::SendWindowPosX));
    p.WriteInt(kWindow, "SendWindowPosY", Get(IntSetting::SendWindowPosY));
    p.WriteInt(kWindow, "SendWindowSizeX", Get(IntSetting::SendWindowSizeX));
    p.WriteInt(kWindow, "SendWindowSizeY", Get(IntSetting::SendWindowSizeY));
    p.WriteInt(kWindow, "ForderWindowSize", Get(IntSetting::ForderWindowSize));
    p.WriteInt(kWindow, "MailListWindowSize", Get(IntSetting::MailListWindowSize));
    batch.Commit();
}

// LoadSettings already fills in an empty address, so the fallback serves one emptied later,
// through SetBoth or by copying saved_ over effect_.
std::string SettingsStore::InEffect(ConnValue k) const {
    const std::string& v = effect_[static_cast<int>(k)];
    if (k == ConnValue::MailAdr && v.empty())
        return effect_[static_cast<int>(ConnValue::UserName)];
    return v;
}

// Falls back within the saved copy: with an empty address, a login name changed by SetSaved shows
// here at once, but in InEffect only after ApplySavedConnectionValues.
std::string SettingsStore::Saved(ConnValue k) const {
    const std::string& v = saved_[static_cast<int>(k)];
    if (k == ConnValue::MailAdr && v.empty())
        return saved_[static_cast<int>(ConnValue::UserName)];
    return v;
}

// saved_ must take its copy first, since v no longer holds a known value once it has been moved
// into effect_.
void SettingsStore::SetBoth(ConnValue k, std::string v) {
    saved_[static_cast<int>(k)] = v;
    effect_[static_cast<int>(k)] = std::move(v);
}

// The comparison has to precede the assignment, after which both copies are equal. It compares
// bytes, so a directory that differs only in letter case counts as changed.
bool SettingsStore::ApplySavedConnectionValues() {
    const bool homeChanged = effect_[static_cast<int>(ConnValue::HomeDir)] !=
                             saved_[static_cast<int>(ConnValue::HomeDir)];
    effect_ = saved_;
    return homeChanged;
}

// The range is tested before the cast, which would turn 70000 into 4464.
uint16_t SettingsStore::Port(ServicePort s) const {
    const auto& v = ports_[static_cast<int>(s)];
    if (v && *v >= 1 && *v <= 65535)
        return static_cast<uint16_t>(*v);
    return kPortDefaults[static_cast<int>(s)];
}

// Zero and negative values count as unset and give 60, while 3 is raised to 5 and 1000 is cut to
// 600. The stored number does not change, so a save writes it as it was set.
int SettingsStore::TimeoutSeconds() const {
    if (!timeout_ || *timeout_ < 1)
        return kTimeoutDefault;
    return std::clamp(*timeout_, kTimeoutMin, kTimeoutMax);
}

}  // namespace mavo
