#!/bin/sh
# Exit statuses of config-translate by its arguments.
tool="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch/root/config/user" "$scratch/root/phone/factory/user"
: > "$scratch/file"
root=$(cd "$scratch/root" && pwd -P)
printf '[PhoneSetting]\nEnLock=0\n' > "$root/config/user/user.ini"
printf '[PhoneSetting]\nEnLock=0\n' > "$root/phone/factory/user/user.ini"
fails=0

check() {  # wanted status, wanted text on standard error/out ("" none), then the arguments
    want="$1"
    text="$2"
    shift 2
    out=$(cd / && env -u LOGIC_HOST_ROOT ${root_env:+LOGIC_HOST_ROOT="$root_env"} "$tool" "$@" 2>&1)
    rc=$?
    if [ "$rc" -ne "$want" ] || { [ -n "$text" ] && ! printf '%s\n' "$out" | grep -qF "$text"; }; then
        echo "FAIL: config-translate $* (rc $rc, wanted $want and \"$text\"):"
        printf '%s\n' "$out" | sed 's/^/    /'
        fails=1
    fi
}

check 2 "[all|dev|pwd]" --root "$root"
check 2 "[all|dev|pwd]" --root "$root" xyz
check 2 "[all|dev|pwd]" --root "$root" all pwd
check 0 "[all|dev|pwd]" --help
check 2 "no root folder" pwd
check 2 "no root folder" --root / pwd
check 2 "not a folder" --root "$scratch/file" pwd
check 2 "not a folder" --root "$scratch/missing" pwd
check 0 "" --root "$root" pwd
check 0 "" --root "$root" all
check 0 "" --root "$root" dev
root_env="$root" check 0 "" pwd
# The switch at the most verbose level logs neither the password nor its cipher text.
mkdir -p "$root/config/user/voip"
printf '[account]\nPassword=s3cret-1\n' > "$root/config/user/voip/sipAccount0.cfg"
printf '[PhoneSetting]\nEnLock=1\n' > "$root/phone/factory/user/user.ini"
log=$(cd / && LOGIC_LOG_LEVEL=7 "$tool" --root "$root" pwd 2>&1)
rc=$?
sealed=$(sed -n 's/^Password=v1:\(.*\)/\1/p' "$root/config/user/voip/sipAccount0.cfg")
if [ "$rc" -ne 0 ] || [ -z "$sealed" ] || printf '%s\n' "$log" | grep -qF -e s3cret-1 -e "$sealed"; then
    echo "FAIL: the password switch (rc $rc, stored \"$sealed\"):"
    printf '%s\n' "$log" | sed 's/^/    /'
    fails=1
fi
# A missing factory settings file is a failed step.
rm "$root/phone/factory/user/user.ini"
check 1 "" --root "$root" pwd
exit $fails
