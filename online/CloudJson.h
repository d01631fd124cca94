#pragma once
// The cloud service's conventions: compact sorted JSON request bodies, the reply envelope read
// with its types checked, and endpoint addresses with their query values percent-encoded.
#include <QString>
#include <json/value.h>
#include <string>
#include <utility>
#include <vector>

namespace online {

// The expired-token code of the envelope.
constexpr int kCodeTokenExpired = 1003;

// Compact JSON (no blanks, keys in ascending order, UTF-8 as is) and one line feed.
std::string WriteCompactJson(const Json::Value& value);

struct CloudReply {
    bool successful = false;
    int code = 0;
    std::string message;
    Json::Value data; // an object, a text (a nonce, task id or address), or null when there is none
};

// Reads a reply's envelope. False when the text is not a JSON object or a member has the wrong
// type; reply.successful then stays false. A missing or null member reads as empty, 0 or false.
bool ParseCloudReply(const std::string& text, CloudReply& reply);

// Type-checked members of a reply's objects: a missing or null member gives the empty value and
// true; a member of another type gives false.
bool ReadJsonString(const Json::Value& object, const char* key, std::string& out);
bool ReadJsonInt(const Json::Value& object, const char* key, long long& out);
bool ReadJsonBool(const Json::Value& object, const char* key, bool& out);

// CloudApiBase() + path, with "?name=value&..." appended, every value percent-encoded.
QString CloudUrl(const QString& path, const std::vector<std::pair<QString, QString>>& query = {});

} // namespace online
