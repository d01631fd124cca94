// The private clipboard format: written data reads back, other formats and oversized data do not.

#include "platform/ClipboardData.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

const QString kType = QStringLiteral("application/x-vorelpdf-test");

TEST(ClipboardDataTest, BytesRoundTripUnderTheirOwnTypeOnly)
{
    const QByteArray bytes("<Annots>\0tail", 13);
    ASSERT_TRUE(SetClipboardBytes(kType, bytes));
    QByteArray out;
    ASSERT_TRUE(GetClipboardBytes(kType, 1024, &out));
    EXPECT_EQ(out, bytes); // embedded zero bytes survive

    EXPECT_FALSE(GetClipboardBytes(QStringLiteral("application/x-other"), 1024, &out));
    EXPECT_TRUE(out.isEmpty());

    // Plain text put there by another program replaces the private data.
    QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
    EXPECT_FALSE(GetClipboardBytes(kType, 1024, &out));
}

TEST(ClipboardDataTest, DataOverTheCapIsNotHandedOut)
{
    const QByteArray big(4096, 'x');
    ASSERT_TRUE(SetClipboardBytes(kType, big));
    QByteArray out("stale");
    EXPECT_FALSE(GetClipboardBytes(kType, 4095, &out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(GetClipboardBytes(kType, 4096, &out));
    EXPECT_EQ(out.size(), 4096);
}

} // namespace
