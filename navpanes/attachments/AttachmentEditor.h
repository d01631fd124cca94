#pragma once
// The attachment edits of the attachments pane. Each change goes into the document's attachment
// manager, marks the document modified and is one undo step (adding several files at once is one
// step); `changed` runs after every change, undo and redo so the list can be rebuilt.

#include "engine/EngineHandles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IDocServices;
class IPdfEngineAttachmentMgr;
class IPdfEngineDocument;

class CAttachmentEditor {
public:
    explicit CAttachmentEditor(IDocServices* doc);
    ~CAttachmentEditor();
    CAttachmentEditor(const CAttachmentEditor&) = delete;
    CAttachmentEditor& operator=(const CAttachmentEditor&) = delete;

    // Reads the attachments again (after the document was loaded or re-read).
    void Reload();
    IPdfEngineAttachmentMgr* Manager() const { return m_mgr.get(); }
    // The document the attachments belong to (null without one); its recordings are called off
    // around every change the editor makes.
    IPdfEngineDocument* EngineDocument() const;
    void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }

    // Embeds the files in order; the paths that could not be read are given back.
    QStringList Add(const QStringList& paths);
    int Delete(int index);
    // An empty text keeps the description as it was (0).
    int SetDescription(int index, const QString& text);

    void Changed(bool modified);

private:
    IDocServices* m_doc;
    EngineRef<IPdfEngineAttachmentMgr> m_mgr;
    std::function<void()> m_changed;
    std::shared_ptr<CAttachmentEditor*> m_self; // undo items reach the editor while it lives
    friend class CAttachmentUndo;
};
