// The Environment dialog's values, checks and confirmation, apart from its
// window: what the dialog shows, which field a check refuses, and what OK
// changes in the settings.
#pragma once

#include <optional>
#include <string>

#include "mavo3/settings/settings_store.h"

namespace mavo {

struct EnvironmentValues {
    std::string server, userName, homeDir, dataBase, mailAdr, realUserName;
    std::string interval;  // MailChkTime as typed
    bool useLocal = false, postTop = false, mailDel = true, mailRead = false;
    int mailCode = 1;
};

enum class EnvField { Interval, HomeDir, Server, RealUserName, DataBase, UserName, MailAdr };

struct FieldProblem {
    EnvField field;
    std::string message;  // Shift_JIS, ready to show
};

constexpr int kMailCheckMin = 3, kMailCheckMax = 60;

// An unsigned 16-bit decimal number between optional blanks and tabs.
std::optional<unsigned> ParseInterval(std::string_view text);

// The dialog's values: the connection fields in effect while offline, the
// saved ones otherwise.
EnvironmentValues FillEnvironment(const SettingsStore& s);

// The checks of OK in their order: interval (number, then range), home
// directory, server, full name, database, login name, mail address.
std::optional<FieldProblem> CheckEnvironment(const EnvironmentValues& v);

struct EnvironmentOutcome {
    bool deferred = false;          // message 204: connection values wait for Disconnect
    bool databaseDeferred = false;  // message 205: database settings wait for the next start
    bool reloadFolders = false;     // the home directory in effect changed
};

// OK: stores the values (saved copies only while connected or busy) and says
// which messages to show and whether the folder tree must be rebuilt.
EnvironmentOutcome ApplyEnvironment(SettingsStore& s, const EnvironmentValues& shown,
                                    const EnvironmentValues& entered, bool databaseLoaded);

}  // namespace mavo
