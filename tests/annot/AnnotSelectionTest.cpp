// The commands on selected annotations: copy and paste through the clipboard (also from hostile
// data), delete, nudging keys, and the annotate right that gates them.

#include "AnnotTestSupport.h"

#include "annot/AnnotClipboard.h"
#include "annot/AnnotPopup.h"
#include "annot/AnnotSelection.h"
#include "engine/EngineXml.h"
#include "platform/ClipboardData.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"

using namespace annottest;

namespace {

// Drives the commands of CAnnotSelection on a real document open in a page view, from the
// clipboard data through the page's annotation list to the undo stack. Tests add annotations
// straight to the page, put them in the document's selection, run a command through the shared
// `sel`, and then compare list, rectangles, selection, undo count and modified flag with their
// state before. Because setup bypasses the commands, it leaves the document unmodified, so a flag
// that is set later comes from the command. Reads go through Read() or the same guard it uses.
class AnnotSelectionCommands : public DocFixture {
protected:
    void TearDown() override
    {
        // The responder of the last test captures a local of the test body by reference. It is
        // cleared before the base teardown destroys the view and document, so nothing there can
        // call it.
        SetMessageBoxResponder(nullptr);
        DocFixture::TearDown();
    }
    CUndoManager* Undo() { return doc->GetUndoManager(); }
    PdfRectF RectOf(IPdfEngineAnnot* a)
    {
        return Read([&] {
            PdfRectF r;
            a->GetRect(&r);
            return r;
        });
    }
    // Adds two entries to the page's list, the note and then its pop-up, but returns only the
    // note. The check is an EXPECT because a fatal ASSERT cannot be used in a function that
    // returns a value.
    IPdfEngineAnnot* NoteWithPopup(int pageIndex, float x, float y)
    {
        IPdfEngineAnnot* note = AddAnnot(pageIndex, kPdfAnnotNote, {x, y, x + 20, y + 20});
        if (note) {
            EXPECT_NE(CreateAnnotPopup(note, Page(pageIndex)), nullptr);
        }
        return note;
    }
    // The annotation of the page that is not a pop-up, in list order.
    std::vector<IPdfEngineAnnot*> NonPopups(int pageIndex)
    {
        const RecordingsCalledOff off(doc->GetEngineDocument()); // read as a user's action reads
        std::vector<IPdfEngineAnnot*> out;
        IPdfEngineAnnotList* list = List(pageIndex);
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetAt(i)->GetType() != kPdfAnnotPopup)
                out.push_back(list->GetAt(i));
        return out;
    }
    // The base class holds `app`, so it is built before this member and outlives it.
    CAnnotSelection sel{&app};
};

TEST_F(AnnotSelectionCommands, TwoNotesCopyWithTheirPopupsAndPasteOntoAShorterPageKeepingTheirPlaceFromTheTop)
{
    OpenPages({kA4, kLetter});
    IPdfEngineAnnot* n1 = NoteWithPopup(0, 100, 700);
    IPdfEngineAnnot* n2 = NoteWithPopup(0, 300, 500);
    ASSERT_TRUE(n1 && n2);
    Select(0, n1);
    Select(0, n2);
    view->SetCurrentPageIndex(1); // copying takes each annotation's own page, not the current one
    ASSERT_EQ(sel.CanCopy(doc.get(), nullptr), 1);
    ASSERT_EQ(sel.Copy(doc.get(), nullptr), 1);

    QByteArray bytes;
    ASSERT_TRUE(GetClipboardBytes(kAnnotClipboardMimeType, kMaxAnnotClipboardBytes, &bytes));
    // The payload carries its own closing NUL, which the size handed to the parser includes. Paste
    // does not insist on it: the handwritten XML in the next test has none.
    ASSERT_TRUE(bytes.endsWith('\0'));
    XmlRoot root(PDSDK_ParseXmlFromBuf(bytes.constData(), size_t(bytes.size())));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), QStringLiteral("Annots"));
    ASSERT_EQ(root->GetChildCount(), 4);
    // Only the two notes are selected, yet each brings its pop-up, written as a sibling right
    // after it and not as a child.
    const int types[] = {kPdfAnnotNote, kPdfAnnotPopup, kPdfAnnotNote, kPdfAnnotPopup};
    for (int i = 0; i < 4; ++i) {
        IPdfEngineXmlElement* e = root->GetChild(i);
        EXPECT_EQ(e->GetAttributeInt("Type"), types[i]);
        EXPECT_EQ(e->GetAttributeInt("PageIndex"), 0);
        EXPECT_FLOAT_EQ(e->GetAttributeFloat("PageWidth"), 595);
        EXPECT_FLOAT_EQ(e->GetAttributeFloat("PageHeight"), 842);
    }

    // Offsets are measured from these rectangles, taken before the paste, and not from the numbers
    // given to NoteWithPopup.
    const PdfRectF r1 = RectOf(n1), r2 = RectOf(n2);
    const int undoBefore = Undo()->GetCount();
    ASSERT_EQ(sel.Paste(doc.get()), 1);
    EXPECT_EQ(doc->IsModified(), 1);
    EXPECT_EQ(Undo()->GetCount(), undoBefore + 1);
    EXPECT_EQ(Undo()->GetItem(Undo()->GetCount() - 1)->GetName(), QStringLiteral("Paste Annots"));
    std::vector<IPdfEngineAnnot*> pasted = NonPopups(1);
    ASSERT_EQ(pasted.size(), 2u);
    // Four annotations arrive but only two are selected: the pop-ups stay out of the selection.
    EXPECT_EQ(Read([&] { return List(1)->GetCount(); }), 4);
    EXPECT_EQ(doc->GetSelectionCount(), 2);
    // 4 right, 4 up, and 50 down for the shorter page.
    EXPECT_NEAR(RectOf(pasted[0]).left - r1.left, 4, 0.01);
    // The shift is 792 - 842 = -50. A note with its bottom at 700 lands at 700 + 4 - 50 = 654,
    // which is 138 below the top edge where the original is 142 below its own.
    EXPECT_NEAR(RectOf(pasted[0]).bottom - r1.bottom, 4 - 50, 0.01);
    EXPECT_NEAR(RectOf(pasted[1]).left - r2.left, 4, 0.01);
    EXPECT_NEAR(RectOf(pasted[1]).bottom - r2.bottom, 4 - 50, 0.01);
    ASSERT_NE(Read([&] { return pasted[0]->GetPopup(); }), nullptr);
    // A copy needs a name of its own, or two annotations of one document would answer to the same
    // one.
    EXPECT_NE(Read([&] { return pasted[0]->GetName(); }), Read([&] { return n1->GetName(); }));

    ASSERT_EQ(sel.Paste(doc.get()), 1); // cascades
    pasted = NonPopups(1);
    ASSERT_EQ(pasted.size(), 4u);
    EXPECT_NEAR(RectOf(pasted[2]).left - r1.left, 8, 0.01);
    // The second paste goes 4 further right but 4 down from the first: a bottom of 700 became 654
    // and now 650.
    EXPECT_NEAR(RectOf(pasted[2]).bottom - r1.bottom, 0 - 50, 0.01);

    // One undo takes a whole paste away.
    Undo()->Undo();
    EXPECT_EQ(NonPopups(1).size(), 2u);
    EXPECT_EQ(Read([&] { return List(1)->GetCount(); }), 4);

    // Saving after the undo shows that the undone paste leaves nothing in the written page: four
    // entries, each note stored as Text and followed by its Popup.
    const QString saved = SaveAs(QStringLiteral("pasted.pdf"));
    EXPECT_TRUE(QpdfCheckOk(saved));
    EXPECT_EQ(QpdfView(saved).Subtypes(1), (QStringList{"Text", "Popup", "Text", "Popup"}));
}

TEST_F(AnnotSelectionCommands, ClipboardDataThatIsNotUsableAnnotationsPastesNothingAndChangesNothing)
{
    OpenPages({kA4});
    IPdfEngineAnnot* a = AddAnnot(0, kPdfAnnotSquare, {10, 10, 50, 50});
    Select(0, a);
    const QByteArray square = "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>";
    // The control paste at the end uses this same raw << inside Dict, so that spelling alone is
    // not why a case is refused.
    auto element = [&](const QByteArray& attrs) { return "<Annot Type=\"5\" Dict=\"" + square + "\"" + attrs + "/>"; };
    QByteArray nested;
    // 200,000 tags that are never closed, enough depth to exhaust the stack of a parser that
    // recurses without a limit.
    for (int i = 0; i < 200000; ++i)
        nested += "<a>";
    // The length 22 of the garbage case counts its 21 characters and the closing NUL. The two page
    // height cases differ from the accepted element at the end only in that number, so the height
    // alone must get them refused.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray("\x01\x02 not xml at all <<<", 22)},
        {"truncated", "<Annots>" + element("").left(30)},
        {"deeply nested", "<Annots>" + nested},
        {"50 MB", "<Annots>" + element("") + QByteArray(50 * 1024 * 1024, ' ') + "</Annots>"},
        {"another root", "<Objects>" + element("") + "</Objects>"},
        {"a pop-up on its own", "<Annots><Annot Type=\"16\" Dict=\"<< /Subtype /Popup >>\"/></Annots>"},
        {"no type", "<Annots><Annot Dict=\"" + square + "\"/></Annots>"},
        {"a widget", "<Annots><Annot Type=\"20\" Dict=\"<< /Subtype /Widget /Rect [0 0 1 1] >>\"/></Annots>"},
        {"NaN page height", "<Annots>" + element(" PageHeight=\"nan\"") + "</Annots>"},
        {"absurd page height", "<Annots>" + element(" PageHeight=\"1e30\"") + "</Annots>"},
        {"a type its dictionary does not hold",
         "<Annots><Annot Type=\"5\" Dict=\"&lt;&lt; /Subtype /Popup /Rect 1 0 R &gt;&gt;\"/></Annots>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetClipboardBytes(kAnnotClipboardMimeType, c.bytes));
        const int undoCount = Undo()->GetCount();
        EXPECT_EQ(sel.Paste(doc.get()), 0);
        EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 1);
        EXPECT_EQ(doc->GetSelectionCount(), 1);
        EXPECT_EQ(Undo()->GetCount(), undoCount);
        EXPECT_EQ(doc->IsModified(), 0);
    }
    // The same element, well formed, does paste.
    ASSERT_TRUE(SetClipboardBytes(kAnnotClipboardMimeType, "<Annots>" + element(" PageHeight=\"842\"") + "</Annots>"));
    // The control: it shows that the refusals above come from the data and not from the MIME type,
    // the document or its rights.
    EXPECT_EQ(sel.Paste(doc.get()), 1);
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 2);
}

TEST_F(AnnotSelectionCommands, DeleteTakesAllSelectedAsOneUndoStepAndKeysNudgeAsOneGroup)
{
    OpenPages({kA4});
    IPdfEngineAnnot* a = AddAnnot(0, kPdfAnnotSquare, {10, 10, 50, 50});
    IPdfEngineAnnot* b = AddAnnot(0, kPdfAnnotCircle, {100, 100, 150, 150});
    Select(0, a);
    Select(0, b);

    const struct {
        UINT key;
        float dx, dy;
    } nudges[] = {{VK_LEFT, -1, 0}, {VK_RIGHT, 1, 0},  {VK_UP, 0, 1},
                  {VK_DOWN, 0, -1}, {VK_PRIOR, 0, -1}, {VK_NEXT, 0, -1}}; // Page Up moves down too
    for (const auto& n : nudges) {
        SCOPED_TRACE(n.key);
        // Each key is measured from where the previous one left the circle, so the order of the
        // table does not matter.
        const PdfRectF before = RectOf(b);
        const int count = Undo()->GetCount();
        EXPECT_EQ(sel.OnKeyDown(doc.get(), nullptr, n.key, 0), 1);
        EXPECT_NEAR(RectOf(b).left - before.left, n.dx, 0.01);
        EXPECT_NEAR(RectOf(b).bottom - before.bottom, n.dy, 0.01);
        ASSERT_EQ(Undo()->GetCount(), count + 1);
        // The count before the key is also the index of the step it added. The group's two entries
        // show that the square moved along with the circle.
        auto* group = dynamic_cast<CUndoGroup*>(Undo()->GetItem(count));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetName(), QStringLiteral("Move Annots"));
        EXPECT_EQ(group->GetCount(), 2);
    }
    EXPECT_EQ(doc->IsModified(), 1);
    const int count = Undo()->GetCount();
    // Home and End are not taken: the 0 tells the caller that the key is still free, and no empty
    // undo group may appear.
    for (UINT key : {VK_HOME, VK_END})
        EXPECT_EQ(sel.OnKeyDown(doc.get(), nullptr, key, 0), 0);
    EXPECT_EQ(Undo()->GetCount(), count);

    // The nudges have set the flag, so it is cleared here for the check below to speak for the
    // delete alone.
    doc->SetModified(0);
    EXPECT_EQ(sel.OnKeyDown(doc.get(), nullptr, VK_DELETE, 0), 1);
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 0);
    EXPECT_EQ(doc->GetSelectionCount(), 0);
    EXPECT_EQ(doc->IsModified(), 1);
    ASSERT_EQ(Undo()->GetCount(), count + 1);
    auto* group = dynamic_cast<CUndoGroup*>(Undo()->GetItem(count));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), QStringLiteral("Delete Annots"));
    EXPECT_EQ(group->GetCount(), 2);
    Undo()->Undo();
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 2);
}

TEST_F(AnnotSelectionCommands, LockedAnnotationsNeitherMoveNorGo)
{
    OpenPages({kA4});
    IPdfEngineAnnot* a = AddAnnot(0, kPdfAnnotSquare, {10, 10, 50, 50});
    Read([&] { a->SetFlags(a->GetFlags() | kPdfAnnotFlagLocked); });
    Select(0, a);
    const PdfRectF before = RectOf(a);
    // With nothing movable selected the key is reported as not handled.
    EXPECT_EQ(sel.OnKeyDown(doc.get(), nullptr, VK_LEFT, 0), 0);
    EXPECT_NEAR(RectOf(a).left, before.left, 0.01);
    sel.OnKeyDown(doc.get(), nullptr, VK_DELETE, 0);
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 1);
    EXPECT_EQ(doc->IsModified(), 0);
}

TEST_F(AnnotSelectionCommands, WithoutTheAnnotateRightNothingIsPastedDeletedOrMoved)
{
    // OpenFile does not check for the tools, so the body does it before making the PDF. GTEST_SKIP
    // returns from the function it stands in, here the test itself.
    PDF_LoadSDK();
    if (!vtest::HaveTool("mutool") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "mutool and qpdf are needed";
    const QString plain = dir.filePath("plain.pdf");
    ASSERT_TRUE(MakePagesPdf(plain, {kA4}));
    {
        // Put an annotation in first, then lock the file against annotating.
        OpenFile(plain);
        IPdfEngineAnnot* a = AddAnnot(0, kPdfAnnotSquare, {10, 10, 50, 50});
        Select(0, a);
        // Leaves a usable annotation on the clipboard, so the refused paste below is due to the
        // missing right and not to an empty clipboard.
        ASSERT_EQ(sel.Copy(doc.get(), nullptr), 1);
        SaveAs("with-annot.pdf");
        // The view goes before the document it points to. OpenFile replaces `doc` first, so
        // without these lines the old view would briefly outlive its document.
        host.reset();
        doc.reset();
    }
    const QString locked = dir.filePath("locked.pdf");
    ASSERT_EQ(vtest::RunTool("qpdf", {"--encrypt", "", "owner", "256", "--annotate=n", "--modify=none", "--",
                                      dir.filePath("with-annot.pdf"), locked})
                  .exitCode,
              0);
    OpenFile(locked);
    int boxes = 0;
    // Answers in place of a real box, which would wait for a user, and counts the calls.
    SetMessageBoxResponder([&](const QString&, const QString&, UINT) {
        ++boxes;
        return IDOK;
    });
    EXPECT_EQ(sel.CanPaste(doc.get()), 0);
    EXPECT_EQ(sel.Paste(doc.get()), 0);
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 1);
    Select(0, Read([&] { return List(0)->GetAt(0); }));
    EXPECT_EQ(sel.DeleteSelected(doc.get(), nullptr), 0);
    // One box in all for CanPaste, Paste and DeleteSelected together.
    EXPECT_EQ(boxes, 1);
    // Unlike with a locked annotation, the key counts as handled here: the user is told with a
    // second box, and nothing moves.
    EXPECT_EQ(sel.OnKeyDown(doc.get(), nullptr, VK_LEFT, 0), 1);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 1);
    EXPECT_EQ(doc->IsModified(), 0);
    EXPECT_EQ(Undo()->GetCount(), 0);
}

} // namespace
