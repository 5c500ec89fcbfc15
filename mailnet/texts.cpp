/*
 * Defines the user-visible messages as functions that return cached Shift_JIS strings, and the
 * small formatter that fills them in. A caller fetches a text, passes it to Format with its
 * arguments where it has placeholders, and gets a new string back. The cached strings are constant
 * and live until the program ends, so holding a reference to one is fine.
 */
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

// Each use expands to one function with a local static, which C++ initializes once even when
// threads race for it. Placeholders are filled by position, so rewording a text must keep their
// number and order: ServerNotFound expects the service first and the host second.
MAILNET_TEXT(NoPortForProtocol, "ﾌﾟﾛﾄｺﾙに対応するﾎﾟｰﾄがありません。")
MAILNET_TEXT(ServerNotFound, "%sｻｰﾊﾞｰ(%s)が見つかりません。")
MAILNET_TEXT(SocketCreateFailed, "ｿｹｯﾄの作成に失敗しました。")
MAILNET_TEXT(ConnectFailed, "%sｻｰﾊﾞｰ(%s)に接続できませんでした。")

MAILNET_TEXT(Pop3ConnectionLost, "pop3ｻｰﾊﾞｰとの接続が切れました。")
MAILNET_TEXT(BadLoginName, "ﾛｸﾞｲﾝ名が不正です。")
MAILNET_TEXT(BadLoginOrPassword, "ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。")
MAILNET_TEXT(MailReadFailed, "ﾒｰﾙの読み出しに失敗しました。")
MAILNET_TEXT(ApopUnavailable,
             "pop3ｻｰﾊﾞｰ(%s)がAPOPに対応していないため、ﾛｸﾞｲﾝを中止しました。"
             "ﾊﾟｽﾜｰﾄﾞは送信していません。")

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

MAILNET_TEXT(ImapConnectionLost, "imapｻｰﾊﾞｰとの接続が切れました。")
MAILNET_TEXT(ImapAuthUnavailable,
             "imapｻｰﾊﾞｰ(%s)では、暗号化された接続で使える認証方式がないため、"
             "ﾛｸﾞｲﾝできません。")
MAILNET_TEXT(ImapTooLarge,
             "imapｻｰﾊﾞｰ(%s)から受け取れない大きさのﾃﾞｰﾀが送られてきたため、接続を切りました。")
MAILNET_TEXT(ImapReplyTooLong, "imapｻｰﾊﾞｰ(%s)の応答が終わらないため、接続を切りました。")
MAILNET_TEXT(ImapBadReply, "imapｻｰﾊﾞｰ(%s)から不正な応答が届いたため、接続を切りました。")
MAILNET_TEXT(ImapTimedOut, "imapｻｰﾊﾞｰ(%s)の応答が時間内に届かないため、接続を切りました。")
MAILNET_TEXT(ImapFolderRefused, "imapｻｰﾊﾞｰ(%s)のﾌｫﾙﾀﾞ(%s)を開けませんでした。\n%s")
MAILNET_TEXT(ImapRefused, "imapｻｰﾊﾞｰ(%s)が要求を受け付けませんでした。\n%s")

MAILNET_TEXT(NoStartTls,
             "%sｻｰﾊﾞｰ(%s)は暗号化通信(STARTTLS)に対応していません。接続を中止しました。")
MAILNET_TEXT(TlsFailed, "%sｻｰﾊﾞｰ(%s)と暗号化通信を開始できませんでした。")
MAILNET_TEXT(CertQuestion,
             "%sｻｰﾊﾞｰ(%s ﾎﾟｰﾄ %s)の証明書を確認できません。(%s)\n\n"
             "SHA-256 ﾌｨﾝｶﾞｰﾌﾟﾘﾝﾄ:\n%s\n\n"
             "このｻｰﾊﾞｰの証明書として信頼しますか？")
MAILNET_TEXT(CertNotTrusted, "%sｻｰﾊﾞｰ(%s)の証明書を信頼できないため、接続を中止しました。")
MAILNET_TEXT(CertChanged,
             "%sｻｰﾊﾞｰ(%s ﾎﾟｰﾄ %s)の証明書が、以前に信頼した証明書と異なります。"
             "接続を中止しました。\n\nSHA-256 ﾌｨﾝｶﾞｰﾌﾟﾘﾝﾄ:\n%s")
MAILNET_TEXT(ReasonUntrusted, "発行者を確認できません")
MAILNET_TEXT(ReasonWrongHost, "別のﾎｽﾄ名の証明書です")
MAILNET_TEXT(ReasonExpired, "有効期限外です")
MAILNET_TEXT(ReasonOther, "証明書が不正です")
MAILNET_TEXT(SmtpAuthUnavailable,
             "smtpｻｰﾊﾞｰ(%s)では、暗号化された接続で使える認証方式がないため、"
             "ﾛｸﾞｲﾝできません。")
MAILNET_TEXT(SmtpLoginFailed,
             "smtpｻｰﾊﾞｰ(%s)にﾛｸﾞｲﾝできませんでした。ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。")
MAILNET_TEXT(SmtpConnectionLost, "smtpｻｰﾊﾞｰ(%s)との接続が切れました。")

#undef MAILNET_TEXT

std::string Format(std::string_view format, std::initializer_list<std::string_view> args) {
    // Works byte by byte on Shift_JIS. That cannot split a character wrongly, because the second
    // byte of a double-byte character is 0x40 or above and '%' is 0x25. As an example, "%s(%s)"
    // with "pop3" and "host" gives "pop3(host)".
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // Only the exact pair "%s" is special. Any other '%', including one at the very end, is
        // copied as it stands, and the length test keeps the look-ahead inside the view.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // With too few arguments the placeholder vanishes from the result; surplus arguments
            // are ignored.
            if (next != args.end())
                out.append(*next++);
            // Skips the 's'; the loop's own increment passes the '%'.
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

}  // namespace mailnet::text
