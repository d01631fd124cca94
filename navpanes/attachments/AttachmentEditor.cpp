/*
 * Adds, deletes and describes a document's attachments and makes each change undoable. A change
 * goes through the engine's attachment manager first; only if that succeeds is an undo item
 * recorded and Changed called. Undo items keep ids, since indexes shift as attachments come and
 * go, and look the index up again at each step. They reach the editor through a weak pointer to a
 * shared cell.
 */
#include "navpanes/attachments/AttachmentEditor.h"

#include "app/Language.h"
#include "app/PdfDate.h"
#include "app/UndoManager.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfAttachments.h"
#include "engine/PdfDocument.h"
#include "resources/ResourceIds.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <vector>

// Attachment changes by id (the file dictionary's object number), undone and redone through
// the editor that made them (nothing once the pane is gone).
class CAttachmentUndo : public IUndoItem {
public:
    // The values index the names table in GetName, so both must keep the same order.
    enum Kind { kAdd, kDelete, kDescribe };
    CAttachmentUndo(Kind kind, std::weak_ptr<CAttachmentEditor*> editor) : m_kind(kind), m_editor(std::move(editor)) {}
    void Release() override { delete this; }
    QString GetName() const override
    {
        static const UINT names[] = {IDS_ATTACH_ADD_UNDO, IDS_ATTACH_DELETE_UNDO, IDS_ATTACH_DESCRIBE_UNDO};
        return LoadLangString(names[m_kind]);
    }
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

    // An addition may hold several ids; a deletion or description change holds one, which is why a
    // single copy is enough.
    std::vector<int> ids;
    QString before, after;
    // A deleted attachment as it was, for putting it back once the file was saved without it.
    struct Copy {
        QString name, description;
        QByteArray created, modified, data;
        bool readable = false;
    };
    Copy copy;

private:
    void Apply(bool undo)
    {
        auto editor = m_editor.lock();
        // The cell may be gone or emptied by the editor's destructor, and the manager is null
        // without an engine document.
        if (!editor || !*editor || !(*editor)->Manager())
            return;
        IPdfEngineAttachmentMgr* m = (*editor)->Manager();
        const RecordingsCalledOff off((*editor)->EngineDocument());
        // Undoing an addition and redoing a deletion both remove: kAdd with undo gives true ==
        // true, kDelete with redo gives false == false. The other two pairs put back.
        const bool takeOut = (m_kind == kAdd) == undo;
        // Taken by reference because putting an attachment back can replace its id.
        for (int& id : ids) {
            if (m_kind == kDescribe)
                m->SetDescription(m->IndexOfId(id), undo ? before : after);
            else if (takeOut)
                m->Delete(m->IndexOfId(id));
            else if (m->Restore(id) < 0 && m_kind == kDelete && copy.readable && m->IndexOfId(id) < 0) {
                // Restore failed and no attachment has this id, so a new one is made from the
                // saved copy. The id check prevents a duplicate, and unreadable data is not added
                // as an empty file.
                const int index = m->AddData(copy.name, copy.data, copy.description, copy.created, copy.modified);
                if (index >= 0)
                    id = m->GetId(index); // later steps address the new copy
            }
        }
        (*editor)->Changed(true);
    }

    Kind m_kind;
    std::weak_ptr<CAttachmentEditor*> m_editor;
};

CAttachmentEditor::CAttachmentEditor(IDocServices* doc) : m_doc(doc), m_self(std::make_shared<CAttachmentEditor*>(this))
{
    Reload();
}

// Emptying the cell tells undo items that outlive the editor to do nothing.
CAttachmentEditor::~CAttachmentEditor() { *m_self = nullptr; }

IPdfEngineDocument* CAttachmentEditor::EngineDocument() const { return m_doc ? m_doc->GetEngineDocument() : nullptr; }

void CAttachmentEditor::Reload()
{
    IPdfEngineDocument* engine = EngineDocument();
    // With no engine document the manager becomes null, and Add, Delete and SetDescription then
    // change nothing.
    m_mgr.reset(engine ? PDSDK_CreateAttachmentMgr(engine) : nullptr);
}

void CAttachmentEditor::Changed(bool modified)
{
    if (modified && m_doc)
        m_doc->SetModified(1);
    if (m_changed)
        m_changed();
}

namespace {

// Takes over the item, which may already be deleted on return, so callers fill in its fields
// first.
void Record(IDocServices* doc, CAttachmentUndo* item)
{
    if (CUndoManager* undo = doc ? doc->GetUndoManager() : nullptr)
        undo->AddItem(item);
    else
        item->Release(); // by hand: no undo list takes it
}

// A file time as PDF date text in the local zone; empty when the file system has none.
QByteArray PdfDateOf(const QDateTime& when)
{
    if (!when.isValid())
        return {};
    const QDateTime local = when.toLocalTime();
    SYSTEMTIME st;
    st.wYear = WORD(local.date().year());
    st.wMonth = WORD(local.date().month());
    st.wDay = WORD(local.date().day());
    st.wHour = WORD(local.time().hour());
    st.wMinute = WORD(local.time().minute());
    st.wSecond = WORD(local.time().second());
    return CPdfDate(st).ToPdfString().toLatin1();
}

} // namespace

QStringList CAttachmentEditor::Add(const QStringList& paths)
{
    QStringList skipped;
    // Without a manager every path is reported as skipped.
    if (!m_mgr)
        return paths;
    std::vector<int> added;
    const RecordingsCalledOff off(EngineDocument()); // the user's change: the views record again after it
    for (const QString& path : paths) {
        QFile probe(path);
        const QFileInfo info(path);
        // Folders, missing files and files that cannot be opened are skipped, and the loop goes on
        // with the rest.
        if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
            skipped << path;
            continue;
        }
        probe.close();
        const int index = m_mgr->Add(path, QString(), PdfDateOf(info.birthTime()), PdfDateOf(info.lastModified()));
        if (index < 0)
            skipped << path;
        else
            added.push_back(m_mgr->GetId(index));
    }
    if (added.empty())
        return skipped;
    // One item covers the whole batch: of three paths with one unreadable, two ids are recorded
    // and a single undo removes both.
    auto* item = new CAttachmentUndo(CAttachmentUndo::kAdd, m_self);
    item->ids = std::move(added);
    Record(m_doc, item);
    Changed(true);
    return skipped;
}

int CAttachmentEditor::Delete(int index)
{
    if (!m_mgr)
        return 0;
    const RecordingsCalledOff off(EngineDocument());
    const int id = m_mgr->GetId(index);
    // Read before the deletion, while the index still names this attachment.
    CAttachmentUndo::Copy copy{m_mgr->GetName(index),
                               m_mgr->GetDescription(index),
                               m_mgr->GetDate(index, 0),
                               m_mgr->GetDate(index, 1),
                               {},
                               false};
    // If the data cannot be read the deletion still goes ahead, but undoing it then depends on
    // Restore alone.
    copy.readable = m_mgr->GetData(index, &copy.data) != 0;
    if (!id || !m_mgr->Delete(index))
        return 0;
    auto* item = new CAttachmentUndo(CAttachmentUndo::kDelete, m_self);
    item->copy = std::move(copy);
    item->ids.push_back(id);
    Record(m_doc, item);
    Changed(true);
    return 1;
}

int CAttachmentEditor::SetDescription(int index, const QString& text)
{
    // Empty text is refused here, yet undo can still bring back an empty description because it
    // calls the manager directly.
    if (!m_mgr || text.isEmpty())
        return 0;
    const RecordingsCalledOff off(EngineDocument());
    const QString before = m_mgr->GetDescription(index);
    const int id = m_mgr->GetId(index);
    // Unchanged text leaves no undo step and does not mark the document modified.
    if (!id || text == before || !m_mgr->SetDescription(index, text))
        return 0;
    auto* item = new CAttachmentUndo(CAttachmentUndo::kDescribe, m_self);
    item->ids.push_back(id);
    item->before = before;
    item->after = text;
    Record(m_doc, item);
    Changed(true);
    return 1;
}
