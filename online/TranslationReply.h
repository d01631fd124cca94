#pragma once
// Readers of the three translation services' replies. They use nothing but the text they are
// given (no settings, no language strings, no widgets), so any thread, and the fuzzer, can call them.
#include <QString>

#include <string>

struct TranslationReply {
    enum Outcome { Translated, NotAReply, ServiceError };
    Outcome outcome = NotAReply;
    // Translated: the translation. ServiceError: the service's code and message, at most 200
    // characters. NotAReply: empty.
    QString text;
};

// Google: {"data":{"translations":[{"translatedText":...}, ...]}} or {"error":{"message":...}}.
TranslationReply ReadGoogleReply(const std::string& reply);
// Baidu: {"trans_result":[{"dst":...}, ...]} (one line each, ended by "\r\n"), or "error_code"
// other than 52000 with "error_msg".
TranslationReply ReadBaiduReply(const std::string& reply);
// Youdao: {"translation":[...], "errorCode":"0"}; any other "errorCode" is an error.
TranslationReply ReadYoudaoReply(const std::string& reply);
