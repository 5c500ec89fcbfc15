/*
 * Builds mailbox and index paths by plain concatenation onto one stored home prefix, which the
 * constructor ends in "/" so the methods add none before a directory name.
 */
#include "mavo3/store/home_layout.h"

namespace mavo::store {

HomeLayout::HomeLayout(std::string_view home) : home_(home) {
    if (!home_.empty() && home_.back() != '/') {
        home_ += '/';
    }
}

std::string HomeLayout::MailboxPath(std::string_view folder) const {
    std::string p = home_ + "FORDER/";
    p += folder;
    return p;
}

std::string HomeLayout::IndexPath(std::string_view folder) const {
    std::string p = home_ + "IDX/";
    p += folder;
    p += ".IDX";
    return p;
}

}  // namespace mavo::store
