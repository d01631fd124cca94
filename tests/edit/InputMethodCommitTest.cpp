// An input method's commit reaches the entered paragraph whole, as the view receives it: a word
// goes in as one insertion, and a commit holding a character no installed face has is refused
// whole, with one message, the page as it was. Judged on the saved file with pdftotext.

#include "EditTestSupport.h"

#include "platform/MessageBox.h"

#include <QInputMethodEvent>

using namespace edittest;

namespace {

class InputMethodCommit : public EditFixture {
protected:
    void SetUp() override
    {
        if (!vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "poppler-utils are needed";
        Start({{"Hello brave world"}});
    }
    void Commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(view, &event);
        QCoreApplication::processEvents();
    }
};

TEST_F(InputMethodCommit, AWordIsTakenOrRefusedWhole)
{
    Click(CharPoint(0, IndexOf(0, QStringLiteral("brave")), 0.2f));
    ASSERT_TRUE(Session()->IsEntered());
    const int caret = Session()->Caret();
    QStringList told;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        told << text;
        return IDOK;
    });
    struct ShowBoxesAgain {
        ~ShowBoxesAgain() { SetMessageBoxResponder(FailOnUnexpectedBox); }
    } showBoxesAgain;
    Commit(QStringLiteral("Zq"));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(Session()->Caret(), caret + 2);
    // U+0378 is assigned to no character: no face has it. The letters around it stay out too.
    Commit(QStringLiteral("ab") + QChar(0x0378) + QStringLiteral("cd"));
    EXPECT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Session()->Caret(), caret + 2);
    const QString saved = Run(QStringLiteral("pdftotext"), {SaveAs(QStringLiteral("committed.pdf")), "-"});
    EXPECT_TRUE(saved.contains(QStringLiteral("Hello Zqbrave world"))) << saved.toStdString();
}

} // namespace
