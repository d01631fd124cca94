// The question asked before a document first leaves the computer for the conversion service.
#include "online/UploadConsent.h"
#include "app/RegProfile.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>

namespace {

// Checks that an upload needs a Yes, and that the answer is remembered only when the box's tick is
// set. The agreement is kept in the profile store, so the fixture deletes it before and after each
// test. One test swaps the message box for a responder that inspects its text and flags; the other
// alternates between pressing Yes in the real Qt box and a counting responder that shows whether
// the question came up again.
class UploadConsentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings store is named after the organisation, as the program names it.
        if (QCoreApplication::organizationName().isEmpty())
            QCoreApplication::setOrganizationName("VorelPDF");
        CRegProfile().DeleteValue("UploadConsent", "Agreed");
    }
    void TearDown() override
    {
        // Responders capture the test body's locals by reference, so none may stay installed for
        // the next test.
        SetMessageBoxResponder({});
        CRegProfile().DeleteValue("UploadConsent", "Agreed");
    }
};

TEST_F(UploadConsentTest, NoIsTheDefaultAndKeepsTheDocumentHomeEachTime)
{
    int asked = 0;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT type) {
        ++asked;
        EXPECT_TRUE(text.contains("report.pdf")) << text.toStdString();
        EXPECT_EQ(type & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(type & MB_DEFMASK, MB_DEFBUTTON2);
        return IDNO;
    });
    EXPECT_FALSE(online::ConfirmUpload(nullptr, "report.pdf"));
    EXPECT_FALSE(online::ConfirmUpload(nullptr, "report.pdf"));
    EXPECT_EQ(asked, 2);
}

TEST_F(UploadConsentTest, YesWithoutTheTickAsksAgainAndWithItNeverAgain)
{
    // The real box: the user ticks "Don't ask me again" (or not) and presses Yes.
    auto answer = [](bool tick) {
        // The modal box blocks ConfirmUpload in its own event loop, so the timer has to be started
        // before that call and fires during it. It lives on the heap because answer() returns
        // first.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, tick] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->stop();
            poll->deleteLater();
            ASSERT_NE(box->checkBox(), nullptr);
            box->checkBox()->setChecked(tick);
            box->button(QMessageBox::Yes)->click();
        });
        poll->start(10);
    };
    answer(false);
    EXPECT_TRUE(online::ConfirmUpload(nullptr, "report.pdf"));
    int asked = 0;
    SetMessageBoxResponder([&](const QString&, const QString&, UINT) { return ++asked, IDNO; });
    EXPECT_FALSE(online::ConfirmUpload(nullptr, "report.pdf"));
    EXPECT_EQ(asked, 1);

    SetMessageBoxResponder({});
    answer(true);
    EXPECT_TRUE(online::ConfirmUpload(nullptr, "report.pdf"));
    SetMessageBoxResponder([&](const QString&, const QString&, UINT) { return ++asked, IDNO; });
    // The responder would answer No, so true together with an unchanged count means the stored
    // agreement was used.
    EXPECT_TRUE(online::ConfirmUpload(nullptr, "report.pdf"));
    EXPECT_EQ(asked, 1);
}

} // namespace
