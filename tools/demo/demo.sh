#!/usr/bin/env bash
# The demo: a private dovecot with sample Japanese mail, an SMTP sink that
# keeps what it receives, and the program on a sandbox profile and home
# directory, everything under ~/.cache/mavo3-demo (recreated on every run).
# Everything started here ends when the program ends.
#
#   demo.sh PROGRAM [ARG...]
#
# The login is "demo", the password "mavo3-demo". The same mailbox is served
# by POP3 and IMAP; the profile receives by POP3, or by IMAP when
# MAVO3_DEMO_PROTOCOL is "imap" (the "詳細設定" dialog switches either way).
# The program runs with
# XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and
# XDG_RUNTIME_DIR inside the sandbox (so the real profile, saved passwords
# and a running instance are never touched), on a D-Bus session of its own
# when dbus-run-session is there; MAVO3_DEMO_PROFILE names its profile.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: demo.sh PROGRAM [ARG...]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
demo=${MAVO3_DEMO_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mavo3-demo}
user=demo
password=mavo3-demo

case "$demo" in
    */mavo3-demo) ;;
    *) echo "demo.sh: the demo directory must end in /mavo3-demo: $demo" >&2; exit 2 ;;
esac
rm -rf -- "$demo"
mkdir -p "$demo"/{dovecot/run,dovecot/state,smtp,config/mavo3,data,cache,state,runtime,home}
chmod 700 "$demo/runtime"

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
pop3_port=$(free_port)
smtp_port=$(free_port)
while [ "$smtp_port" = "$pop3_port" ]; do smtp_port=$(free_port); done
imap_port=$(free_port)
while [ "$imap_port" = "$pop3_port" ] || [ "$imap_port" = "$smtp_port" ]; do imap_port=$(free_port); done
protocol=0
[ "${MAVO3_DEMO_PROTOCOL:-pop3}" = imap ] && protocol=1

# The system's Python has the Debian packages (aiosmtpd).
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "${mail:-}" ] && [ "$mail" != "${d:-}/mail" ]; then
        rm -rf -- "$mail"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

wait_port() {  # port pid
    local i
    for i in $(seq 1 150); do
        if python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2)' \
            "$1" 2>/dev/null; then
            return 0
        fi
        kill -0 "$2" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The mail server: dovecot in the foreground, POP3 and IMAP, one static
# password.
d=$demo/dovecot
mail=$d/mail
mail_uid=$(id -u) mail_gid=$(id -g)
internal_user=$(id -un) internal_group=$(id -gn) login_user=$(id -un)
if [ "$mail_uid" -eq 0 ]; then
    # dovecot runs no mail process as root, and its "dovecot" account cannot
    # reach root's home: the mailbox lives in a directory of its own below
    # /tmp while the demo runs.
    mail_uid=$(id -u dovecot) mail_gid=$(id -g dovecot)
    internal_user=dovecot internal_group=dovecot login_user=dovenull
    mail=$(mktemp -d /tmp/mavo3-demo-mail.XXXXXX)
    chmod 711 "$mail"
    echo "$mail" > "$d/mail.path"
fi
python3 "$root/tools/demo/sample_mail.py" "$mail/$user/Maildir" >/dev/null
[ "$(id -u)" -ne 0 ] || chown -R "$mail_uid:$mail_gid" "$mail/$user"
cat > "$d/dovecot.conf" <<CONF
base_dir = $d/run
state_dir = $d/state
log_path = $d/dovecot.log
protocols = pop3 imap
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain
default_internal_user = $internal_user
default_internal_group = $internal_group
default_login_user = $login_user
first_valid_uid = $mail_uid
mail_location = maildir:$mail/%u/Maildir
passdb {
  driver = static
  args = password=$password
}
userdb {
  driver = static
  args = uid=$mail_uid gid=$mail_gid home=$mail/%u
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = $pop3_port
  }
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = $imap_port
  }
}
namespace inbox {
  inbox = yes
  separator = /
  mailbox Trash {
    auto = create
    special_use = \Trash
  }
  mailbox Sent {
    auto = create
    special_use = \Sent
  }
}
mailbox_idle_check_interval = 1 secs
service anvil {
  chroot =
}
CONF
dovecot -F -c "$d/dovecot.conf" >"$d/stdout.log" 2>&1 &
pids+=($!)
echo "$!" > "$demo/dovecot.pid"
{ wait_port "$pop3_port" "$!" && wait_port "$imap_port" "$!"; } ||
    { echo "demo.sh: dovecot did not start:" >&2; cat "$d"/*.log >&2; exit 1; }

# The SMTP sink: keeps every message it accepts as NNNN.eml in smtp/.
"$python" "$root/tests/mailnet/smtp_sink.py" "$smtp_port" "$demo/smtp" >"$demo/smtp.log" 2>&1 &
pids+=($!)
echo "$!" > "$demo/smtp.pid"
wait_port "$smtp_port" "$!" || { echo "demo.sh: the SMTP sink did not start:" >&2; cat "$demo/smtp.log" >&2; exit 1; }

# The profile: Shift_JIS text, pointed at both servers.
profile=$demo/config/mavo3/MAVO3.INI
python3 - "$profile" "$pop3_port" "$smtp_port" "$demo/home" "$imap_port" "$protocol" <<'PY'
import sys
path, pop3, smtp, home, imap, protocol = sys.argv[1:]
# The IMAP keys: the server's port, the password in the clear (loopback).
text = ("[Host]\r\nServer=127.0.0.1\r\nUserName=demo\r\nMailAdr=demo@example.jp\r\n"
        "RealUserName=デモ 太郎\r\nPop3Port=%s\r\nSmtpPort=%s\r\nTimeout=30\r\n"
        "Protocol=%s\r\nImapPort=%s\r\nImapAuth=2\r\nImapSentCopy=1\r\n"
        "[User]\r\nHomeDir=%s\r\nMailChkTime=3\r\nPostTop=1\r\nMailDel=0\r\n"
        "OutBoxSave=1\r\n" % (pop3, smtp, protocol, imap, home))
with open(path, "wb") as f:
    f.write(text.encode("shift_jis"))
PY

cat <<MSG
Mavo3 demo in $demo
  POP3 127.0.0.1:$pop3_port, IMAP 127.0.0.1:$imap_port (the same mailbox; the profile
  receives by $( [ "$protocol" = 1 ] && echo IMAP || echo POP3 )) and SMTP 127.0.0.1:$smtp_port (sent mail lands in $demo/smtp)
  login "$user", password "$password"
MSG

run=("$@")
if command -v dbus-run-session >/dev/null; then
    run=(dbus-run-session -- "$@")
fi
# A Wayland display is named relative to the runtime directory.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ] &&
    [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
fi
set +e
env XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_CACHE_HOME="$demo/cache" \
    XDG_STATE_HOME="$demo/state" XDG_RUNTIME_DIR="$demo/runtime" MAVO3_DEMO_PROFILE="$profile" \
    "${run[@]}"
status=$?
set -e
exit "$status"
