// Regular expressions of the GUI application (Perl-compatible syntax). Patterns
// come from provisioning files, so every match runs under match and depth limits.
#pragma once

// 0 when the whole text matches the pattern, 1 when it does not, -1 when the
// pattern does not compile or the match hit a limit.
int regExp_IsMatchedExact(const char* pattern, const char* text);

// When the whole text matches, writes the replacement ($1.. refer to groups of
// the match) into buf, which holds size bytes and is always terminated.
// 0 replaced, 1 no match, -1 bad pattern or replacement, a limit hit, or a
// result longer than size - 1 (buf then holds "").
int regExp_Replace(const char* pattern, const char* text, const char* replacement, char* buf, int size);
