"""Writes the demo's sample mail: a dozen Japanese messages in ISO-2022-JP,
Shift_JIS and EUC-JP, one of them with an attachment, as maildir files.

usage: sample_mail.py MAILDIR
"""
import base64
import os
import sys

MESSAGES = [
    ("iso2022_jp", "ISO-2022-JP", "山田 花子", "hanako@example.jp", "ようこそ Mavo3 へ",
     "はじめまして。\nこのメールは見本です。受信トレイに届いたことを確かめてください。\n"),
    ("shift_jis", "Shift_JIS", "佐藤 一郎", "ichiro@example.jp", "会議の日程について",
     "来週の会議は火曜日の午後二時からです。\n会議室は三階の第一会議室です。\n"),
    ("euc_jp", "EUC-JP", "鈴木 次郎", "jiro@example.jp", "資料送付のお知らせ",
     "先日お話しした資料をお送りします。\nご確認のほどよろしくお願いいたします。\n"),
    ("iso2022_jp", "ISO-2022-JP", "高橋 三郎", "saburo@example.jp", "お昼ご飯のお誘い",
     "今日のお昼、駅前のそば屋に行きませんか。\n十二時に玄関で待っています。\n"),
    ("shift_jis", "Shift_JIS", "田中 美咲", "misaki@example.jp", "ﾊﾝｶｸｶﾅの件名",
     "半角カナ（ｶﾀｶﾅ）を含むメールです。\n表示が崩れないことを確かめてください。\n"),
    ("euc_jp", "EUC-JP", "伊藤 健太", "kenta@example.jp", "出張報告",
     "大阪出張の報告です。\n一、取引先との打ち合わせ\n二、工場見学\n以上です。\n"),
    ("iso2022_jp", "ISO-2022-JP", "渡辺 由美", "yumi@example.jp", "Re: 忘年会の出欠",
     "> 忘年会に出席されますか。\n出席します。よろしくお願いします。\n"),
    ("shift_jis", "Shift_JIS", "中村 大輔", "daisuke@example.jp", "ソフトウェア更新のお願い",
     "表計算ソフトの更新をお願いします。\n作業は十分ほどで終わります。\n"),
    ("euc_jp", "EUC-JP", "小林 直子", "naoko@example.jp", "図書室からのお知らせ",
     "新しい本が十冊入りました。\n貸し出しは来週の月曜日からです。\n"),
    ("iso2022_jp", "ISO-2022-JP", "加藤 誠", "makoto@example.jp", "週報",
     "今週の作業\n・受信処理の確認\n・送信処理の確認\n来週もよろしくお願いします。\n"),
    ("shift_jis", "Shift_JIS", "吉田 さくら", "sakura@example.jp", "花見の場所取り",
     "土曜日の花見、場所取りは私が行きます。\n飲み物をお願いできますか。\n"),
]

ATTACHED_TEXT = "添付ファイルの見本です。\n取り出して開いてみてください。\n"


def header_word(text, codec, charset):
    data = text.encode(codec)
    return "=?%s?B?%s?=" % (charset, base64.b64encode(data).decode("ascii"))


def plain(n, codec, charset, name, addr, subject, body):
    head = [
        "From: %s <%s>" % (header_word(name, codec, charset), addr),
        "To: demo@example.jp",
        "Subject: %s" % header_word(subject, codec, charset),
        "Date: Mon, %d Dec 2026 09:%02d:00 +0900" % (1 + n, n),
        "Message-ID: <demo%02d@example.jp>" % n,
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=%s" % charset,
        "Content-Transfer-Encoding: 7bit" if codec == "iso2022_jp" else
        "Content-Transfer-Encoding: 8bit",
    ]
    return ("\r\n".join(head) + "\r\n\r\n").encode("ascii") + \
        body.replace("\n", "\r\n").encode(codec)


def with_attachment(n):
    boundary = "mavo3-demo-boundary"
    text = "資料を添付します。\n「見本.txt」を取り出してみてください。\n"
    attached = base64.encodebytes(ATTACHED_TEXT.encode("shift_jis")).decode("ascii")
    parts = [
        "From: %s <tomoko@example.jp>" % header_word("松本 智子", "iso2022_jp", "ISO-2022-JP"),
        "To: demo@example.jp",
        "Subject: %s" % header_word("添付ファイル付きのメール", "iso2022_jp", "ISO-2022-JP"),
        "Date: Mon, %d Dec 2026 09:%02d:00 +0900" % (1 + n, n),
        "Message-ID: <demo%02d@example.jp>" % n,
        "MIME-Version: 1.0",
        'Content-Type: multipart/mixed; boundary="%s"' % boundary,
        "",
        "--" + boundary,
        "Content-Type: text/plain; charset=ISO-2022-JP",
        "Content-Transfer-Encoding: 7bit",
        "",
    ]
    out = "\r\n".join(parts).encode("ascii") + b"\r\n"
    out += text.replace("\n", "\r\n").encode("iso2022_jp") + b"\r\n"
    tail = [
        "--" + boundary,
        'Content-Type: text/plain; charset=Shift_JIS; name="%s"'
        % header_word("見本.txt", "iso2022_jp", "ISO-2022-JP"),
        "Content-Transfer-Encoding: base64",
        'Content-Disposition: attachment; filename="%s"'
        % header_word("見本.txt", "iso2022_jp", "ISO-2022-JP"),
        "",
    ] + attached.rstrip("\n").split("\n") + ["", "--" + boundary + "--", ""]
    return out + "\r\n".join(tail).encode("ascii")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    maildir = sys.argv[1]
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    mails = [plain(n + 1, *m) for n, m in enumerate(MESSAGES)]
    mails.append(with_attachment(len(mails) + 1))
    for n, data in enumerate(mails, 1):
        # Increasing names keep this order as the server's order.
        name = "%d.M%dP1.mavodemo" % (1700000000 + n, n)
        with open(os.path.join(maildir, "new", name), "wb") as f:
            f.write(data)
    print(len(mails))


if __name__ == "__main__":
    main()
