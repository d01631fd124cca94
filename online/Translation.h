#pragma once
// Translation of a piece of text through one of three online services. Each call makes one
// request, blocks its thread until the service answers (or the time limits end it) and may run
// on any thread; calls share nothing. The services' hosts and the credentials each service
// issues are the user's settings (section "Online\Translate"); none come with the program.
#include <QString>

#include <functional>
#include <string>

class CTransferCallback;

// Where the requests go and what signs them.
struct TranslationConfig {
    QString googleHost, googleKey;                  // type 1: key 39 characters
    QString baiduHost, baiduAppId, baiduSecret;     // type 4: application id, secret key
    QString youdaoHost, youdaoAppKey, youdaoSecret; // type 6: application key, secret
};
// The hosts from the settings of section "Online\Translate" (GoogleHost, BaiduHost, YoudaoHost);
// the keys and secrets from the secret store (SecretStore.h). Credentials found in that section
// (GoogleKey, BaiduAppId, BaiduSecret, YoudaoAppKey, YoudaoSecret: where earlier versions kept
// them) are moved into the secret store on the way.
TranslationConfig LoadTranslationConfig();
void SaveTranslationConfig(const TranslationConfig& config);

// What a call may be given besides its arguments: the random parts and the clock (tests fix
// them), a cancel check, and where the reason of a failure goes.
struct TranslationContext {
    std::function<int()> baiduSalt;            // 0 .. 32767; empty: random
    std::function<QString()> youdaoSalt;       // empty: a new GUID
    std::function<long long()> unixTime;       // seconds; empty: now
    CTransferCallback* cancel = nullptr;       // ends the transfer when it says so
    QString* error = nullptr;                  // a user-readable reason on failure
    const TranslationConfig* config = nullptr; // empty: LoadTranslationConfig()
};

// The longest text sent, in characters; a longer one is cut there.
constexpr int kMaxTranslateChars = 5000;

// Translates text from the source to the target language key; appends the translation to
// result. Non-zero when the result may be shown; 0 on any failure (a missing setting, no
// answer, an error answer, a reply that does not parse) and for service types without a client.
int TranslateText(int serviceType, int sourceKey, int targetKey, const QString& text, QString& result,
                  const TranslationContext* context = nullptr);

// Every byte other than ASCII letters, digits and "-_.~" as "%XX" (upper-case hex).
std::string PercentEncodeUtf8(const std::string& text);

// The requests as they go on the wire, for a given salt and time.
struct TranslationRequest {
    std::string url;
    std::string body; // empty for the GET
};
TranslationRequest BuildGoogleRequest(const TranslationConfig& c, int sourceKey, int targetKey, const QString& text);
TranslationRequest BuildBaiduRequest(const TranslationConfig& c, int sourceKey, int targetKey, const QString& text,
                                     int salt);
TranslationRequest BuildYoudaoRequest(const TranslationConfig& c, int sourceKey, int targetKey, const QString& text,
                                      const QString& salt, long long unixTime);
// The signed form of a text for the SHA-256 service: the text when it has at most 20
// characters, else its first 10, its length and its last 10 (characters, not bytes).
QString YoudaoSignInput(const QString& text);
// A GUID in the salt's format ("%08X %04X %04x %02X ..." with the blanks kept).
QString MakeYoudaoSalt();
