// Which header lines the message body pane shows: a flag for each of sixteen
// well-known headers, one for every other header, and a switch that hides the
// whole header block. Kept in section "Filter" of the profile.
#pragma once

#include <array>
#include <string_view>

namespace mavo {

class Profile;

class HeaderFilter {
  public:
    static constexpr int kKnownCount = 16;

    // The known header names in their fixed order, colon and blank included.
    static const std::array<std::string_view, kKnownCount>& KnownHeaders();

    // True when the joined header line is shown: the first known name that
    // the line begins with (ASCII case ignored) decides by its flag; a line
    // that begins with none of them follows the show-others flag.
    bool IsHeaderShown(std::string_view line) const;

    bool HideAll() const { return hideAll_; }
    void SetHideAll(bool v) { hideAll_ = v; }
    bool ShowOthers() const { return showOthers_; }
    void SetShowOthers(bool v) { showOthers_ = v; }
    bool Shown(int k) const { return k >= 0 && k < kKnownCount && shown_[k]; }
    void SetShown(int k, bool v) {
        if (k >= 0 && k < kKnownCount)
            shown_[k] = v;
    }

    // Reads section "Filter" (AllNoDsp, OtherDsp, FilterStr0..15), taking the
    // defaults for missing keys: nothing hidden.
    void LoadFilter(const Profile& profile);
    // Writes every key of section "Filter". False when the profile could not
    // be written.
    bool SaveFilter(Profile& profile) const;

  private:
    bool hideAll_ = false;
    bool showOthers_ = true;
    std::array<bool, kKnownCount> shown_{true, true, true, true, true, true, true, true,
                                         true, true, true, true, true, true, true, true};
};

}  // namespace mavo
