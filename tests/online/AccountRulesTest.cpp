// The login dialog's account rules as a table, and the account check and code request against a
// server on 127.0.0.1 with every shape of answer.
#include "online/AccountRules.h"
#include "online/Endpoints.h"
#include "resources/ResourceIds.h"
#include "tests/servers/CloudTestServer.h"

#include <gtest/gtest.h>

using namespace online;
using testservers::ScriptedReply;
using testservers::TestHttpServer;

// Pins down what the login dialog relies on: which text counts as a phone number or address, which
// service codes have a message, and how two network calls sort their outcomes. The text and code
// tests are pure calls. The last test points the process's endpoints at a local server, scripts a
// reply before each call, then looks at both the returned ServiceAnswer and the recorded request.
// The endpoints are shared state, so that test resets them at its end.
TEST(AccountRules, PhoneNumbersAndAddresses)
{
    struct Case {
        const char* text;
        bool phone;
        bool email;
    } cases[] = {
        {"13800000000", true, false},
        {"1380000000a", false, false},  // a letter among the digits
        {"23800000000", false, false},  // starts with 2
        {"1380000000", false, false},   // ten digits
        {"138000000000", false, false}, // twelve
        {"\u0661\u0663\u0668\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660", false, false}, // Arabic-Indic
        {"ab@cd.ef", false, true},
        {"a@cd.ef", false, false},  // local part of one character
        {"Ab@cd.ef", false, false}, // upper case
        {"ab@CD.ef", false, false},
        {".ab@cd.ef", false, false}, // leading dot
        {"ab.@cd.ef", false, false},
        {"a..b@cd.ef", false, false}, // two dots
        {"a.-b@cd.ef", false, false},
        {"a.b_c-d@cd.ef", false, true},
        {"ab@cdef", false, false},   // domain without a dot
        {"ab@.cd.ef", false, false}, // leading dot
        {"ab@cd.ef.", false, false}, // trailing dot
        {"ab@cd..ef", false, false},
        {"ab@-cd.ef", false, false}, // a label starting with "-"
        {"ab@cd-.ef", false, false},
        {"ab@c--d.ef", false, false},
        {"ab@c-d.ef", false, true},
        {"ab@@cd.ef", false, false},
        {"ab@cd.ef@gh.ij", false, false},
        {"@cd.ef", false, false},
        {"ab@", false, false},
        {"", false, false},
        {" ab@cd.ef", false, false}, // the dialog trims before it asks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Decoding as UTF-8 turns the Arabic-Indic row into eleven digits that read 13800000000,
        // so only a rule that accepts ASCII digits alone refuses it.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsPhoneNumber(text), c.phone);
        EXPECT_EQ(IsValidEmail(text), c.email);
        EXPECT_EQ(IsValidAccountText(text), c.phone || c.email);
    }
    // The local part's upper limit is tested from both sides: 31 characters fail, 30 pass.
    const QString longLocal = QString(31, 'a') + "@cd.ef";
    EXPECT_FALSE(IsValidEmail(longLocal));
    EXPECT_TRUE(IsValidEmail(QString(30, 'a') + "@cd.ef"));
    // A domain label of 64 characters is one more than DNS allows.
    EXPECT_FALSE(IsValidEmail("ab@" + QString(64, 'c') + ".ef"));
}

TEST(AccountRules, EveryKnownErrorCodeHasItsTextAndNoOtherDoes)
{
    const std::pair<int, unsigned> known[] = {{1, IDS_LOGIN_BAD_PASSWORD},   {2, IDS_LOGIN_ACCOUNT_STOPPED},
                                              {3, IDS_LOGIN_BAD_CODE},       {4, IDS_LOGIN_CODE_EXPIRED},
                                              {5, IDS_LOGIN_TOO_MANY_CODES}, {9, IDS_LOGIN_WRONG_METHOD}};
    for (auto [code, id] : known)
        EXPECT_EQ(LoginErrorTextId(code), id) << code;
    // Zero means no text. The codes cover the gap from 6 to 8 and both neighbours of the known
    // range, 0 and 10.
    for (int code : {0, 6, 7, 8, 10, 1003, 65535, -1})
        EXPECT_EQ(LoginErrorTextId(code), 0u) << code;
}

TEST(AccountRules, AccountCheckReadsOnlyWhatTheServiceClearlySaid)
{
    TestHttpServer server;
    SetTestEndpoints(server.Port(), false, {});
    // Flags are compared as numbers: "1", 1 and "01" count as set, while "x", "2", "", null and a
    // missing field do not. An array refuses the whole answer even though successful is true.
    struct Case {
        const char* reply;
        ServiceAnswer answer;
        bool registered;
        bool hasPassword;
    } cases[] = {
        {R"({"successful":true,"data":{"register":"1","password":"1"}})", ServiceAnswer::Done, true, true},
        {R"({"successful":true,"data":{"register":"1","password":"0"}})", ServiceAnswer::Done, true, false},
        {R"({"successful":true,"data":{"register":1,"password":1}})", ServiceAnswer::Done, true, true},
        {R"({"successful":true,"data":{"register":"x","password":"2"}})", ServiceAnswer::Done, false, false},
        {R"({"successful":true,"data":{"register":"01","password":""}})", ServiceAnswer::Done, true, false},
        {R"({"successful":true,"data":{"register":null}})", ServiceAnswer::Done, false, false},
        {R"({"successful":true,"data":{"register":[1]}})", ServiceAnswer::Refused, false, false},
        {R"({"successful":false,"data":{"register":"1"}})", ServiceAnswer::Refused, false, false},
        {R"(<html>maintenance</html>)", ServiceAnswer::Unreachable, false, false}, // not JSON: a failed call
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const bool json = c.reply[0] == '{';
        server.Script("GET", "/vorel-api/api/account/checkUser",
                      {200, json ? "application/json" : "text/html", c.reply});
        // Both start as true, so an expected false proves that CheckAccount wrote the flag, also
        // when the answer is Refused or Unreachable.
        bool registered = true, hasPassword = true;
        EXPECT_EQ(CheckAccount(" ab+x@cd.ef ", registered, hasPassword, nullptr), c.answer);
        EXPECT_EQ(registered, c.registered);
        EXPECT_EQ(hasPassword, c.hasPassword);
    }
    // Trimmed and percent-encoded.
    EXPECT_EQ(server.Requests().back().query, "account=ab%2Bx%40cd.ef");

    server.Script("POST", "/vorel-api/api/sendCode", {200, "application/json", R"({"successful":false})"});
    EXPECT_EQ(SendVerificationCode("13800000000"), ServiceAnswer::Refused);
    // The account's form picks the codeType: digits give PHONE_LOGIN, an address EMAIL_LOGIN. The
    // comparison is exact, so key order and the final newline count too.
    EXPECT_EQ(server.Requests().back().body, "{\"account\":\"13800000000\",\"codeType\":\"PHONE_LOGIN\"}\n");
    server.Script("POST", "/vorel-api/api/sendCode", {200, "application/json", R"({"successful":true})"});
    EXPECT_EQ(SendVerificationCode("ab@cd.ef"), ServiceAnswer::Done);
    EXPECT_EQ(server.Requests().back().body, "{\"account\":\"ab@cd.ef\",\"codeType\":\"EMAIL_LOGIN\"}\n");
    // Nothing is expected to listen on port 1, so the call fails without a reply, which must
    // differ from a service that answers no.
    SetTestEndpoints(1, false, {});
    EXPECT_EQ(SendVerificationCode("ab@cd.ef"), ServiceAnswer::Unreachable);
    // The setting outlives the local server, so its port must not stay behind for later tests.
    SetTestEndpoints(0, false, {});
}
