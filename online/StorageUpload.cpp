/*
 * Reads an upload form from the service's reply, checks its host and posts a file there with the
 * form's fields.
 */
#include "online/StorageUpload.h"

#include "online/CloudJson.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"

namespace online {

bool IsSafeServiceAddress(const std::string& url)
{
    if (url.find_first_of("\r\n") != std::string::npos)
        return false;
    // The prefix test is case-sensitive. The colon that ends the loopback prefix requires a port,
    // so a longer host name that begins with the same digits does not match.
    const QString u = Utf8ToWide(url);
    return u.startsWith(QLatin1String("https://")) ||
           (LoopbackHttpAllowed() && u.startsWith(QLatin1String("http://127.0.0.1:")));
}

bool ReadStorageForm(const Json::Value& data, StorageForm& form)
{
    // The order matters: entries 0 to 4 line up with form.names, where the first is spelled
    // differently, and entry 5 is the host.
    static const char* const keys[] = {"ossaccessKeyId", "policy", "signature", "callback", "key", "host"};
    std::string values[6];
    for (int i = 0; i < 6; ++i)
        if (!ReadJsonString(data, keys[i], values[i]) || values[i].empty())
            return false;
    if (!IsSafeServiceAddress(values[5]))
        return false;
    // The caller's form is left untouched until all six texts and the host have passed.
    form.host = Utf8ToWide(values[5]);
    form.names = QStringList{"OSSAccessKeyId", "policy", "signature", "callback", "key"};
    form.values.clear();
    for (int i = 0; i < 5; ++i)
        form.values << Utf8ToWide(values[i]);
    return true;
}

bool StoreInStorage(const StorageForm& form, const QString& filePath, CTransferCallback* cb, std::string& object)
{
    object.clear();
    std::string stored;
    if (!HttpUploadMultipart(form.host, filePath, form.names, form.values, stored, cb))
        return false;
    // The storage's reply is a bare object, not the service's envelope.
    CloudReply reply;
    if (!ParseCloudReply("{\"data\":" + stored + "}", reply) || !ReadJsonString(reply.data, "object", object))
        object.clear();
    return true;
}

} // namespace online
