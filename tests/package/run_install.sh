#!/usr/bin/env bash
# The installed system, run as a person runs it: lays out an installed tree under WORK/root
# (from a build folder with `cmake --install` and DESTDIR, or from a Debian package with
# dpkg-deb), checks its layout, then starts the installed hall headless with no server given. The
# hall must start the installed server with its computer players, keep the secret, store and
# logs in the user's state folder, launch the installed client, and the client must reach a
# started hand. Nothing may be written into the installed tree.
#
#   run_install.sh WORK --build BUILD_DIR
#   run_install.sh WORK --deb PACKAGE.deb
set -uo pipefail

# Absolute: a relative XDG folder is ignored, as the base-directory rules say.
work=$(realpath -m "$1")
source_kind=$2
source=$(realpath -m "$3")

rm -rf "$work"
mkdir -p "$work"
root=$work/root
case $source_kind in
--build) DESTDIR=$root cmake --install "$source" --prefix /usr >"$work/install.log" || {
    cat "$work/install.log"
    exit 1
} ;;
--deb) dpkg-deb -x "$source" "$root" || exit 1 ;;
*)
    echo "usage: run_install.sh WORK (--build BUILD_DIR | --deb PACKAGE.deb)" >&2
    exit 2
    ;;
esac

failures=()
fail() { failures+=("$1"); }

# The layout: programs in the command path, the client in its own folder with its files, the
# sounds at ../common/ from it, the desktop entry and icon, the manual pages.
# The command path's folder: bin/, or games/ as in the Debian package.
bin=bin
[[ -e $root/usr/games/qfpy-hall ]] && bin=games
for f in $bin/qfpy-hall $bin/qfpy-server $bin/qfpy-rules $bin/qfpy-assets libexec/qfpy/client/qfpy; do
    [[ -x $root/usr/$f ]] || fail "no program usr/$f"
done
for f in libexec/qfpy/client/chat.ini libexec/qfpy/client/rules.html libexec/qfpy/common/pk/sys010.wav \
    libexec/qfpy/common/music/majiang.wav share/applications/qfpy-hall.desktop \
    share/icons/hicolor/scalable/apps/qfpy-hall.svg share/man/man1/qfpy-hall.1.gz share/man/man1/qfpy-server.1.gz \
    share/man/man1/qfpy-rules.1.gz share/man/man1/qfpy-assets.1.gz share/doc/qfpy/copyright; do
    [[ -s $root/usr/$f ]] || fail "no file usr/$f"
done
[[ -e $root/usr/$bin/qfpy ]] && fail "the client is in the command path; the hall starts it"
grep -q '^Exec=qfpy-hall --launch$' "$root/usr/share/applications/qfpy-hall.desktop" ||
    fail "the desktop entry does not start the hall"
# Each page says what its program's --help says.
zcat "$root/usr/share/man/man1/qfpy-hall.1.gz" 2>/dev/null | grep -q 'secret\\-file' ||
    fail "the hall's manual page lacks its options"

state=$work/state
data=$work/data
runtime=$(mktemp -d "${TMPDIR:-/tmp}/qfpy-install.XXXXXX")
chmod 700 "$runtime"
# The first hand starts a second after the table fills, not after the server's usual 15 s.
printf 'start_limit_ms = 1000\nbot_delay_ms = 100\n' >"$work/server.conf"
touch "$work/started"
mkfifo "$work/hall.in"

hall_pid=
children=
teardown() {
    exec 3>&- 2>/dev/null
    if [[ -n $hall_pid ]] && kill -0 "$hall_pid" 2>/dev/null; then
        kill -TERM "$hall_pid"
        for _ in $(seq 100); do kill -0 "$hall_pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$hall_pid" 2>/dev/null && kill -KILL "$hall_pid"
    fi
    wait 2>/dev/null
    rm -rf "$runtime"
}
trap teardown EXIT

# The sanitizers' leak reports and offscreen's warnings go to the hall's output, as the client's.
XDG_STATE_HOME=$state XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen \
    "$root/usr/$bin/qfpy-hall" --headless --launch --title "qfpy-install-$$" \
    --server-config "$work/server.conf" <"$work/hall.in" >"$work/hall.out" 2>&1 &
hall_pid=$!
exec 3>"$work/hall.in"

# Connected (771), then a hand started (1127): the installed client logged in to the server the
# hall started, and the computer players joined it.
started=
for _ in $(seq 300); do
    grep -q 'received 1127' "$work/hall.out" && started=1 && break
    kill -0 "$hall_pid" 2>/dev/null || break
    sleep 0.2
done
[[ -n $started ]] || fail "no hand started within 60 s"
grep -q "launched $root/usr/libexec/qfpy/client/qfpy " "$work/hall.out" ||
    fail "the hall did not launch the installed client"
grep -q 'started the game server on port' "$work/hall.out" || fail "the hall did not start a server"
children=$(cat /proc/"$hall_pid"/task/*/children 2>/dev/null)
server_pid=
for pid in $children; do
    [[ $(readlink -f "/proc/$pid/exe") == "$(readlink -f "$root/usr/$bin/qfpy-server")" ]] && server_pid=$pid
done
[[ -n $server_pid ]] || fail "the hall's server is not the installed qfpy-server"

# "quit": the hall ends its client, then its server.
echo quit >&3
for _ in $(seq 100); do kill -0 "$hall_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$hall_pid" 2>/dev/null && fail "the hall did not end on quit"
for pid in $children; do
    kill -0 "$pid" 2>/dev/null && [[ $(cat "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f3) != Z ]] &&
        fail "process $pid, started by the hall, outlived it"
done

# The user's files: a private state folder with the secret, the store and both logs.
[[ $(stat -c %a "$state/qfpy" 2>/dev/null) == 700 ]] || fail "the state folder is not private (0700)"
[[ $(stat -c %a "$state/qfpy/secret" 2>/dev/null) == 600 ]] || fail "the secret is not private (0600)"
[[ -s $state/qfpy/qfpy-server.sqlite ]] || fail "no server store in the state folder"
grep -q 'received 1127' "$state/qfpy/hall.log" 2>/dev/null || fail "no hall log in the state folder"
[[ -s $state/qfpy/server.log ]] || fail "no server log in the state folder"
written=$(find "$root" -newer "$work/started" -not -type d)
[[ -z $written ]] || fail "written into the installed tree: $written"

if ((${#failures[@]})); then
    printf 'FAILED: %s\n' "${failures[@]}"
    for f in "$work/hall.out" "$state/qfpy/server.log"; do
        echo "===== $f"
        cat "$f" 2>/dev/null
    done
    exit 1
fi
echo "the installed hall started the installed server and client; a hand started"
