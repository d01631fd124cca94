// The cloud service's JSON conventions: request bodies, the reply envelope, endpoint addresses.
#include "online/CloudJson.h"
#include "online/Endpoints.h"

#include <gtest/gtest.h>

using namespace online;

// Fixes the text forms exchanged with the cloud service, with no server running. WriteCompactJson
// writes request bodies; ParseCloudReply checks the envelope of a reply, after which
// ReadJsonString, ReadJsonInt and ReadJsonBool take typed members from its data. CloudUrl builds
// addresses from an endpoint setting shared by the whole program, so the last test puts it back
// when it ends.
TEST(CloudJson, RequestBodyIsCompactSortedWithLineFeed)
{
    Json::Value login(Json::objectValue);
    login["loginType"] = "PWD";
    login["codeOrPwd"] = "p;w";
    login["clientType"] = "WINDOWS";
    login["account"] = "ab@cd.ef";
    EXPECT_EQ(WriteCompactJson(login),
              "{\"account\":\"ab@cd.ef\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"p;w\",\"loginType\":\"PWD\"}\n");
    Json::Value name(Json::objectValue);
    name["name"] = QString::fromUtf8("\xe5\xbc\xa0\"\n").toStdString();
    EXPECT_EQ(WriteCompactJson(name), "{\"name\":\"\xe5\xbc\xa0\\\"\\n\"}\n");
    EXPECT_EQ(WriteCompactJson(Json::Value(Json::objectValue)), "{}\n");
}

TEST(CloudJson, EnvelopeIsReadWithItsTypesChecked)
{
    // A missing or null field reads as its default, but a field of the wrong type refuses the
    // whole reply, as does a code such as 99999999999 that does not fit an int. A refused reply
    // shows successful as false and code as 0, even where its text said true.
    struct Case {
        const char* text;
        bool parsed;
        bool successful;
        int code;
    } cases[] = {
        {R"({"successful":true,"code":0,"message":"ok","data":{"token":"T1"}})", true, true, 0},
        {R"({"successful":false,"code":1003,"message":"expired"})", true, false, 1003},
        {R"({"successful":true})", true, true, 0},
        {R"({"successful":null,"code":null,"data":null})", true, false, 0},
        {R"({"successful":"true"})", false, false, 0},
        {R"({"successful":1})", false, false, 0},
        {R"({"successful":true,"code":"1003"})", false, false, 0},
        {R"({"successful":true,"code":1.5})", false, false, 0},
        {R"({"successful":true,"code":99999999999})", false, false, 0},
        {R"({"successful":true,"message":7})", false, false, 0},
        {R"({"successful":true,"data":[1,2]})", false, false, 0},
        {R"({"successful":true,"data":"T1"})", true, true, 0},
        {R"({"successful":true,"data":7})", false, false, 0},
        {R"({"successful":true,"data":true})", false, false, 0},
        {R"([{"successful":true}])", false, false, 0},
        {R"({"successful":true} trailing)", false, false, 0},
        {R"({"successful":true,"successful":false})", false, false, 0},
        {"<html>Welcome</html>", false, false, 0},
        {"", false, false, 0},
        {R"({"successful":true,"data":{"a":)", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CloudReply reply;
        EXPECT_EQ(ParseCloudReply(c.text, reply), c.parsed);
        EXPECT_EQ(reply.successful, c.successful);
        EXPECT_EQ(reply.code, c.code);
    }
    // Deep nesting is refused, not followed down the stack.
    CloudReply reply;
    const std::string deep = "{\"successful\":true,\"data\":{\"a\":" + std::string(100000, '[') + "}}";
    EXPECT_FALSE(ParseCloudReply(deep, reply));
}

TEST(CloudJson, MembersOfDataAreTypeChecked)
{
    CloudReply reply;
    ASSERT_TRUE(ParseCloudReply(R"({"successful":true,"data":{"name":"Ann","n":3,"flag":true,"bad":[1]}})", reply));
    std::string text;
    long long n = 0;
    bool flag = false;
    EXPECT_TRUE(ReadJsonString(reply.data, "name", text));
    EXPECT_EQ(text, "Ann");
    // A missing member counts as success and overwrites the earlier "Ann" with an empty text; only
    // a wrong type fails.
    EXPECT_TRUE(ReadJsonString(reply.data, "missing", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadJsonString(reply.data, "n", text));
    EXPECT_FALSE(ReadJsonString(reply.data, "bad", text));
    EXPECT_TRUE(ReadJsonInt(reply.data, "n", n));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(ReadJsonInt(reply.data, "name", n));
    EXPECT_TRUE(ReadJsonBool(reply.data, "flag", flag));
    EXPECT_TRUE(flag);
    // The number 3 is not converted to true.
    EXPECT_FALSE(ReadJsonBool(reply.data, "n", flag));
}

TEST(CloudJson, UrlsAreHttpsAndQueryValuesEncoded)
{
    // Port 0 selects the https address; another port gives plain http on 127.0.0.1.
    SetTestEndpoints(0, false, {});
    EXPECT_TRUE(CloudUrl("/api/login").startsWith("https://"));
    EXPECT_TRUE(CloudUrl("/api/login").endsWith("/vorel-api/api/login"));
    SetTestEndpoints(4567, false, {});
    // Each of these characters would end or split the value if sent raw. Encoding works on bytes,
    // so a space becomes %20 and the two-byte letter below becomes %C3%A9.
    EXPECT_EQ(CloudUrl("/api/refresh", {{"refreshToken", "a b&c=d/e?f#g%\r\n"}}),
              "http://127.0.0.1:4567/vorel-api/api/refresh?refreshToken=a%20b%26c%3Dd%2Fe%3Ff%23g%25%0D%0A");
    EXPECT_EQ(CloudUrl("/api/x", {{"a", "1"}, {"b", "\xc3\xa9"}}),
              "http://127.0.0.1:4567/vorel-api/api/x?a=1&b=%C3%A9");
    SetTestEndpoints(0, false, {});
}
