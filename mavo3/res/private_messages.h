// Private window messages of the program, numbered as the program has always
// numbered them; they travel as posted (message, wParam, lParam) events.
#pragma once

#include <cstdint>

namespace mavo {

// A command sent to a window as a menu choice would send it: the command id
// travels in wParam.
inline constexpr uint32_t kCommandMessage = 0x0111;

enum PrivateMessage : uint32_t {
    MSG_RELOAD_FOLDERS = 0x501,
    MSG_OPEN_FOLDER = 0x502,
    MSG_SHOW_MAIL = 0x503,
    MSG_LIST_LOADED = 0x507,
    MSG_FIND_FOLDER = 0x508,
    MSG_FIND_MAIL = 0x509,
    MSG_FIND_TEXT = 0x50A,
    MSG_INSERT_TO = 0x510,
    MSG_INSERT_CC = 0x511,
    MSG_INSERT_BCC = 0x512,
    MSG_INSERT_REPLY_TO = 0x513,
    MSG_EDITOR_START = 0x521,
    MSG_EDITOR_DONE = 0x522,
    MSG_CHECK_MAIL = 0x530,
    MSG_MAIL_COUNT = 0x531,
    MSG_SHOW_NOTICE = 0x532,
    MSG_ABOOK_REFRESH = 0x540,
    MSG_ABOOK_APPEND_ADDRESS = 0x550,
};

}  // namespace mavo
