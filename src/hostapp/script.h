// Line-based scenario scripts: stimuli to the logic and checks of what it did.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rir/rir_types.h"

namespace hostapp {

struct Args {
    std::vector<std::string> words;             // positional tokens (quotes removed)
    std::map<std::string, std::string> fields;  // name=value tokens (quotes removed)
    std::string raw;                            // the line after the command word
    std::string heredoc;                        // body of a "<<END" block
    bool Has(const std::string& k) const { return fields.count(k) != 0; }
    std::string Field(const std::string& k, const std::string& def = "") const;
};

class Script {
public:
    // A command: returns false with an error text when the line is wrong.
    using Command = std::function<bool(Args&, std::string& error)>;

    explicit Script(std::ostream& out);
    // A command that takes any words and no name= fields.
    void Define(const std::string& name, Command fn);
    // A command that takes at most maxWords words and the name= fields listed;
    // a line with more words or another field is refused before it runs.
    void Define(const std::string& name, size_t maxWords, std::vector<std::string> fields, Command fn);

    // The next line of the script; false at its end.
    using LineSource = std::function<bool(std::string& line)>;

    // Runs every line; returns the number of failures (expects and bad lines).
    int Run(std::istream& in, const std::string& sourceName);
    int Run(const LineSource& next, const std::string& sourceName);
    int passed() const { return passed_; }
    int failed() const { return failed_; }
    bool quiet() const { return quiet_; }

    // Checks, also for commands defined outside.
    void Check(bool ok, const std::string& what);
    // The answer of the last synchronous message, for expect-reply.
    void SetLastReply(bool answered, int value) {
        lastReplyValid_ = true;
        lastAnswered_ = answered;
        lastReply_ = value;
    }

private:
    struct Entry {
        Command fn;
        size_t maxWords = SIZE_MAX;
        std::vector<std::string> fields;
    };
    void CheckAt(int line, bool ok, const std::string& what);
    bool Execute(const std::string& line, const LineSource& next, std::string& error);
    bool ParseArgs(const Entry& cmd, const std::vector<std::string_view>& toks, const LineSource& next, Args& a,
                   std::string& error);
    bool Expect(const std::string& pattern, std::string& error);
    bool ExpectNone(const std::string& pattern, std::string& error);

    std::ostream& out_;
    std::map<std::string, Entry> commands_;
    uint64_t cursor_ = 0;    // expect searches events after this
    uint64_t stimulus_ = 0;  // events since the last stimulus, for expect-none
    int passed_ = 0, failed_ = 0;
    bool quiet_ = false;
    int line_ = 0;
    std::string source_;
    bool lastReplyValid_ = false;
    int lastReply_ = 0;
    bool lastAnswered_ = false;

    friend void DefinePlatformCommands(Script& s);
};

// A number: decimal or 0x hexadecimal, '-' before a negative one ("010" is
// ten). False when the word is not one or lies outside [lo, hi].
bool ParseNumber(const std::string& s, long long& out, long long lo = LLONG_MIN, long long hi = LLONG_MAX);
// A message id: a number of 32 bits or a name of the catalogue ("VPM_MSG_RING").
bool ParseMessageId(const std::string& word, UINT& id);
// A C-escaped text ("\n", "\0", "\x41").
std::string Unescape(const std::string& quoted);
// The extra bytes of a message from text="..." or hex=... fields.
bool ParsePayload(const Args& a, std::string& bytes, std::string& error);

// Script variables: "${name}" in a line becomes the value set here (an
// unknown name fails the line).
void SetVariable(const std::string& name, const std::string& value);
bool ExpandVariables(const std::string& line, std::string& out, std::string& error);

// A line of the transcript from the script itself (a "stimulus" event).
void Note(const std::string& text);

// The commands every build has (the platform's own); the host program adds the logic's.
void DefinePlatformCommands(Script& s);

}  // namespace hostapp
