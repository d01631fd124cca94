/*
 * Decides locally whether a typed account has the form of a phone number or an e-mail address,
 * then asks the cloud service about it or has it send a code. The functions share no state. The
 * two that use the network block until the request ends, and they keep a missing answer
 * (Unreachable) apart from a negative or unreadable one (Refused).
 */
#include "online/AccountRules.h"

#include "online/CloudJson.h"
#include "online/HttpClient.h"
#include "resources/ResourceIds.h"

namespace online {
namespace {

bool IsLowerAlnum(QChar c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// One flag enforces all the rules for marks: "a.b" passes, "a..b" fails at the second dot, and
// "ab_" fails at the final return because the last character was a mark.
bool IsValidLocalPart(const QString& local)
{
    if (local.size() < 2 || local.size() > 30)
        return false;
    bool lastWasMark = true; // no mark may come first
    for (QChar c : local) {
        const bool mark = c == '.' || c == '-' || c == '_';
        if (!mark && !IsLowerAlnum(c))
            return false;
        if (mark && lastWasMark)
            return false;
        lastWasMark = mark;
    }
    return !lastWasMark;
}

bool IsValidDomain(const QString& domain)
{
    if (domain.size() < 3 || domain.size() > 255 || !domain.contains('.'))
        return false;
    // split keeps empty parts, so a leading, trailing or doubled dot shows up as an empty label:
    // "a..b" gives "a", "" and "b" and is refused.
    for (const QString& label : domain.split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-') ||
            label.contains(QLatin1String("--")))
            return false;
        for (QChar c : label)
            if (!IsLowerAlnum(c) && c != '-')
                return false;
    }
    return true;
}

// The service's flags are decimal texts ("1" yes); a number is taken too, anything unreadable as
// no. False for a member of another type.
bool ReadFlag(const Json::Value& data, const char* key, bool& out)
{
    out = false;
    // A reply without data reads as "no" and is no error; neither is a missing key, for which the
    // const lookup gives null.
    if (!data.isObject())
        return data.isNull();
    const Json::Value& v = data[key];
    if (v.isString())
        out = QString::fromStdString(v.asString()).trimmed().toInt() == 1;
    else if (v.isIntegral())
        out = v.asLargestInt() == 1;
    else if (!v.isNull())
        return false;
    return true;
}

} // namespace

bool IsPhoneNumber(const QString& text)
{
    if (text.size() != 11 || text[0] != '1')
        return false;
    // Compared with '0' and '9' and not by QChar::isDigit, which would also accept the digits of
    // other scripts.
    for (QChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool IsValidEmail(const QString& text)
{
    const int at = text.indexOf('@');
    // at <= 0 covers both a missing "@" (-1) and one in first place.
    if (at <= 0 || at != text.lastIndexOf('@') || at == text.size() - 1)
        return false;
    return IsValidLocalPart(text.left(at)) && IsValidDomain(text.mid(at + 1));
}

bool IsValidAccountText(const QString& text) { return IsPhoneNumber(text) || IsValidEmail(text); }

ServiceAnswer CheckAccount(const QString& account, bool& registered, bool& hasPassword, CTransferCallback* cb)
{
    registered = hasPassword = false;
    std::string text;
    const int result = HttpGetText(
        CloudUrl(QStringLiteral("/api/account/checkUser"), {{QStringLiteral("account"), account.trimmed()}}), QString(),
        text, cb);
    if (result != HttpDone)
        return ServiceAnswer::Unreachable;
    CloudReply reply;
    // The flags are read in turn, so a refusal at the second can leave registered already set.
    // They count only with Done.
    if (!ParseCloudReply(text, reply) || !reply.successful || !ReadFlag(reply.data, "register", registered) ||
        !ReadFlag(reply.data, "password", hasPassword))
        return ServiceAnswer::Refused;
    return ServiceAnswer::Done;
}

ServiceAnswer SendVerificationCode(const QString& account)
{
    Json::Value body(Json::objectValue);
    body["account"] = WideToUtf8(account);
    // Whatever is not a phone number goes out as an e-mail address, so the account has to be
    // checked before this call.
    body["codeType"] = IsPhoneNumber(account) ? "PHONE_LOGIN" : "EMAIL_LOGIN";
    std::string text;
    if (!HttpPostJson(CloudUrl(QStringLiteral("/api/sendCode")), QString(), Utf8ToWide(WriteCompactJson(body)), text))
        return ServiceAnswer::Unreachable;
    CloudReply reply;
    return ParseCloudReply(text, reply) && reply.successful ? ServiceAnswer::Done : ServiceAnswer::Refused;
}

unsigned LoginErrorTextId(int errorCode)
{
    // Codes 6 to 8 have no text of their own and give 0 like an unknown code.
    switch (errorCode) {
    case 1:
        return IDS_LOGIN_BAD_PASSWORD;
    case 2:
        return IDS_LOGIN_ACCOUNT_STOPPED;
    case 3:
        return IDS_LOGIN_BAD_CODE;
    case 4:
        return IDS_LOGIN_CODE_EXPIRED;
    case 5:
        return IDS_LOGIN_TOO_MANY_CODES;
    case 9:
        return IDS_LOGIN_WRONG_METHOD;
    default:
        return 0;
    }
}

} // namespace online
