#!/bin/sh
# Fails when logic sources call the C library's or the XML libraries' file
# functions directly instead of the plat_fs wrappers.
dir="$1"
[ -d "$dir" ] || exit 0
hits=$(grep -rnE '(^|[^A-Za-z_:.>])(fopen|opendir|remove|rename|unlink|mkdir|system)[[:space:]]*\(|\.(load_file|save_file|LoadFile|SaveFile)[[:space:]]*\(' \
        --include='*.cpp' --include='*.h' "$dir" | grep -v 'lint: allow')
if [ -n "$hits" ]; then
    echo "raw file or command calls in the logic (use plat_fs / plat_proc):"
    echo "$hits"
    exit 1
fi
echo "no raw file access"
