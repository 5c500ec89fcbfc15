/*
 * Decides what the connect dialog starts with, which field it refuses and what becomes of the
 * saved password, without touching a widget.
 */
#include "mavo3/app/connect_form.h"

#include "mavo3/app/field_length.h"
#include "mavo3/res/text_ids.h"

namespace mavo {

ConnectStart StartConnect(const SettingsStore& s, SavedPassword& saved) {
    ConnectStart start;
    start.values.userName = s.UserName();
    // A saved password puts the focus on OK even when the login name is empty.
    if (std::optional<std::string> pw = saved.Read()) {
        start.values.password = std::move(*pw);
        start.values.savePassword = true;
        start.focus = ConnectField::OkButton;
    } else {
        start.focus =
            start.values.userName.empty() ? ConnectField::UserName : ConnectField::Password;
    }
    return start;
}

// The login name is tested first, so when both fields fail only its problem is reported.
std::optional<ConnectProblem> CheckConnect(const ConnectValues& v) {
    if (auto m =
            FieldLengthError(v.userName, SettingsStore::kUserNameMax, res::kMsgLoginNameLength))
        return ConnectProblem{ConnectField::UserName, std::move(*m)};
    if (auto m = FieldLengthError(v.password, kPasswordMax, res::kMsgPasswordLength))
        return ConnectProblem{ConnectField::Password, std::move(*m)};
    return std::nullopt;
}

void ConfirmConnect(const ConnectValues& v, SavedPassword& saved) {
    if (v.savePassword && !v.password.empty()) {
        saved.Save(v.password);
    } else {
        // Also reached with the box ticked and an empty password, so an empty one is not saved.
        saved.Remove();
    }
}

}  // namespace mavo
