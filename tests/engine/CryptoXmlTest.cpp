// RC4, digests and the XML element interface.
#include "engine/EngineCrypto.h"
#include "engine/EngineXml.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the engine's RC4, MD5 and SHA-256 functions against fixed vectors and the coreutils
// tools, and its XML elements against literal text and a round trip. Root elements sit in XmlPtr,
// which calls Release at the end of its scope; elements reached through GetChild, FindChild or
// AddChild stay raw pointers into the root's tree and are used only while that root lives. The
// tests share no state.
struct XmlRelease {
    void operator()(IPdfEngineXmlElement* e) const
    {
        if (e)
            e->Release();
    }
};
using XmlPtr = std::unique_ptr<IPdfEngineXmlElement, XmlRelease>;

// The length is passed explicitly, so zero bytes at the end of the text reach the parser too. A
// failed parse gives a null pointer.
XmlPtr Parse(const QByteArray& text) { return XmlPtr(PDSDK_ParseXmlFromBuf(text.constData(), size_t(text.size()))); }

TEST(EngineCrypto, Rc4MatchesKnownVectorsAndIsItsOwnInverse)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* hex;
    };
    const Case cases[] = {{"Key", "Plaintext", "bbf316e8d940af0ad3"},
                          {"Wiki", "pedia", "1021bf0420"},
                          {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"}};
    for (const Case& c : cases) {
        QByteArray data(c.plain);
        PDSDK_ArcFourCryptBlock(reinterpret_cast<unsigned char*>(data.data()), size_t(data.size()),
                                reinterpret_cast<const unsigned char*>(c.key), strlen(c.key));
        EXPECT_EQ(data.toHex(), QByteArray(c.hex)) << c.key;
        // Each call starts the keystream afresh from the key, so the second pass XORs the same
        // bytes again and brings the plain text back.
        PDSDK_ArcFourCryptBlock(reinterpret_cast<unsigned char*>(data.data()), size_t(data.size()),
                                reinterpret_cast<const unsigned char*>(c.key), strlen(c.key));
        EXPECT_EQ(data, QByteArray(c.plain));
    }
}

TEST(EngineCrypto, DigestsAgreeWithTheSystemTools)
{
    if (!vtest::HaveTool("md5sum") || !vtest::HaveTool("sha256sum"))
        GTEST_SKIP() << "coreutils digests not available";
    QTemporaryDir dir;
    // 100000 is 1562 blocks of 64 bytes and 32 bytes over, so the padding of a partly filled last
    // block is covered too.
    QByteArray data(100000, Qt::Uninitialized);
    for (char& b : data)
        b = char(QRandomGenerator::global()->generate() & 0xFF);
    const QString path = dir.filePath("data.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    // Closing flushes buffered bytes; without it the tools could read a shorter file than the
    // array hashed below.
    f.close();
    // The tools print the hex digest before the file name: 32 digits for MD5's 16 bytes, 64 for
    // SHA-256's 32.
    EXPECT_EQ(PDSDK_Md5(data).toHex(), vtest::RunTool("md5sum", {path}).out.left(32).toLatin1());
    EXPECT_EQ(PDSDK_Sha256(data).toHex(), vtest::RunTool("sha256sum", {path}).out.left(64).toLatin1());
    EXPECT_EQ(PDSDK_Md5("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(EngineXml, ParsesTreesWithAttributesAndText)
{
    const QByteArray text = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language><VorelPDF><Strings>
  <s id="57344" text="Kestrionex"/>
  <s id="61697" text="Ελληνικά &amp; 中文"/>
</Strings><x:Note x:kind="a">body</x:Note></VorelPDF></Language>)";
    // A trailing zero byte, as the clipboard hands it over, is accepted.
    QByteArray withZero = text;
    withZero.append('\0');
    XmlPtr root = Parse(withZero);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), QString("Language"));
    ASSERT_EQ(root->GetChildCount(), 1);
    IPdfEngineXmlElement* section = root->GetChild(0);
    IPdfEngineXmlElement* strings = section->FindChild("Strings");
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->GetParent(), section);
    // The line breaks and indents around the s elements do not count as children.
    ASSERT_EQ(strings->GetChildCount(), 2);
    EXPECT_EQ(strings->GetChild(1)->GetAttribute("text"), QString::fromUtf8("Ελληνικά & 中文"));
    EXPECT_EQ(strings->GetChild(0)->GetAttributeInt("id"), 57344);
    // Text that is not a number reads as 0, so the value alone does not tell it from a stored 0.
    EXPECT_EQ(strings->GetChild(0)->GetAttributeInt("text"), 0);
    EXPECT_FALSE(strings->GetChild(0)->HasAttribute("missing"));
    EXPECT_EQ(strings->GetChild(2), nullptr);
    IPdfEngineXmlElement* note = section->GetChild(1);
    EXPECT_EQ(note->GetName(), QString("Note"));
    EXPECT_EQ(note->GetPrefix(), QString("x"));
    EXPECT_EQ(note->GetText(), QString("body"));
    strings->Release(); // a child's Release leaves the tree alone
    EXPECT_EQ(strings->GetChildCount(), 2);
}

TEST(EngineXml, BrokenOrEmptyInputGivesNull)
{
    // The last entry is cut at 20 bytes, right behind the attribute name text and before its
    // equals sign. Input of zero bytes alone fails, although a trailing zero after a document is
    // accepted.
    const QByteArray bad[] = {"",           QByteArray(3, '\0'),
                              "<a><b></a>", "<a attr=\"1></a>",
                              "just text",  QByteArray("<root><s id=\"1\" text=\"ok\"/>").left(20)};
    for (const QByteArray& b : bad)
        EXPECT_FALSE(Parse(b)) << b.toStdString();
    EXPECT_EQ(PDSDK_ParseXmlFromBuf(nullptr, 10), nullptr);
}

TEST(EngineXml, NewElementsSerialiseAndParseBack)
{
    XmlPtr e(PDSDK_NewXmlElement("Background", "Background"));
    ASSERT_TRUE(e);
    e->SetAttributeInt("Type", 2);
    e->SetAttribute("FileName", QString::fromUtf8("/tmp/ä \"q\" <x>.pdf"));
    e->SetAttributeFloat("Rotation", 12.5f);
    e->SetAttributeFloat("Opacity", 0.1f);
    e->AddChild("", "Child")->SetAttribute("k", "v");
    e->SetAttributeInt("Type", 3); // setting again replaces

    // A null buffer only asks for the size. With a real buffer, one byte too few gives -1 and the
    // exact size is enough.
    const int size = e->Serialize(nullptr, -1);
    ASSERT_GT(size, 0);
    QByteArray buf(size, '\0');
    EXPECT_EQ(e->Serialize(buf.data(), size - 1), -1);
    ASSERT_EQ(e->Serialize(buf.data(), size), size);

    XmlPtr back = Parse(buf);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), QString("Background"));
    // Type, FileName, Rotation and Opacity: the second write to Type added no fifth attribute.
    EXPECT_EQ(back->GetAttributeCount(), 4);
    EXPECT_EQ(back->GetAttributeInt("Type"), 3);
    EXPECT_EQ(back->GetAttribute("FileName"), QString::fromUtf8("/tmp/ä \"q\" <x>.pdf"));
    EXPECT_FLOAT_EQ(back->GetAttributeFloat("Rotation"), 12.5f);
    EXPECT_FLOAT_EQ(back->GetAttributeFloat("Opacity"), 0.1f);
    ASSERT_NE(back->FindChild("Child"), nullptr);
    EXPECT_EQ(back->FindChild("Child")->GetAttribute("k"), QString("v"));
}

} // namespace
