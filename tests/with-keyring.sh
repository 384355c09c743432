#!/bin/sh
# Runs a test in its own D-Bus session with a fresh, unlocked gnome-keyring, in a home of its
# own so that no real keyring is touched. Without them the test runs as it is and skips.
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
if command -v dbus-run-session >/dev/null 2>&1 && command -v gnome-keyring-daemon >/dev/null 2>&1; then
    # The keyring daemon ends with the session.
    dbus-run-session -- sh -c '
        printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
        exec "$@"' sh "$@"
else
    "$@"
fi
status=$?
rm -rf "$home"
exit $status
