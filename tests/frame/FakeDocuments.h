/*
 * These fakes let a test open document windows in a real main frame without a real document. The
 * test sets public fields on a fake document to choose its answers, and the document and its view
 * write what they are asked to do into one shared journal. Comparing that journal with an expected
 * list checks both the calls and their order across several documents. The journal is held by
 * plain pointer, so it must outlive every view that uses it.
 */
#pragma once
// Stand-ins for the document and host view that the document view supplies: they count
// what the main window asks of them and answer as each test sets them up.

#include "frame/ChildFrame.h"
#include "frame/FrameDocView.h"
#include "frame/MainFrame.h"
#include "resources/ResourceIds.h"

#include <string>
#include <vector>

namespace ftest {

struct Journal {
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e); }
};

class FakeDocument : public IFrameDocument {
public:
    FakeDocument(Journal* journal, QString docTitle) : m_journal(journal), title(std::move(docTitle)) {}
    QString GetTitle() const override { return title; }
    QString GetPathName() const override { return path; }
    bool IsModified() const override { return modified; }
    // The attempt is journalled before the outcome is known, so a failed save still shows as "save
    // draft"; modified is cleared only on success.
    BOOL Save() override
    {
        m_journal->Add("save " + title.toStdString());
        if (saveSucceeds)
            modified = false;
        return saveSucceeds;
    }
    bool HasEngineDocument() const override { return hasEngine; }
    // Only reports the preset answer and never saves, so a "save" entry after a "prompt" one
    // proves the caller went on to call Save itself.
    int PromptSave(CWnd*) override
    {
        m_journal->Add("prompt " + title.toStdString());
        return promptAnswer;
    }

    Journal* m_journal;
    QString title;
    QString path = "/tmp/doc.pdf";
    bool modified = false;
    bool saveSucceeds = true;
    bool hasEngine = true;
    int promptAnswer = IDNO;
};

class FakeView : public CWnd, public IFrameDocView {
public:
    FakeView(Journal* journal, const QString& title) : doc(journal, title), m_journal(journal)
    {
        // The number in this entry is fixed text, not built from the command id, so expected
        // journals must spell it the same way.
        CCmdTarget::OnCommand(ID_EDIT_TEXT_IMAGES, [this] { m_journal->Add("view 12782 " + doc.title.toStdString()); });
        OnUpdateCommandUI(ID_EDIT_TEXT_IMAGES, [](CCmdUI* ui) {
            ui->Enable(TRUE);
            ui->SetCheck(1);
        });
        CCmdTarget::OnCommand(ID_EXPORT_WORD, [this] { m_journal->Add("convert " + doc.title.toStdString()); });
    }
    CWnd* GetViewWnd() override { return this; }
    IFrameDocument* GetFrameDocument() override { return &doc; }
    void NotifyDocumentActivation(bool active) override
    {
        m_journal->Add(std::string(active ? "activated " : "deactivated ") + doc.title.toStdString());
    }

    bool CanInsertImages() const override { return true; }
    void InsertImages(const QStringList& paths) override
    {
        for (const QString& p : paths)
            m_journal->Add("insert " + p.toStdString());
    }

    FakeDocument doc;
    Journal* m_journal;
};

// Opens a document window the way the document code does: a child frame, its view, a tab.
inline FakeView* OpenFake(CMainFrame* frame, Journal* journal, const QString& title)
{
    CChildFrame* child = frame->CreateChildFrame();
    auto* view = new FakeView(journal, title);
    child->SetDocView(view);
    frame->AddDocumentTab(child);
    // Activation comes last, once the view and tab are in place, and puts an "activated" entry in
    // the journal; tests interested only in later events clear the journal first.
    frame->MDIActivate(child);
    return view;
}

} // namespace ftest
