/*
 * Turns the raw JSON text of a translation service into one outcome and one text. Each reader
 * parses the reply, looks for the service's own error first, then joins the strings of its result
 * list in order. A reply that does not parse, or has no array where the list belongs, comes back
 * as NotAReply. Nothing is kept between calls.
 */
#include "online/TranslationReply.h"

#include <json/json.h>

#include <memory>

namespace {

constexpr int kMaxErrorChars = 200;

bool ParseJson(const std::string& reply, Json::Value* root)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // A top-level array or bare value is refused too, so the readers may call isMember on the root
    // directly.
    return reader->parse(reply.data(), reply.data() + reply.size(), root, &errors) && root->isObject();
}

QString JsonText(const Json::Value& v)
{
    // A code sent as the number 52000 or as the string "52000" gives the same text here. Arrays
    // and objects must not reach asString, which throws on them.
    if (v.isString() || v.isNumeric() || v.isBool()) {
        const std::string s = v.asString();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    return QString();
}

// A member of an object; a null value when v is no object or lacks it. (Indexing a value that is
// not an object throws inside the JSON library, and a reply may nest anything anywhere.)
const Json::Value& Member(const Json::Value& v, const char* name)
{
    // Static because the function returns a reference, which has to outlive the call.
    static const Json::Value none;
    return v.isObject() && v.isMember(name) ? v[name] : none;
}

TranslationReply Translated(const QString& text) { return {TranslationReply::Translated, text}; }
TranslationReply ServiceError(const QString& what)
{
    return {TranslationReply::ServiceError, what.left(kMaxErrorChars)};
}
TranslationReply NotAReply() { return {}; }

} // namespace

TranslationReply ReadGoogleReply(const std::string& reply)
{
    Json::Value root;
    if (!ParseJson(reply, &root))
        return NotAReply();
    const Json::Value& err = Member(root, "error");
    // An error object without a message is still a service error, with empty text.
    if (err.isObject())
        return ServiceError(JsonText(Member(err, "message")));
    const Json::Value& list = Member(Member(root, "data"), "translations");
    if (!list.isArray())
        return NotAReply();
    QString out;
    for (const Json::Value& item : list)
        out += JsonText(Member(item, "translatedText"));
    return Translated(out);
}

TranslationReply ReadBaiduReply(const std::string& reply)
{
    Json::Value root;
    if (!ParseJson(reply, &root))
        return NotAReply();
    // Code 52000 means success, so such a reply goes on to its result list.
    if (root.isMember("error_code") && JsonText(Member(root, "error_code")) != QLatin1String("52000")) {
        QString what = JsonText(Member(root, "error_code"));
        const QString message = JsonText(Member(root, "error_msg"));
        if (!message.isEmpty())
            what += QStringLiteral(" ") + message;
        return ServiceError(what);
    }
    const Json::Value& list = Member(root, "trans_result");
    if (!list.isArray())
        return NotAReply();
    QString out;
    // An item that is no object adds nothing, not even a line end.
    for (const Json::Value& item : list)
        if (item.isObject())
            out += JsonText(Member(item, "dst")) + QStringLiteral("\r\n");
    return Translated(out);
}

TranslationReply ReadYoudaoReply(const std::string& reply)
{
    Json::Value root;
    if (!ParseJson(reply, &root))
        return NotAReply();
    const QString code = JsonText(Member(root, "errorCode"));
    // A reply without "errorCode" is judged by its list alone.
    if (!code.isEmpty() && code != QLatin1String("0"))
        return ServiceError(code);
    const Json::Value& list = Member(root, "translation");
    if (!list.isArray())
        return NotAReply();
    QString out;
    for (const Json::Value& item : list)
        out += JsonText(item);
    return Translated(out);
}
