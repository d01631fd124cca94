// The cloud test server that the online tests and the driver rely on, spoken to with the real HTTP
// client: a conversion from policy to result, and a cloud file from upload to removal.
#include "tests/servers/CloudTestServer.h"
#include "online/CloudJson.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace online;

namespace {

// Takes the cloud test server through its two long paths, a conversion and the life of a cloud
// file, using the program's own HTTP functions. Get and Post check that the transfer worked and
// the reply parsed, then return the envelope and leave its successful flag and code to the test.
// Upload turns a policy into a multipart post and returns the object key, and Login returns the
// token that file requests must carry. Keys, ids and tokens from one reply feed the next request,
// so the steps cannot change places.
class CloudTestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTestEndpoints(cloud.Port(), false, {});
        cloud.AddAccount({"ab@cd.ef", "p;w", "Ann", "ab@cd.ef", ""});
        source = dir.filePath("report.final.pdf");
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These 31 bytes are the size sent with the conversion and expected in the file list and
        // for the downloaded copy, so the text and those numbers change together.
        f.write("%PDF-1.4 not really a document\n");
    }
    void TearDown() override { SetTestEndpoints(0, false, {}); }

    CloudReply Get(const QString& path, const std::vector<std::pair<QString, QString>>& query = {},
                   const std::string& token = {})
    {
        std::string text;
        CloudReply reply;
        // Without a token no Authorization header is sent at all, which is how the file test
        // provokes code 1003.
        const QString headers = token.empty() ? QString() : "Authorization: " + Utf8ToWide(token);
        EXPECT_EQ(HttpGetText(CloudUrl(path, query), headers, text, nullptr), HttpDone) << path.toStdString();
        EXPECT_TRUE(ParseCloudReply(text, reply)) << text;
        return reply;
    }
    CloudReply Post(const QString& path, const Json::Value& body, const std::string& token = {},
                    const std::vector<std::pair<QString, QString>>& query = {})
    {
        std::string text;
        CloudReply reply;
        EXPECT_EQ(HttpPostJson(CloudUrl(path, query), Utf8ToWide(token), Utf8ToWide(WriteCompactJson(body)), text), 1);
        EXPECT_TRUE(ParseCloudReply(text, reply)) << text;
        return reply;
    }
    // Uploads the source with a policy's fields; the object key the storage answered.
    std::string Upload(const Json::Value& policy)
    {
        // Names and values are paired by position, so both lists must keep one order. The first
        // pair differs in spelling: the policy says ossaccessKeyId, the form field is
        // OSSAccessKeyId.
        const QStringList names{"OSSAccessKeyId", "policy", "signature", "callback", "key"};
        QStringList values;
        for (const char* k : {"ossaccessKeyId", "policy", "signature", "callback", "key"})
            values << Utf8ToWide(policy[k].asString());
        std::string text;
        EXPECT_EQ(HttpUploadMultipart(Utf8ToWide(policy["host"].asString()), source, names, values, text, nullptr), 1);
        Json::Value v;
        CloudReply wrapped;
        // The storage answers with a bare object and no envelope. Wrapped as "data" it can go
        // through the same parser, and its "object" is then read from wrapped.data; a missing one
        // gives an empty key.
        EXPECT_TRUE(ParseCloudReply("{\"data\":" + text + "}", wrapped)) << text;
        return wrapped.data.get("object", "").asString();
    }
    std::string Login()
    {
        Json::Value body(Json::objectValue);
        body["account"] = "ab@cd.ef";
        body["clientType"] = "WINDOWS";
        body["codeOrPwd"] = "p;w";
        body["loginType"] = "PWD";
        return Post("/api/login", body).data.get("token", "").asString();
    }

    QTemporaryDir dir;
    QString source;
    testservers::CloudTestServer cloud;
};

} // namespace

TEST_F(CloudTestServerTest, ConversionRunsFromPolicyToResult)
{
    cloud.SetResultBytes("converted bytes");
    const CloudReply policy = Get("/api/oss/clientToken", {{"ext", "pdf"}});
    ASSERT_TRUE(policy.successful);
    const std::string object = Upload(policy.data);
    ASSERT_FALSE(object.empty());
    QFile src(source);
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    EXPECT_EQ(cloud.StoredObject(object), src.readAll().toStdString()) << "the file part arrived whole";

    Json::Value item(Json::objectValue), body(Json::objectValue);
    item["ext"] = "pdf";
    item["filename"] = object;
    item["key"] = object;
    item["size"] = 31;
    body["fileInfoList"].append(item);
    // The nonce is the data value itself, a plain text and not an object with members. The task id
    // of the convert reply has the same form.
    body["nonceStr"] = Get("/api/dispatchTask/getNonceStr").data.asString();
    body["operateType"] = "pdf-to-word";
    const CloudReply task = Post("/api/dispatchTask/convert", body);
    ASSERT_TRUE(task.successful);
    std::vector<long long> codes;
    std::string url;
    // No pause is needed, because the server moves the task on with each info request and not with
    // time. The url stays empty until the task is finished, and the limit of 10 ends the loop if
    // it never is.
    for (int i = 0; i < 10 && url.empty(); ++i) {
        const CloudReply info = Get("/api/dispatchTask/info", {{"taskId", Utf8ToWide(task.data.asString())}});
        codes.push_back(info.data["taskStatus"]["code"].asInt());
        url = info.data.get("url", "").asString();
    }
    // The url came with the fourth reply, the one with code 2, and stopped the loop there.
    EXPECT_EQ(codes, (std::vector<long long>{0, 1, 1, 2}));
    const QString out = dir.filePath("report.final.docx");
    ASSERT_EQ(HttpDownloadFile(Utf8ToWide(url), out, {}, nullptr), 1);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), "converted bytes");
}

TEST_F(CloudTestServerTest, CloudFileIsSavedListedFetchedAndRemovedByItsOwnerOnly)
{
    EXPECT_EQ(Get("/api/file/page", {{"current", "1"}, {"size", "200"}}).code, 1003) << "no token, no list";
    const std::string token = Login();
    ASSERT_FALSE(token.empty());
    Json::Value name(Json::objectValue);
    name["fileName"] = "report.final.pdf";
    const CloudReply policy = Post("/api/file/oss/token", name, token);
    ASSERT_TRUE(policy.successful);
    const std::string object = Upload(policy.data);
    Json::Value save(Json::objectValue);
    save["md5"] = "0123456789abcdef0123456789abcdef";
    save["name"] = "report.final.pdf";
    save["objectKey"] = object;
    const CloudReply saved = Post("/api/file/save", save, token);
    ASSERT_TRUE(saved.successful);
    const std::string id = saved.data["id"].asString();

    const CloudReply page = Get("/api/file/page", {{"current", "1"}, {"size", "200"}}, token);
    ASSERT_EQ(page.data["result"].size(), 1u);
    EXPECT_EQ(page.data["result"][0]["name"].asString(), "report.final.pdf");
    // The list gives the size as decimal text. The save request sent no size, so the server took
    // it from the stored object.
    EXPECT_EQ(page.data["result"][0]["size"].asString(), "31");

    const CloudReply address = Get("/api/file/downloadUrl", {{"id", Utf8ToWide(id)}}, token);
    const QString copy = dir.filePath("copy.pdf");
    ASSERT_EQ(HttpDownloadFile(Utf8ToWide(address.data.asString()), copy, {}, nullptr), 1);
    EXPECT_EQ(QFileInfo(copy).size(), 31);

    // After quit the token opens nothing; a new login removes the file.
    std::string ignored;
    ASSERT_EQ(HttpPostEmptyJson(CloudUrl("/api/quit"), Utf8ToWide(token), ignored), 1);
    EXPECT_EQ(Get("/api/file/page", {{"current", "1"}, {"size", "200"}}, token).code, 1003);
    // The file belongs to the account and not to one login, so the new token can remove what was
    // saved under the old one.
    const std::string again = Login();
    EXPECT_TRUE(Post("/api/file/remove", Json::Value(Json::objectValue), again, {{"id", Utf8ToWide(id)}}).successful);
    EXPECT_EQ(Get("/api/file/page", {{"current", "1"}, {"size", "200"}}, again).data["result"].size(), 0u);
}
