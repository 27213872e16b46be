// Script commands of the voice channel:
//   voice ring PATH | stop-ring | default-ring | tone TONE MS [CHANNEL] | stop-tone
//   | key CODE | volume VOLUME TYPE [save]
#include <climits>

#include "logic_start.h"

#ifdef HAVE_VOICE_CHANNEL
#include "voice_api.h"
#endif

namespace hostapp {

#ifdef HAVE_VOICE_CHANNEL
namespace {

// Maps the words after "voice" to one call of the voice API. Run picks the branch by subcommand
// and word count and converts numbers with Int, so a call is made only after its words have been
// accepted. When no form fits, Run returns false and the handler reports this text as the error.
const char* const kUsage =
    "voice ring PATH | voice stop-ring | voice default-ring | voice tone TONE MS [CHANNEL] | voice stop-tone | "
    "voice key CODE | voice volume VOLUME TYPE [save]";

// v is written only on success; the int limits given to ParseNumber are what let the cast keep the
// value.
bool Int(const std::string& word, int& v) {
    long long n;
    if (!ParseNumber(word, n, INT_MIN, INT_MAX)) return false;
    v = (int)n;
    return true;
}

bool Run(const std::vector<std::string>& w) {
    // With no words, sub is empty, matches no branch and ends in the usage error.
    const std::string& sub = w.empty() ? std::string() : w[0];
    size_t n = w.size();
    int a = 0, b = 0, c = 0;
    if (sub == "ring" && n == 2) {
        voice_PlayRing(w[1]);
    } else if (sub == "stop-ring" && n == 1) {
        voice_StopRing();
    } else if (sub == "default-ring" && n == 1) {
        // Without CHANNEL, c keeps its 0: "tone 5 200" passes 5, 200 and channel mode 0.
        voice_PlayDefaultRing();
    } else if (sub == "tone" && (n == 3 || n == 4) && Int(w[1], a) && Int(w[2], b) && (n == 3 || Int(w[3], c))) {
        voice_PlayTone((TONE_TYPE)a, b, (CHANNEL_MODE)c, 1);
    } else if (sub == "stop-tone" && n == 1) {
        voice_StopTone(TONE_NONE);
    } else if (sub == "key" && n == 2 && Int(w[1], a)) {
        voice_OnChannelKeyPress(a);
    } else if (sub == "volume" && (n == 3 || (n == 4 && w[3] == "save")) && Int(w[1], a) && Int(w[2], b)) {
        // A fourth word can only be "save" here, so the word count serves as the save flag.
        voice_SetVolume(a, (VOLUME_TYPE)b, n == 4);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void DefineVoiceCommands(Script& s) {
    s.Define("voice", 4, {}, [](Args& a, std::string& error) {
        if (Run(a.words)) return true;
        error = kUsage;
        return false;
    });
}
#else
void DefineVoiceCommands(Script&) {}
#endif

}  // namespace hostapp
