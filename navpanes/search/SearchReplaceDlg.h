#pragma once
// The search pane's second form: steps through the hits of a text one at a time, forwards (Next)
// and backwards (Previouse), showing each in the page view. It keeps its own position; when the
// user has moved this document's view elsewhere since the last hit shown, the next step starts
// from the page the view shows. Replace changes the hit shown (finding one first when none is
// shown) and goes on to the next one; Replace all changes every hit of the document as one undo
// step, page by page under a progress window whose cancel keeps the pages done. Both are offered
// only where the document may be changed and both texts are given: an empty replacement never
// deletes text. Enter replaces while the replacement has the focus, else it steps to the next hit.
//
// A step reads the pages' text on a worker, one page at a time (CTextReadAside), and shows the hit
// when it arrives: the form and the window take input meanwhile. Replace reads the page's
// paragraphs on a worker the same way (CParagraphsReadAside) and replaces the hit once they are
// there. Typing, another option, Esc, Replace all, hiding the form (another form, another tab) and
// closing it stop the read and drop its answer; a press of the same step while it reads is taken
// as that step, and Replace or Next pressed while a replacement reads are taken as it.

#include "docview/TextReadAside.h"
#include "engine/EngineHandles.h"
#include "engine/PdfTextPage.h"
#include "navpanes/search/TextReplacer.h"
#include "platform/Dialog.h"

#include <QPointer>

#include <memory>

class CBrxEdt_PDFView;
class CVorelPDFDoc;

class CSearchReplaceDlg : public CDialogEx {
    Q_OBJECT
public:
    CSearchReplaceDlg(CWnd* parent, CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView);

    void FindNext() { Step(+1); }
    void FindPrevious() { Step(-1); }
    void Replace();
    void ReplaceAll();
    // Forgets the position: the next step starts on this page.
    void ResetPosition(int page);
    int GetPosition() const { return m_page; }
    // Whether a step waits for a page's text read aside, or a replacement for its paragraphs.
    bool IsReading() const { return m_reading != nullptr || m_replacing != nullptr; }
    // Stops a step or a replacement under way; its answer is dropped.
    void StopReading();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override { FindNext(); }
    // Esc stops a step under way.
    void OnCancel() override { StopReading(); }
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Step(int direction);
    // Goes on from m_page: searches its text once read, else starts reading it aside.
    void Advance(int direction);
    void OnPageRead(int direction, PdfPageHandle page, unsigned edition, EngineRef<IPdfEngineTextPage> text);
    // The hit shown replaced with the paragraphs of its page `read` aside.
    void ReplaceShownHit(const QString& replacement, ParagraphsRead& read);
    // The step found no further hit that way.
    void RunOut(int direction);
    void UpdateButtons();
    int SearchFlags() const;
    bool MayChangeDocument() const;
    // The replaced hit is no longer there: the view stops marking it.
    void ClearShownHit();

    CVorelPDFDoc* m_doc;
    QPointer<CBrxEdt_PDFView> m_pageView;
    int m_page = -1;
    EngineRef<IPdfEngineTextPage> m_textPage;          // the text page of m_page, positioned at the shown hit
    PdfPageHandle m_textHandle = nullptr;              // the page it was read from
    unsigned m_textEdition = 0;                        // and that page's content edition then
    std::unique_ptr<CTextReadAside> m_reading;         // the text of m_page, read for a step under way
    std::unique_ptr<CParagraphsReadAside> m_replacing; // the paragraphs of m_page, read to replace its hit
    int m_readingDirection = 0;
    bool m_replaceWhenFound = false; // Replace pressed with no hit shown: replaces the hit the step finds
    QString m_text;
    int m_flags = 0;
    int m_viewPageAfterHit = -1; // the view's current page right after the last hit was shown
    bool m_atEnd = false, m_atStart = true;
    bool m_hitShown = false;
    PdfRectF m_hitRect;     // the first line of the hit shown
    int m_resumeAfter = -1; // after a replacement: the next hit starts at this character or later
};
