#pragma once
// What the login dialog asks before a login: whether a typed account is a mobile number or an
// e-mail address, whether the service knows it, and the request for a verification code.
#include <QString>

class CTransferCallback;

namespace online {

// Eleven decimal digits, the first "1".
bool IsPhoneNumber(const QString& text);
// A lower-case address: local part of 2-30 of a-z 0-9 . - _ (not first or last, never two in a
// row); domain of 3-255 characters with dot-separated labels of 1-63 of a-z 0-9 -, a label never
// starting or ending with "-" nor holding "--".
bool IsValidEmail(const QString& text);
bool IsValidAccountText(const QString& text);

// The account check. Done: the service answered (registered and hasPassword filled); Refused: it
// answered "no" or something unreadable; Unreachable: no answer at all (or cancelled).
enum class ServiceAnswer { Done, Refused, Unreachable };
ServiceAnswer CheckAccount(const QString& account, bool& registered, bool& hasPassword, CTransferCallback* cb);
ServiceAnswer SendVerificationCode(const QString& account);

// The string id of the message for a refused login's error code; 0 for a code without its own
// text (the caller then names the code).
unsigned LoginErrorTextId(int errorCode);

} // namespace online
