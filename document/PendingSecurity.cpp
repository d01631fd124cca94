#include "document/PendingSecurity.h"

#include <QByteArray>

void WipeSecret(QString& text)
{
    if (!text.isEmpty() && !text.isDetached())
        text.detach();
    QChar* data = text.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        data[i] = QChar(0);
    text.clear();
}

void WipeSecret(QByteArray& bytes)
{
    char* data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = 0;
    bytes.clear();
}

void CPendingSecurity::ClearPasswords()
{
    WipeSecret(OpenPassword);
    WipeSecret(PermPassword);
}

void CPendingSecurity::Clear()
{
    ClearPasswords();
    Action = ActionNone;
    OpenPwdChanged = PermPwdChanged = 0;
    Algorithm = 0;
    KeyLength = 0;
    Permissions = 0;
    EncryptMetadata = 0;
    KeepOpenPassword = 0;
}
