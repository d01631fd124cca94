#include "online/CloudJson.h"

#include "online/Endpoints.h"

#include <QUrl>
#include <climits>
#include <exception>
#include <json/reader.h>
#include <json/writer.h>
#include <memory>

namespace online {

std::string WriteCompactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    // Objects keep their members in key order, so the text is sorted already.
    return Json::writeString(builder, value) + "\n";
}

namespace {

// A member of the wanted type into out; missing or null gives the empty value. isOfType and
// take are Json::Value's own test and reader of that type.
template <typename T>
bool ReadMember(const Json::Value& object, const char* key, T& out, bool (Json::Value::*isOfType)() const,
                T (Json::Value::*take)() const)
{
    out = T();
    if (!object.isObject())
        return object.isNull();
    const Json::Value& v = object[key];
    if (v.isNull())
        return true;
    if (!(v.*isOfType)())
        return false; // for numbers: strings, fractions and values out of range alike
    out = (v.*take)();
    return true;
}

} // namespace

bool ReadJsonString(const Json::Value& object, const char* key, std::string& out)
{
    return ReadMember<std::string>(object, key, out, &Json::Value::isString, &Json::Value::asString);
}

bool ReadJsonInt(const Json::Value& object, const char* key, long long& out)
{
    Json::Int64 value = 0;
    const bool ok = ReadMember<Json::Int64>(object, key, value, &Json::Value::isInt64, &Json::Value::asInt64);
    out = value;
    return ok;
}

bool ReadJsonBool(const Json::Value& object, const char* key, bool& out)
{
    return ReadMember<bool>(object, key, out, &Json::Value::isBool, &Json::Value::asBool);
}

bool ParseCloudReply(const std::string& text, CloudReply& reply)
{
    reply = CloudReply();
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // The reader throws, rather than fails, when nesting passes the stack limit.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
            return false;
    } catch (const std::exception&) {
        return false;
    }
    bool successful = false;
    long long code = 0;
    std::string message;
    if (!ReadJsonBool(root, "successful", successful) || !ReadJsonInt(root, "code", code) ||
        !ReadJsonString(root, "message", message))
        return false;
    // "data" is an object, or a bare text where the result is one value (a nonce, a task id, an
    // address).
    const Json::Value& data = root["data"];
    if (!data.isNull() && !data.isObject() && !data.isString())
        return false;
    if (code < INT_MIN || code > INT_MAX)
        return false;
    reply.successful = successful;
    reply.code = int(code);
    reply.message = std::move(message);
    reply.data = data;
    return true;
}

QString CloudUrl(const QString& path, const std::vector<std::pair<QString, QString>>& query)
{
    QString url = CloudApiBase() + path;
    char separator = '?';
    for (const auto& [name, value] : query) {
        url += QLatin1Char(separator) + name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
        separator = '&';
    }
    return url;
}

} // namespace online
