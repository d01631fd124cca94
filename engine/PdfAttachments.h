#pragma once
// The files embedded in a document (its EmbeddedFiles name tree). The manager reads the tree when
// it is made, nested /Kids included; every change writes the tree back as one sorted /Names list.
// Indexes run in that sorted order. Ids are the file dictionaries' object numbers, stable while
// the document stays open, so undo can put a deleted attachment back. Every call takes the
// document's lock; a manager made before the document was closed or re-read answers nothing.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/PdfDocument.h"

#include <QByteArray>
#include <QString>

class IPdfEngineAttachmentMgr {
public:
    virtual void Release() = 0;
    // The number of attachments; flag 1 counts every entry of the name tree.
    virtual int GetCount(int flag) const = 0;
    // The attachment's file name as the file gives it (not made safe for a path).
    virtual QString GetName(int index) const = 0;
    virtual QString GetDescription(int index) const = 0;
    // The modification date (else the creation date) as PDF date text; empty when it has none.
    virtual QString GetDateText(int index) const = 0;
    // The size the file declares, else the length of its stored data; for showing only.
    virtual qint64 GetSize(int index) const = 0;
    // The attachment's bytes; 0 when its data cannot be read.
    virtual int GetData(int index, QByteArray* data) const = 0;
    // The 0-based page whose file-attachment annotation holds this file, or -1.
    virtual int GetPageIndex(int index) const = 0;
    virtual int GetId(int index) const = 0;
    virtual int IndexOfId(int id) const = 0;

    // Embeds the file at `path` under its base name with the dates (PDF date text, empty when
    // unknown). The new index, or -1 when the file cannot be read or the document refuses.
    virtual int Add(const QString& path, const QString& description, const QByteArray& created,
                    const QByteArray& modified) = 0;
    // The same for bytes in memory under a file name (its base name is used).
    virtual int AddData(const QString& name, const QByteArray& data, const QString& description,
                        const QByteArray& created, const QByteArray& modified) = 0;
    // The creation and modification dates as PDF date text (empty when unknown).
    virtual QByteArray GetDate(int index, int modified) const = 0;
    // Takes the attachment out of the tree; its id can bring it back with Restore.
    virtual int Delete(int index) = 0;
    // Puts a deleted attachment back in its sorted place; its new index, or -1.
    virtual int Restore(int id) = 0;
    virtual int SetDescription(int index, const QString& text) = 0;

protected:
    virtual ~IPdfEngineAttachmentMgr() = default;
};

// Null when nothing is loaded. The caller releases it.
IPdfEngineAttachmentMgr* PDSDK_CreateAttachmentMgr(IPdfEngineDocument* doc);
