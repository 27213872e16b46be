#!/bin/sh
# Fails when logic sources call the C library's or the XML libraries' file
# functions, or start commands, directly instead of the plat_fs / plat_proc
# wrappers. A call counts bare, as ::name or as std::name; member calls and
# other namespaces' functions do not.
dir="$1"
[ -d "$dir" ] || exit 0
pre='(^|[^A-Za-z0-9_:.>])'
names='fopen|opendir|rename|unlink|mkdir|system|popen|open|exec(l|lp|le|v|vp|vpe|ve)|fexecve'
# std::remove with more than one argument is the algorithm, not the file call.
hits=$(grep -rnE \
        -e "$pre(std::|::)?($names)[[:space:]]*\(" \
        -e "$pre(::)?remove[[:space:]]*\(" \
        -e "${pre}std::remove[[:space:]]*\(([^(),]|\([^()]*\))*\)" \
        -e "$pre(std::)?ofstream([^A-Za-z0-9_]|$)" \
        -e '\.(load_file|save_file|LoadFile|SaveFile)[[:space:]]*\(' \
        --include='*.cpp' --include='*.h' "$dir" | grep -v 'lint: allow')
if [ -n "$hits" ]; then
    echo "raw file or command calls in the logic (use plat_fs / plat_proc):"
    echo "$hits"
    exit 1
fi
echo "no raw file access"
