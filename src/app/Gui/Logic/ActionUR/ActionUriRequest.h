// The request text of a remote command message, read from its extra data.
#pragma once

#include <list>
#include <string>

namespace NS_AU {

// Longest part of the extra data that is read; the rest is ignored.
constexpr int kActionUriMaxText = 260;

// Reads at most kActionUriMaxText bytes of data (never past size, and not
// past a NUL), cuts off the sender address after "&RIP=" into sender, keeps
// what follows "key=" (trimmed of blanks) and splits it at ";" into commands.
// False when no command text is left.
bool ParseActionUriRequest(const void* data, int size, std::string& sender, std::list<std::string>& commands);

}  // namespace NS_AU
