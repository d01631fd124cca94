// Bordered edit and skinned edit (cue and placeholder texts, Enter kept from the dialog), the
// path label's shortening, the text tile's title and the link label's two parts.
#include "ControlTestSupport.h"

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"
#include "ui/controls/BorderEdit.h"
#include "ui/controls/BrxEdtEdit.h"
#include "ui/controls/FilePathStatic.h"
#include "ui/controls/ImageStatic.h"
#include "ui/controls/LinkLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ctltest;

TEST(BorderEdit, ShowsTheCueWhenEmptyBlankOrEqualToIt)
{
    MessageRecorder parent({});
    auto* edit = new CBrxEdtBorderEdit(&parent);
    edit->setGeometry(10, 10, 200, 24);
    parent.show();
    edit->grab(); // the cue text is fetched on the first paint
    EXPECT_EQ(edit->m_strCue, QString("Please enter account/email"));
    struct Case {
        const char* text;
        bool cue;
    } cases[] = {{"", true}, {"   ", true}, {"Please enter account/email", true}, {"me@example.org", false}};
    for (const Case& c : cases) {
        edit->GetLineEdit()->setText(c.text);
        EXPECT_EQ(edit->ShowsCue(), c.cue) << c.text;
    }
    // Backspace down to nothing brings the cue back.
    edit->GetLineEdit()->setText("a");
    edit->GetLineEdit()->setFocus();
    QTest::keyClick(edit->GetLineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(edit->ShowsCue());
}

TEST(BorderEdit, EnterStaysInTheFieldWhileAPlainEditLetsTheDialogHaveIt)
{
    struct Dlg : CDialogEx {
        Dlg() : CDialogEx(IDD_SELECT_FOLDER) {}
        int oks = 0;
        void OnOK() override { ++oks; }
    } dlg;
    auto* border = new CBrxEdtBorderEdit(&dlg);
    auto* plain = new CBrxEdtEdit(&dlg);
    dlg.show();
    QTest::keyClick(border->GetLineEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.oks, 0);
    QTest::keyClick(plain->GetLineEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.oks, 1);
}

TEST(BrxEdtEdit, PlaceholderForBlankTextOrTheSameText)
{
    MessageRecorder parent({});
    auto* edit = new CBrxEdtEdit(&parent);
    edit->SetPlaceholder("Search");
    edit->setGeometry(0, 0, 160, 24);
    parent.show();
    EXPECT_TRUE(edit->ShowsPlaceholder());
    edit->GetLineEdit()->setText("  ");
    EXPECT_TRUE(edit->ShowsPlaceholder());
    edit->GetLineEdit()->setText("Search");
    EXPECT_TRUE(edit->ShowsPlaceholder());
    edit->GetLineEdit()->setText("term");
    EXPECT_FALSE(edit->ShowsPlaceholder());
    // The placeholder is painted grey.
    edit->GetLineEdit()->clear();
    const QImage image = edit->grab().toImage();
    bool grey = false;
    for (int x = 0; x < image.width() && !grey; ++x)
        for (int y = 0; y < image.height() && !grey; ++y)
            grey = QColor(image.pixel(x, y)) == QColor(125, 125, 125);
    EXPECT_TRUE(grey);
}

TEST(FilePathStatic, KeepsTheStartAndTheFileNameOfALongPath)
{
    const QFont font;
    const QString path = "/home/user/Documents/Projects/2026/Quarterly reports/Finance/summary-final.pdf";
    const int width = QFontMetrics(font).horizontalAdvance("/home/user/Doc…/summary-final.pdf") + 2;
    const QString shown = CFilePathStatic::ElidePath(path, font, width);
    EXPECT_TRUE(shown.startsWith("/home")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/summary-final.pdf")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("…")));
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown), width);
    EXPECT_EQ(CFilePathStatic::ElidePath("/a/b.pdf", font, 500), QString("/a/b.pdf"));
}

TEST(ImageStatic, KeepsItsFirstPictureAndStaysEmptyForAMissingFile)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, QColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        image.save(dir.filePath(name));
        return dir.filePath(name);
    };
    const QString red = write("red.png", Qt::red), blue = write("blue.png", Qt::blue);
    CBrxEdtImageStatic shown;
    shown.resize(40, 20);
    EXPECT_NE(shown.LoadImage(dir.filePath("missing.png")), 0);
    EXPECT_FALSE(shown.HasImage());
    EXPECT_EQ(shown.LoadImage(red), 0);
    EXPECT_EQ(shown.LoadImage(blue), 0);
    EXPECT_EQ(QColor(shown.grab().toImage().pixel(30, 15)), QColor(Qt::red)); // stretched, first picture
}

TEST(SkinEdit, DestroyingAnEditThatHasTheFocusIsSafe)
{
    // The inner edit loses the focus while its owner is being destroyed; that must not call into
    // the half-destroyed owner (a crash seen when a pane holding a focused edit closed).
    MessageRecorder parent({WM_COMMAND});
    parent.show();
    parent.activateWindow();
    auto* edit = new CBrxEdtBorderEdit(&parent);
    edit->setGeometry(10, 10, 200, 24);
    edit->show();
    QWidget* inner = edit->GetLineEdit();
    inner->setFocus();
    QCoreApplication::processEvents();
    const size_t before = parent.received.size();
    delete edit;
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), inner) << "the focus does not stay on a deleted widget";
    EXPECT_EQ(parent.received.size(), before) << "nothing reached the owner from its half-destroyed edit";
}

// A split word divides the label into two links: the rectangles of the parts around it are kept
// for the owner's hit tests; a word that is not in the text, or starts it, divides nothing.
TEST(LinkLabel, ASplitWordRecordsTheTwoPartRectangles)
{
    MessageRecorder parent({});
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const QFontMetrics metrics(font);
    const struct {
        const char* text;
        bool split;
    } cases[] = {{"License Agreement and Privacy Policy", true}, {"Terms of use", false}, {"and more", false}};
    for (const auto& c : cases) {
        auto* label = new CLinkLabel(&parent);
        label->setGeometry(0, 0, 360, 20);
        label->SetLinkFont(&font);
        label->SetAlignment(CLinkLabel::kCenter | CLinkLabel::kVCenter);
        label->SetWindowText(QString::fromLatin1(c.text));
        label->SetSplitWord(QStringLiteral("and"));
        parent.show();
        label->grab();
        const CRect first = label->FirstPartRect(), second = label->SecondPartRect();
        if (!c.split) {
            EXPECT_TRUE(first.IsRectEmpty() && second.IsRectEmpty()) << c.text;
            continue;
        }
        const QString text = QString::fromLatin1(c.text);
        const int before = metrics.horizontalAdvance(text.left(text.indexOf("and")));
        const int left = (360 - metrics.horizontalAdvance(text)) / 2;
        EXPECT_EQ(first, CRect(left, 0, left + before, 20));
        EXPECT_EQ(second, CRect(left + before + metrics.horizontalAdvance("and"), 0, 360, 20));
    }
}
