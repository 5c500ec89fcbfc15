/*
 * Takes the dialog's values out of the settings, checks them and puts them back, with no widget
 * involved. FillEnvironment and ApplyEnvironment both look at the connection state, since a
 * connection field has a saved copy and one in effect. CheckEnvironment stops at the first
 * problem. ApplyEnvironment does not repeat its checks, so the caller runs them first.
 */
#include "mavo3/app/environment_form.h"

#include "mavo3/app/field_length.h"
#include "mavo3/app/message_box.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"

namespace mavo {

// Blanks are trimmed at both ends, then each remaining character must be a digit: " 5 " gives 5,
// while "", "+5" and "1 2" give nothing.
std::optional<unsigned> ParseInterval(std::string_view text) {
    size_t i = 0, end = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < end && blank(text[i]))
        ++i;
    while (end > i && blank(text[end - 1]))
        --end;
    if (i == end)
        return std::nullopt;
    unsigned long v = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        // Testing after each digit keeps v at 65535 or less before the next multiplication, so a
        // long run of digits cannot overflow. "65536" is refused at its last digit.
        if (v > 0xFFFF)
            return std::nullopt;
    }
    return static_cast<unsigned>(v);
}

EnvironmentValues FillEnvironment(const SettingsStore& s) {
    EnvironmentValues v;
    const bool offline = s.ConnectionState() == kOffline;
    auto conn = [&](ConnValue k) { return offline ? s.InEffect(k) : s.Saved(k); };
    v.server = conn(ConnValue::Server);
    v.userName = conn(ConnValue::UserName);
    v.homeDir = conn(ConnValue::HomeDir);
    v.mailAdr = conn(ConnValue::MailAdr);
    v.dataBase = s.Get(StrSetting::DataBase);
    v.realUserName = s.Get(StrSetting::RealUserName);
    v.interval = std::to_string(s.Get(IntSetting::MailChkTime));
    v.useLocal = s.Get(IntSetting::UseLocal) != 0;
    v.postTop = s.Get(IntSetting::PostTop) != 0;
    v.mailDel = s.Get(IntSetting::MailDel) != 0;
    v.mailRead = s.Get(IntSetting::MailRead) != 0;
    v.mailCode = s.Get(IntSetting::MailCode);
    return v;
}

std::optional<FieldProblem> CheckEnvironment(const EnvironmentValues& v) {
    const std::optional<unsigned> interval = ParseInterval(v.interval);
    if (!interval)
        return FieldProblem{EnvField::Interval, res::String(res::kMsgIntervalNotNumber)};
    // Both bounds are allowed: 3 and 60 pass, 2 and 61 are refused.
    if (*interval < kMailCheckMin || *interval > kMailCheckMax)
        return FieldProblem{EnvField::Interval,
                            res::Message(res::kMsgIntervalRange, std::to_string(kMailCheckMin),
                                         std::to_string(kMailCheckMax))};
    // The order of the array decides which field is reported when several are too long. The text
    // members refer to strings in v, which outlives the array.
    struct Check {
        EnvField field;
        const std::string& text;
        size_t limit;
        unsigned message;
    };
    const Check checks[] = {
        {EnvField::HomeDir, v.homeDir, SettingsStore::kHomeDirMax, res::kMsgHomeDirLength},
        {EnvField::Server, v.server, SettingsStore::kServerMax, res::kMsgServerLength},
        {EnvField::RealUserName, v.realUserName, SettingsStore::kRealNameMax,
         res::kMsgRealNameLength},
        {EnvField::DataBase, v.dataBase, SettingsStore::kDataBaseMax, res::kMsgDataBaseLength},
        {EnvField::UserName, v.userName, SettingsStore::kUserNameMax, res::kMsgLoginNameLength},
        {EnvField::MailAdr, v.mailAdr, SettingsStore::kMailAdrMax, res::kMsgMailAddressLength},
    };
    for (const Check& c : checks) {
        if (auto msg = FieldLengthError(c.text, c.limit, c.message))
            return FieldProblem{c.field, std::move(*msg)};
    }
    return std::nullopt;
}

EnvironmentOutcome ApplyEnvironment(SettingsStore& s, const EnvironmentValues& shown,
                                    const EnvironmentValues& entered, bool databaseLoaded) {
    EnvironmentOutcome out;
    const int16_t state = s.ConnectionState();
    const bool online = state == kConnected || state == kBusy;
    const std::pair<ConnValue, const std::string*> conn[] = {
        {ConnValue::Server, &entered.server},
        {ConnValue::UserName, &entered.userName},
        {ConnValue::MailAdr, &entered.mailAdr},
        {ConnValue::HomeDir, &entered.homeDir},
    };
    for (const auto& [key, value] : conn) {
        if (online) {
            // Compared before SetSaved overwrites the old copy. One changed value is enough, and
            // confirming unchanged values while online sets no flag.
            if (s.Saved(key) != *value)
                out.deferred = true;
            s.SetSaved(key, *value);
        } else {
            s.SetBoth(key, *value);
        }
    }
    // Has to come before the Set calls below, after which the stored and entered values would be
    // equal. A nonzero UseLocal counts as checked, so a stored 2 with the box checked is no
    // change.
    if (databaseLoaded && (entered.dataBase != s.Get(StrSetting::DataBase) ||
                           entered.useLocal != (s.Get(IntSetting::UseLocal) != 0)))
        out.databaseDeferred = true;

    s.Set(StrSetting::RealUserName, entered.realUserName);
    s.Set(StrSetting::DataBase, entered.dataBase);
    // If the text does not parse, the stored interval is written back unchanged.
    s.Set(IntSetting::MailChkTime,
          static_cast<int>(ParseInterval(entered.interval)
                               .value_or(static_cast<unsigned>(s.Get(IntSetting::MailChkTime)))));
    s.Set(IntSetting::PostTop, entered.postTop ? 1 : 0);
    s.Set(IntSetting::MailCode, entered.mailCode);
    s.Set(IntSetting::MailDel, entered.mailDel ? 1 : 0);
    s.Set(IntSetting::MailRead, entered.mailRead ? 1 : 0);
    s.Set(IntSetting::UseLocal, entered.useLocal ? 1 : 0);

    // While online just the saved copy was written, so the tree stays even when a new directory
    // was entered.
    out.reloadFolders = !online && entered.homeDir != shown.homeDir;
    return out;
}

}  // namespace mavo
