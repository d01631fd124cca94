#pragma once
// The storage side of every upload: the service hands out a one-time form (host and five fields)
// and the file is posted there; the storage answers with the stored object's key.
#include <QString>
#include <QStringList>
#include <json/value.h>

#include <string>

class CTransferCallback;

namespace online {

// A storage host or a file address taken from a reply: https only (loopback http only under the
// test endpoints), no line breaks.
bool IsSafeServiceAddress(const std::string& url);

struct StorageForm {
    QString host;
    QStringList names;  // "OSSAccessKeyId", "policy", "signature", "callback", "key"
    QStringList values; // from the reply, unchanged
};

// Reads the form from a reply's data: six non-empty texts and a safe host. False otherwise.
bool ReadStorageForm(const Json::Value& data, StorageForm& form);

// Posts the file with the form's fields (never an account token). False when the upload failed;
// otherwise object is the stored object's key, "" when the storage named none.
bool StoreInStorage(const StorageForm& form, const QString& filePath, CTransferCallback* cb, std::string& object);

} // namespace online
