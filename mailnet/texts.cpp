#include "mailnet/texts.h"

#include "platform/encoding.h"

namespace mailnet::text {
namespace {

// Source files are UTF-8; each text is converted once, on first use.
#define MAILNET_TEXT(name, utf8)                             \
    const std::string& name() {                              \
        static const std::string s = mavo::Utf8ToSjis(utf8); \
        return s;                                            \
    }

}  // namespace

MAILNET_TEXT(NoPortForProtocol, "ﾌﾟﾛﾄｺﾙに対応するﾎﾟｰﾄがありません。")
MAILNET_TEXT(ServerNotFound, "%sｻｰﾊﾞｰ(%s)が見つかりません。")
MAILNET_TEXT(SocketCreateFailed, "ｿｹｯﾄの作成に失敗しました。")
MAILNET_TEXT(ConnectFailed, "%sｻｰﾊﾞｰ(%s)に接続できませんでした。")

MAILNET_TEXT(Pop3ConnectionLost, "pop3ｻｰﾊﾞｰとの接続が切れました。")
MAILNET_TEXT(BadLoginName, "ﾛｸﾞｲﾝ名が不正です。")
MAILNET_TEXT(BadLoginOrPassword, "ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。")
MAILNET_TEXT(MailReadFailed, "ﾒｰﾙの読み出しに失敗しました。")

MAILNET_TEXT(FileOpenFailed, "ﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。")
MAILNET_TEXT(MailSendFailed, "ﾒｰﾙの送信に失敗しました。(%s)")

MAILNET_TEXT(FtpConnectionLost, "ftpｻｰﾊﾞｰとの接続が切れました。")
MAILNET_TEXT(FtpLoginFailed, "ftpｻｰﾊﾞｰにﾛｸﾞｲﾝできませんでした。")
MAILNET_TEXT(LocalAddressFailed, "ﾛｰｶﾙﾎｽﾄのｱﾄﾞﾚｽ取得に失敗しました。")
MAILNET_TEXT(BindFailed, "ｿｹｯﾄのbindに失敗しました。")
MAILNET_TEXT(PortFailed, "ﾎﾟｰﾄの取得に失敗しました。")
MAILNET_TEXT(FtpDataFailed, "ftp-dataの接続に失敗しました。")
MAILNET_TEXT(TempCreateFailed, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙの作成に失敗しました。")
MAILNET_TEXT(DataReadFailed, "ﾃﾞｰﾀの読み取りに失敗しました。")
MAILNET_TEXT(FileCreateFailed, "ﾌｧｲﾙの作成に失敗しました。")
MAILNET_TEXT(TempOpenFailed, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。")

#undef MAILNET_TEXT

std::string Format(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next != args.end())
                out.append(*next++);
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

}  // namespace mailnet::text
