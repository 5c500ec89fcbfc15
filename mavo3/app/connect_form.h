// The Connect dialog's start state and checks, apart from its window.
#pragma once

#include <optional>
#include <string>

#include "mavo3/app/saved_password.h"
#include "mavo3/settings/settings_store.h"

namespace mavo {

constexpr size_t kPasswordMax = 64;

struct ConnectValues {
    std::string userName;
    std::string password;
    bool savePassword = false;
};

enum class ConnectField { UserName, Password, OkButton };

struct ConnectStart {
    ConnectValues values;
    ConnectField focus = ConnectField::UserName;
};

// The login name in effect; a saved password fills the field, ticks the box
// and puts the focus on OK; otherwise the focus goes to the password when a
// login name is there, else to the login name.
ConnectStart StartConnect(const SettingsStore& s, SavedPassword& saved);

struct ConnectProblem {
    ConnectField field;
    std::string message;
};
std::optional<ConnectProblem> CheckConnect(const ConnectValues& v);

// OK after the checks: keeps the password when the box is ticked and the
// password is not empty, otherwise drops any saved password (at once).
void ConfirmConnect(const ConnectValues& v, SavedPassword& saved);

}  // namespace mavo
