#!/bin/sh
# Each case must exit non-zero with its message and print no transcript.
host="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch/seed" && : > "$scratch/file"
scratch=$(cd "$scratch" && pwd -P)
script="$scratch/empty.script"
: > "$script"
fails=0

check() {  # expected message, then the arguments (env via LOGIC_HOST_ROOT in $root_env)
    want="$1"
    shift
    out=$(cd / && env ${root_env:+LOGIC_HOST_ROOT="$root_env"} "$host" "$@" "$script" 2>&1)
    rc=$?
    if [ "$rc" -eq 0 ] || ! printf '%s\n' "$out" | grep -qF "$want" || printf '%s\n' "$out" | grep -q '^root:'; then
        echo "FAIL: phone-host $* (rc $rc), wanted \"$want\":"
        printf '%s\n' "$out" | sed 's/^/    /'
        fails=1
    fi
}

check "refused root folder /.: resolves to /" --root /.
check "refused root folder /tmp/..: resolves to /" --root /tmp/..
check "refused root folder a/../..: not a folder" --root a/../..
check "refused root folder $scratch/seed/../../../../../../../../../..: resolves to /" \
    --root "$scratch/seed/../../../../../../../../../.."
check "refused root folder $scratch/missing: not a folder" --root "$scratch/missing"
check "refused root folder $scratch/file: not a folder" --root "$scratch/file"
root_env=/. check "refused root folder /.: resolves to /"
root_env=
check "seed $scratch/missing is not a folder" --fresh "$scratch/roots" --seed "$scratch/missing"
check "seed $scratch/file is not a folder" --fresh "$scratch/roots" --seed "$scratch/seed" --seed "$scratch/file"
[ ! -e "$scratch/roots" ] || { echo "FAIL: a root was made for a bad seed"; fails=1; }

# The good spellings still run.
out=$("$host" --root "$scratch/seed/." "$script" 2>&1) || { echo "FAIL: good root refused: $out"; fails=1; }
printf '%s\n' "$out" | grep -qx "root: $scratch/seed" || { echo "FAIL: root not canonical: $out"; fails=1; }

[ "$fails" -eq 0 ] && echo "every bad root and seed refused"
exit "$fails"
