// Small messages of the kinds that arrive today, written for these tests.
#pragma once

namespace mailtext::corpus {

// The body and both encoded header words are base64. In From only the name is encoded and the
// address after it is plain, so a reader must decode what lies between =? and ?= and leave the
// rest of the line alone.
inline constexpr char kUtf8Base64Plain[] =
    "From: =?UTF-8?B?5bGx55Sw?= <yamada@example.jp>\n"
    "Subject: =?UTF-8?B?5Lu25ZCN44OG44K544OI8J+YgA==?=\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=\"UTF-8\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "5pel5pys6Kqe44Gu5pys5paH8J+YgAo=\n";

// Quoted-printable in both places, with different rules: in the header word an underscore stands
// for a space, while in the body it would be itself. The = that ends the first body line is a soft
// break, so the next line continues it, and =3D is a literal equals sign.
inline constexpr char kQpPlain[] =
    "Subject: =?utf-8?q?QP_=E6=9C=AC=E6=96=87?=\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "=E3=81=93=E3=82=93=E3=81=AB=E3=81=A1=E3=81=AF=E3=80=81=E9=95=B7=E3=81=84=\n"
    "=E8=A1=8C=E3=81=A7=E3=81=99=E3=80=82\n"
    "a=3Db\n";

// The preamble and epilogue lie outside the delimiters and belong to no part. The plain part names
// no transfer encoding and carries raw UTF-8, while the HTML part is quoted-printable, so the
// encoding has to be taken from each part's own header.
inline constexpr char kAlternative[] =
    "Subject: alt\n"
    "Content-Type: multipart/alternative; boundary=\"b1\"\n"
    "\n"
    "preamble\n"
    "--b1\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "\n"
    "プレーン\n"
    "--b1\n"
    "Content-Type: text/html; charset=UTF-8\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "<p>=E3=83=8F=E3=82=A4=E3=83=91=E3=83=BC</p>\n"
    "--b1--\n"
    "epilogue\n";

// mixed( alternative( plain, related( html, image ) ), pdf )
inline constexpr char kMixedAroundAlternative[] =
    "Subject: mixed\r\n"
    "Content-Type: multipart/mixed;\r\n"
    "\tboundary=\"==outer==\"\r\n"
    "\r\n"
    "--==outer==\r\n"
    "Content-Type: multipart/alternative; boundary=inner\r\n"
    "\r\n"
    "--inner\r\n"
    "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
    "Content-Transfer-Encoding: 7bit\r\n"
    "\r\n"
    "\x1b$BK\\J8\x1b(B\r\n"
    "--inner\r\n"
    "Content-Type: multipart/related; boundary=\"rel\"\r\n"
    "\r\n"
    "--rel\r\n"
    "Content-Type: text/html; charset=UTF-8\r\n"
    "\r\n"
    "<p>html</p>\r\n"
    "--rel\r\n"
    "Content-Type: image/png; name=\"logo.png\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-ID: <logo>\r\n"
    "\r\n"
    "iVBORw0KGgo=\r\n"
    "--rel--\r\n"
    "--inner--\r\n"
    "--==outer==\r\n"
    "Content-Type: application/pdf\r\n"
    "Content-Disposition: attachment;\r\n"
    " filename*=UTF-8''%E8%B3%87%E6%96%99.pdf\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "JVBERi0xLjQK\r\n"
    "--==outer==--\r\n";

// There is no plain text part to fall back on. The subject word names its own charset, which
// differs from that of the body. The base64 runs over two lines, 76 characters for 57 bytes and
// then Pg== for one more, so decoding must go on past the first line end.
inline constexpr char kHtmlOnly[] =
    "Subject: =?iso-2022-jp?b?GyRCRnxLXDhsGyhC?=\n"
    "Content-Type: text/html; charset=utf-8\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "PGh0bWw+PGJvZHk+PHA+5pel5pys6KqePC9wPjxwPkEgJmFtcDsgQjwvcD48L2JvZHk+PC9odG1s\n"
    "Pg==\n";

// EUC-JP with half-width katakana, 8bit.
inline constexpr char kEucKana[] =
    "Subject: euc\n"
    "Content-Type: text/plain; charset=EUC-JP\n"
    "Content-Transfer-Encoding: 8bit\n"
    "\n"
    "\xc6\xfc\xcb\xdc \x8e\xb1\x8e\xb2\n";

// JIS with ESC ( I half-width katakana.
inline constexpr char kJisKana[] =
    "Subject: jis\n"
    "Content-Type: text/plain; charset=ISO-2022-JP\n"
    "\n"
    "\x1b$BF|K\\\x1b(I12\x1b(B\n";

// UTF-8 text without any charset.
inline constexpr char kUndeclaredUtf8[] =
    "Subject: undeclared\n"
    "\n"
    "宣言のない本文です\n";

}  // namespace mailtext::corpus
