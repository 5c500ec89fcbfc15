/*
 * Decides which header lines are shown and keeps the choice in the profile. One table of names
 * serves both tasks: the index of the name that a line begins with selects the flag, and the same
 * index forms the profile key. LoadFilter and SaveFilter use the same keys, so a saved filter
 * reads back unchanged.
 */
#include "mavo3/reader/header_filter.h"

#include <string>

#include "platform/profile.h"

namespace mavo {
namespace {

constexpr std::string_view kSection = "Filter";

// Folds only a to z, by hand, so the result does not depend on the locale and other bytes must
// match exactly.
bool StartsWithNoCase(std::string_view line, std::string_view name) {
    if (line.size() < name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(line[i]);
        unsigned char b = static_cast<unsigned char>(name[i]);
        if (a >= 'a' && a <= 'z')
            a = static_cast<unsigned char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<unsigned char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

std::string KeyName(int k) {
    return "FilterStr" + std::to_string(k);
}

}  // namespace

const std::array<std::string_view, HeaderFilter::kKnownCount>& HeaderFilter::KnownHeaders() {
    // The order is part of the saved format: FilterStr0 is "Cc: " and FilterStr15 is "To: ".
    // Moving a name would attach saved flags to the wrong header.
    static constexpr std::array<std::string_view, kKnownCount> kNames{
        "Cc: ",           "Content-Type: ", "Content-Length: ", "Date: ",
        "From ",          "From: ",         "In-Reply-To: ",    "Message-Id: ",
        "Mime-Version: ", "Received: ",     "Reply-To: ",       "Return-Path: ",
        "Sender: ",       "Status: ",       "Subject: ",        "To: "};
    return kNames;
}

// hideAll_ is not consulted here; a caller has to check HideAll() itself.
bool HeaderFilter::IsHeaderShown(std::string_view line) const {
    const auto& names = KnownHeaders();
    for (int k = 0; k < kKnownCount; ++k)
        if (StartsWithNoCase(line, names[k]))
            return shown_[k];
    return showOthers_;
}

void HeaderFilter::LoadFilter(const Profile& profile) {
    hideAll_ = profile.GetInt(kSection, "AllNoDsp", 0) != 0;
    showOthers_ = profile.GetInt(kSection, "OtherDsp", 1) != 0;
    for (int k = 0; k < kKnownCount; ++k)
        shown_[k] = profile.GetInt(kSection, KeyName(k), 1) != 0;
}

bool HeaderFilter::SaveFilter(Profile& profile) const {
    // Groups the writes, so the outcome of all the keys is the single result of Commit.
    Profile::Batch batch(profile);
    profile.WriteInt(kSection, "AllNoDsp", hideAll_ ? 1 : 0);
    profile.WriteInt(kSection, "OtherDsp", showOthers_ ? 1 : 0);
    for (int k = 0; k < kKnownCount; ++k)
        profile.WriteInt(kSection, KeyName(k), shown_[k] ? 1 : 0);
    return batch.Commit();
}

}  // namespace mavo
