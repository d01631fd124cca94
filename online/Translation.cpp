/*
 * Turns a text and two language keys into one signed or keyed web request, sends it and appends
 * the translation to the caller's string. TranslateText drives the rest: it takes the
 * configuration from the context or the settings, caps the text, stops at the first missing
 * setting, and lets the builder for the chosen service compose the URL and body. The transfer's
 * code and then the parsed reply decide the outcome, and failures go through Fail, which returns
 * 0. The builders take salt and time as arguments, so equal inputs give equal requests. Loading
 * and saving credentials both walk one table.
 */
#include "online/Translation.h"

#include "app/Language.h"
#include "app/RegProfile.h"
#include "engine/EngineCrypto.h"
#include "online/HttpClient.h"
#include "online/SecretStore.h"
#include "online/TranslationReply.h"
#include "online/TranslationTables.h"
#include "resources/ResourceIds.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include <initializer_list>
#include <memory>

using online::Utf8ToWide;
using online::WideToUtf8;

namespace {

const char* const kSection = "Online\\Translate";

// Each credential a service issues: its former setting, its secret's name, its place in the config.
struct TranslationCredential {
    const char* setting;
    const char* secret;
    // A pointer to member, so that loading and saving can run one loop over differently named
    // fields.
    QString TranslationConfig::*field;
};
// A row here is enough for a credential to be loaded, moved out of the settings and saved. The
// check for missing values in TranslateText names its settings separately and needs its own entry.
const TranslationCredential kCredentials[] = {
    {"GoogleKey", "translate-google-key", &TranslationConfig::googleKey},
    {"BaiduAppId", "translate-baidu-appid", &TranslationConfig::baiduAppId},
    {"BaiduSecret", "translate-baidu-secret", &TranslationConfig::baiduSecret},
    {"YoudaoAppKey", "translate-youdao-appkey", &TranslationConfig::youdaoAppKey},
    {"YoudaoSecret", "translate-youdao-secret", &TranslationConfig::youdaoSecret},
};

QString Text(UINT id) { return LoadLangString("VorelPDF", id); }

// toHex gives lower-case digits; both signatures are sent in this form.
std::string Hex(const QByteArray& digest) { return digest.toHex().toStdString(); }

// The text as sent: at most kMaxTranslateChars characters (a pair of surrogates is one).
QString CapText(const QString& text)
{
    const QList<uint> chars = text.toUcs4();
    if (chars.size() <= kMaxTranslateChars)
        return text;
    // Cutting the UCS-4 form rather than the QString keeps a surrogate pair at the limit whole.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), kMaxTranslateChars);
}

// A reason for a failed transfer.
QString TransferError(int code)
{
    return code == online::HttpNoConnection ? Text(IDS_TRANSLATE_UNREACHABLE) : Text(IDS_TRANSLATE_NO_REPLY);
}

// The name of the first empty setting among pairs (name, value), empty when all are set.
QString MissingSetting(std::initializer_list<std::pair<const char*, const QString*>> values)
{
    // A value of blanks alone counts as missing. The order of the pairs decides which name is
    // reported when several are empty.
    for (const auto& [name, value] : values)
        if (value->trimmed().isEmpty())
            return QString::fromLatin1(name);
    return QString();
}

// Hands the reason to the caller; 0 for TranslateText to return.
int Fail(const TranslationContext* ctx, const QString& error)
{
    // Both the context and its error pointer are optional; without them the caller only sees the
    // 0.
    if (ctx && ctx->error)
        *ctx->error = error;
    return 0;
}

// Only a Translated reply touches result, and it appends, so text already there stays. For a
// service error, reply.text is the service's own message and goes into the reason.
int Finish(const TranslationContext* ctx, const TranslationReply& reply, QString& result)
{
    switch (reply.outcome) {
    case TranslationReply::Translated:
        result += reply.text;
        return 1;
    case TranslationReply::ServiceError:
        return Fail(ctx, Text(IDS_TRANSLATE_SERVICE_ERROR).arg(reply.text));
    case TranslationReply::NotAReply:
        break;
    }
    return Fail(ctx, Text(IDS_TRANSLATE_BAD_REPLY));
}

} // namespace

TranslationConfig LoadTranslationConfig()
{
    CRegProfile p;
    TranslationConfig c;
    c.googleHost = p.GetString(kSection, "GoogleHost", QString());
    c.baiduHost = p.GetString(kSection, "BaiduHost", QString());
    c.youdaoHost = p.GetString(kSection, "YoudaoHost", QString());
    // The credentials are secrets; one an earlier version (or the user) put in the settings moves out.
    for (const TranslationCredential& cred : kCredentials) {
        // A credential still in the settings wins over the stored one; the secret store is read
        // only when the settings have none.
        QString value = online::TakeSecretFromSettings(p, kSection, cred.setting, cred.secret);
        if (value.isEmpty())
            online::LoadSecret(cred.secret, value);
        c.*(cred.field) = value;
    }
    return c;
}

void SaveTranslationConfig(const TranslationConfig& c)
{
    CRegProfile p;
    p.SetString(kSection, "GoogleHost", c.googleHost);
    p.SetString(kSection, "BaiduHost", c.baiduHost);
    p.SetString(kSection, "YoudaoHost", c.youdaoHost);
    for (const TranslationCredential& cred : kCredentials) {
        online::SaveSecret(cred.secret, c.*(cred.field));
        // A value left in the settings would take precedence over the newly saved secret at the
        // next load.
        p.DeleteValue(kSection, cred.setting);
    }
}

std::string PercentEncodeUtf8(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The worst case, with every byte escaped to three characters, so the loop never reallocates.
    out.reserve(text.size() * 3);
    // The bytes must be unsigned: a negative char shifted right would index before kHex. For
    // example, the UTF-8 byte 0xC3 gives 12 and 3, hence "%C3".
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

TranslationRequest BuildGoogleRequest(const TranslationConfig& c, int sourceKey, int targetKey, const QString& text)
{
    const std::string source = WideToUtf8(GetTranslationLanguageCode(kTranslateGoogle, sourceKey));
    const std::string target = WideToUtf8(GetTranslationLanguageCode(kTranslateGoogle, targetKey));
    std::string url = "https://" + WideToUtf8(c.googleHost) +
                      "/language/translate/v2?key=" + PercentEncodeUtf8(WideToUtf8(c.googleKey));
    // A language key with an empty code leaves its parameter out altogether instead of sending it
    // blank.
    if (!source.empty())
        url += "&source=" + source;
    if (!target.empty())
        url += "&target=" + target;
    // The format parameter asks for plain text; the service otherwise treats the text as HTML and
    // may answer with entities.
    url += "&q=" + PercentEncodeUtf8(WideToUtf8(text)) + "&format=text";
    return {url, std::string()};
}

TranslationRequest BuildBaiduRequest(const TranslationConfig& c, int sourceKey, int targetKey, const QString& text,
                                     int salt)
{
    const std::string from = WideToUtf8(GetTranslationLanguageCode(kTranslateBaidu, sourceKey));
    const std::string to = WideToUtf8(GetTranslationLanguageCode(kTranslateBaidu, targetKey));
    const std::string q = WideToUtf8(text);
    const std::string appId = WideToUtf8(c.baiduAppId);
    const std::string saltText = std::to_string(salt);
    // The signature covers the raw UTF-8 text, before percent-encoding, in exactly this order. The
    // id, text and salt must be the same values that go into the body; the secret enters only the
    // digest.
    const std::string signedText = appId + q + saltText + WideToUtf8(c.baiduSecret);
    const std::string sign = Hex(PDSDK_Md5(QByteArray::fromStdString(signedText)));
    TranslationRequest r;
    r.url = "https://" + WideToUtf8(c.baiduHost) + "/api/trans/vip/translate";
    r.body = "appid=" + PercentEncodeUtf8(appId) + "&q=" + PercentEncodeUtf8(q) + "&from=" + from + "&to=" + to +
             "&salt=" + saltText + "&sign=" + sign;
    return r;
}

QString YoudaoSignInput(const QString& text)
{
    const QList<uint> chars = text.toUcs4();
    if (chars.size() <= 20)
        return text;
    const auto* data = reinterpret_cast<const char32_t*>(chars.constData());
    // With 25 characters the result is the first 10, "25" and the last 10, 22 characters in all.
    // Counting in UCS-4 makes a surrogate pair one character in both the length and the cuts.
    return QString::fromUcs4(data, 10) + QString::number(chars.size()) +
           QString::fromUcs4(data + chars.size() - 10, 10);
}

QString MakeYoudaoSalt()
{
    const QUuid g = QUuid::createUuid();
    // The third group is lower-case while the others are upper-case. With the eight bytes that
    // follow, each after a blank, the salt is 42 characters long.
    QString s = QString::asprintf("%08X %04X %04x", unsigned(g.data1), unsigned(g.data2), unsigned(g.data3));
    for (unsigned char b : g.data4)
        s += QString::asprintf(" %02X", unsigned(b));
    return s;
}

TranslationRequest BuildYoudaoRequest(const TranslationConfig& c, int sourceKey, int targetKey, const QString& text,
                                      const QString& salt, long long unixTime)
{
    const std::string from = WideToUtf8(GetTranslationLanguageCode(kTranslateYoudao, sourceKey));
    const std::string to = WideToUtf8(GetTranslationLanguageCode(kTranslateYoudao, targetKey));
    const std::string appKey = WideToUtf8(c.youdaoAppKey);
    const std::string curtime = std::to_string(unixTime);
    // The text enters in its shortened form, but the body carries it whole. Salt and curtime must
    // match the body's values, or the service cannot reproduce the signature.
    const std::string signedText =
        appKey + WideToUtf8(YoudaoSignInput(text)) + WideToUtf8(salt) + curtime + WideToUtf8(c.youdaoSecret);
    const std::string sign = Hex(PDSDK_Sha256(QByteArray::fromStdString(signedText)));
    TranslationRequest r;
    r.url = "https://" + WideToUtf8(c.youdaoHost) + "/api";
    // The salt's blanks are percent-encoded like every other value; the service signs the
    // decoded salt.
    r.body = "q=" + PercentEncodeUtf8(WideToUtf8(text)) + "&from=" + from + "&to=" + to +
             "&appKey=" + PercentEncodeUtf8(appKey) + "&salt=" + PercentEncodeUtf8(WideToUtf8(salt)) + "&sign=" + sign +
             "&signType=v3&curtime=" + curtime;
    return r;
}

int TranslateText(int serviceType, int sourceKey, int targetKey, const QString& text, QString& result,
                  const TranslationContext* ctx)
{
    // Unknown types are turned away before any setting is read, so the final else branches below
    // can only mean Youdao.
    if (serviceType != kTranslateGoogle && serviceType != kTranslateBaidu && serviceType != kTranslateYoudao)
        return Fail(ctx, Text(IDS_TRANSLATE_NO_SERVICE));
    const TranslationConfig loaded = ctx && ctx->config ? TranslationConfig() : LoadTranslationConfig();
    // A reference to either the caller's configuration or the local copy; loaded has to live as
    // long as c. With a configuration in the context, neither the settings nor the secret store is
    // touched.
    const TranslationConfig& c = ctx && ctx->config ? *ctx->config : loaded;
    // Capped before the builders run, so that the signature and the text sent agree.
    const QString sent = CapText(text);
    CTransferCallback* cancel = ctx ? ctx->cancel : nullptr;
    std::string reply;

    if (serviceType == kTranslateGoogle) {
        const QString missing = MissingSetting({{"GoogleHost", &c.googleHost}, {"GoogleKey", &c.googleKey}});
        if (!missing.isEmpty())
            return Fail(ctx, Text(IDS_TRANSLATE_MISSING_SETTING).arg(missing));
        const TranslationRequest r = BuildGoogleRequest(c, sourceKey, targetKey, sent);
        const int code = online::HttpGetText(Utf8ToWide(r.url), QString(), reply, cancel);
        // The reply is parsed only after a completed transfer; any other code becomes a reason and
        // result stays as it was.
        if (code != online::HttpDone)
            return Fail(ctx, TransferError(code));
        return Finish(ctx, ReadGoogleReply(reply), result);
    }

    const std::string formType = serviceType == kTranslateBaidu ? "application/x-www-form-urlencoded;charset=UTF-8"
                                                                : "application/x-www-form-urlencoded";
    TranslationRequest r;
    if (serviceType == kTranslateBaidu) {
        const QString missing = MissingSetting(
            {{"BaiduHost", &c.baiduHost}, {"BaiduAppId", &c.baiduAppId}, {"BaiduSecret", &c.baiduSecret}});
        if (!missing.isEmpty())
            return Fail(ctx, Text(IDS_TRANSLATE_MISSING_SETTING).arg(missing));
        // The upper bound is exclusive, so the random salt runs from 0 to 32767.
        const int salt = ctx && ctx->baiduSalt ? ctx->baiduSalt() : int(QRandomGenerator::global()->bounded(32768));
        r = BuildBaiduRequest(c, sourceKey, targetKey, sent, salt);
    } else {
        const QString missing = MissingSetting(
            {{"YoudaoHost", &c.youdaoHost}, {"YoudaoAppKey", &c.youdaoAppKey}, {"YoudaoSecret", &c.youdaoSecret}});
        if (!missing.isEmpty())
            return Fail(ctx, Text(IDS_TRANSLATE_MISSING_SETTING).arg(missing));
        const QString salt = ctx && ctx->youdaoSalt ? ctx->youdaoSalt() : MakeYoudaoSalt();
        // Read just before the request is built, because the time is part of both the signature
        // and the body.
        const long long now = ctx && ctx->unixTime ? ctx->unixTime() : QDateTime::currentSecsSinceEpoch();
        r = BuildYoudaoRequest(c, sourceKey, targetKey, sent, salt, now);
    }
    const int code = online::HttpPostForm(Utf8ToWide(r.url), formType, r.body, reply, cancel);
    if (code != online::HttpDone)
        return Fail(ctx, TransferError(code));
    return Finish(ctx, serviceType == kTranslateBaidu ? ReadBaiduReply(reply) : ReadYoudaoReply(reply), result);
}
