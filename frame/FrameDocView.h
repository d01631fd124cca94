#pragma once
// What the main window needs of an open document and of the host view shown in its child frame.
// The document and view classes implement these when they are built; the frame never opens or
// saves files itself.

#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

class CWnd;

class IFrameDocument {
public:
    virtual ~IFrameDocument() = default;
    virtual QString GetTitle() const = 0;
    virtual QString GetPathName() const = 0;
    virtual bool IsModified() const = 0;
    // 1 when the document was written; 0 when saving failed or the user cancelled.
    virtual BOOL Save() = 0;
    // Whether an engine document is bound (a document without one is not reported to listeners).
    virtual bool HasEngineDocument() const = 0;
    // The save prompt for a modified document over parent: 1 save, 2 cancel, else do not save.
    virtual int PromptSave(CWnd* parent) = 0;
    // The name of the step Undo (or Redo) would take back or do again; empty when there is none.
    virtual QString GetUndoStepName(bool redo) const { return {}; }
};

class IFrameDocView {
public:
    virtual ~IFrameDocView() = default;
    // The view's window (the command target of its tab).
    virtual CWnd* GetViewWnd() = 0;
    virtual IFrameDocument* GetFrameDocument() = 0;
    // The page view inside, or null.
    virtual CWnd* GetPageViewWnd() { return nullptr; }
    virtual bool IsNavPanelVisible() const { return false; }
    // The document became the active one or stopped being it: tell the document-event sinks.
    virtual void NotifyDocumentActivation(bool active) {}
    // The main window entered or left organiser mode: show the organiser or the pages.
    virtual void OnOrganizerModeChanged() {}
    // Before the main window closes: note pop-up texts go into their annotations.
    virtual void SaveAllNotePopupTexts() {}
    // Resets transient page-view state (pending drags, selections) before the frame closes.
    virtual void ResetTransientState() {}
    // Pictures dropped onto the window; only asked when CanInsertImages says so.
    virtual bool CanInsertImages() const { return false; }
    virtual void InsertImages(const QStringList& paths) {}
};
