/*
 * Reads, adds, removes and restores the files embedded in a PDF through the document's name tree.
 * The factory walks the tree once into a list sorted by key, and the manager answers by index into
 * that list. An edit changes the list first and then writes the whole tree anew from it, undoing
 * the list change if the writing fails. Removed entries move to a second list, which keeps their
 * objects alive for Restore. Work on the document goes through Run, which takes the document lock
 * and checks that the manager still belongs to the open PDF.
 */
#include "engine/PdfAttachments.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"

#include <QFile>
#include <QMimeDatabase>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

// Deeper name trees than this are damaged or hostile; what was read so far stays.
constexpr int kMaxTreeDepth = 64;

// Copying an entry copies the bare pointers without taking new references, so an entry must be
// owned by one list at a time.
struct Entry {
    pdf_obj* key = nullptr; // kept string
    pdf_obj* fs = nullptr;  // kept file dictionary (an indirect reference where the file has one)
    int id = 0;
};

// Orders keys by their raw bytes, as a name tree requires, with the shorter first when one begins
// the other: "ab" comes before "abc".
bool KeyLess(fz_context* ctx, pdf_obj* a, pdf_obj* b)
{
    const size_t la = pdf_to_str_len(ctx, a), lb = pdf_to_str_len(ctx, b);
    const int c = std::memcmp(pdf_to_str_buf(ctx, a), pdf_to_str_buf(ctx, b), std::min(la, lb));
    return c != 0 ? c < 0 : la < lb;
}

// An index shifts when entries are added or deleted, while an id stays with its file; Restore
// therefore takes an id.
class MuAttachmentMgr final : public IPdfEngineAttachmentMgr {
public:
    MuAttachmentMgr(MuDocument* doc, pdf_document* pdf) : m_doc(doc), m_pdf(pdf) {}
    ~MuAttachmentMgr() override
    {
        // Without the base context there is no context left to drop the objects with.
        if (!mu::BaseContext())
            return;
        fz_context* ctx = mu::Ctx();
        // Deleted entries still hold their references, so both lists are dropped.
        for (auto* list : {&m_entries, &m_takenOut})
            for (Entry& e : *list) {
                pdf_drop_obj(ctx, e.key); // by hand: the manager owns its entries
                pdf_drop_obj(ctx, e.fs);  // by hand: the manager owns its entries
            }
    }
    void Release() override { delete this; }

    void ReadTree(fz_context* ctx, pdf_obj* node, int depth, std::set<int>& seen);
    // Insert searches by halves and WriteTree writes in list order, so both need the list sorted.
    void SortEntries()
    {
        fz_context* ctx = mu::Ctx();
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [ctx](const Entry& a, const Entry& b) { return KeyLess(ctx, a.key, b.key); });
    }

    int GetCount(int) const override { return Usable() ? int(m_entries.size()) : 0; }
    QString GetName(int index) const override;
    QString GetDescription(int index) const override;
    QString GetDateText(int index) const override;
    qint64 GetSize(int index) const override;
    int GetData(int index, QByteArray* data) const override;
    int GetPageIndex(int index) const override;
    int GetId(int index) const override { return Valid(index) ? m_entries[size_t(index)].id : 0; }
    // Searches by id from the front, so it also works while ReadTree is still filling the unsorted
    // list.
    int IndexOfId(int id) const override
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].id == id)
                return int(i);
        return -1;
    }
    int Add(const QString& path, const QString& description, const QByteArray& created,
            const QByteArray& modified) override;
    int AddData(const QString& name, const QByteArray& data, const QString& description, const QByteArray& created,
                const QByteArray& modified) override;
    QByteArray GetDate(int index, int modified) const override;
    int Delete(int index) override;
    int Restore(int id) override;
    int SetDescription(int index, const QString& text) override;

private:
    // Once the document holds another PDF handle, the kept objects no longer belong to it, and the
    // manager answers as if it were empty.
    bool Usable() const { return mu::BaseContext() && m_doc->Pdf() == m_pdf && m_pdf; }
    bool Valid(int index) const { return Usable() && index >= 0 && index < int(m_entries.size()); }
    // Runs `f` under the document lock; false when the manager is stale or the library refused.
    template <class F> bool Run(F&& f) const
    {
        if (!mu::BaseContext())
            return false;
        // The handle is checked under the lock that also covers the call. GetData comes here with
        // this mutex already held, so the mutex must let the same thread in again.
        DocLock lock(m_doc->Mutex());
        if (!Usable())
            return false;
        fz_context* ctx = mu::Ctx();
        return mu::TryCall(ctx, [&] { f(ctx, m_pdf); });
    }
    QString TextOf(int index, pdf_obj* name) const;
    int Insert(Entry e);
    bool WriteTree();
    bool KeyTaken(const QString& key) const;

    MuDocument* m_doc;
    pdf_document* m_pdf;
    std::vector<Entry> m_entries; // sorted by key
    // Deleted entries, still owned, for Restore.
    std::vector<Entry> m_takenOut;
    int m_nextDirectId = -1; // file dictionaries without an object number get negative ids
    // Object number of a file dictionary to the first page with an annotation for it; filled by
    // GetPageIndex.
    mutable std::map<int, int> m_pageOfId;
    mutable bool m_pagesScanned = false;
};

// Collects the entries of one node and then of its children. Each entry is added as it is met, so
// an exception further on keeps those already read.
void MuAttachmentMgr::ReadTree(fz_context* ctx, pdf_obj* node, int depth, std::set<int>& seen)
{
    if (!pdf_is_dict(ctx, node) || depth > kMaxTreeDepth)
        return;
    // Only nodes with an object number can be referred to twice; the depth limit bounds the rest.
    if (pdf_is_indirect(ctx, node) && !seen.insert(pdf_to_num(ctx, node)).second)
        return; // a loop
    pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
    const int n = pdf_array_len(ctx, names);
    // Keys and values alternate. A last key without a value is skipped: with 5 items only the
    // pairs at 0 and 2 are read.
    for (int i = 0; i + 1 < n; i += 2) {
        pdf_obj* key = pdf_array_get(ctx, names, i);
        pdf_obj* fs = pdf_array_get(ctx, names, i + 1);
        if (!pdf_is_string(ctx, key) || !pdf_is_dict(ctx, fs))
            continue;
        Entry e;
        // A directly written dictionary gets -1, -2 and so on, which cannot clash with object
        // numbers, as these are not negative.
        e.id = pdf_is_indirect(ctx, fs) ? pdf_to_num(ctx, fs) : m_nextDirectId--;
        if (IndexOfId(e.id) >= 0)
            continue; // the same file listed twice
        // The array only lends its items, so the list takes references of its own, which the
        // destructor drops.
        e.key = pdf_keep_obj(ctx, key);
        e.fs = pdf_keep_obj(ctx, fs);
        m_entries.push_back(e);
    }
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    const int k = pdf_array_len(ctx, kids);
    for (int i = 0; i < k; ++i)
        ReadTree(ctx, pdf_array_get(ctx, kids, i), depth + 1, seen);
}

// An invalid index, a failed read and a missing entry all give empty text.
QString MuAttachmentMgr::TextOf(int index, pdf_obj* name) const
{
    const char* text = nullptr;
    if (!Valid(index) || !Run([&](fz_context* ctx, pdf_document*) {
            text = pdf_to_text_string(ctx, pdf_dict_get(ctx, m_entries[size_t(index)].fs, name));
        }))
        return {};
    return QString::fromUtf8(text ? text : "");
}

// The name in the file dictionary goes before the key, so two files added as report.pdf both show
// that name although one has the key "report.pdf (2)".
QString MuAttachmentMgr::GetName(int index) const
{
    const char* file = nullptr;
    const char* key = nullptr;
    if (!Valid(index) || !Run([&](fz_context* ctx, pdf_document*) {
            const Entry& e = m_entries[size_t(index)];
            key = pdf_to_text_string(ctx, e.key);
            pdf_embedded_file_params params;
            pdf_get_embedded_file_params(ctx, e.fs, &params);
            file = params.filename;
        }))
        return {};
    // A file dictionary without a name is known by its key in the tree.
    return QString::fromUtf8(file && *file ? file : (key ? key : ""));
}

QString MuAttachmentMgr::GetDescription(int index) const { return TextOf(index, PDF_NAME(Desc)); }

// The modification date, or the creation date when there is none.
QString MuAttachmentMgr::GetDateText(int index) const
{
    const QByteArray modified = GetDate(index, 1);
    return QString::fromLatin1(modified.isEmpty() ? GetDate(index, 0) : modified);
}

QByteArray MuAttachmentMgr::GetDate(int index, int modified) const
{
    char text[40] = {0};
    if (!Valid(index) || !Run([&](fz_context* ctx, pdf_document*) {
            pdf_embedded_file_params params;
            pdf_get_embedded_file_params(ctx, m_entries[size_t(index)].fs, &params);
            const int64_t when = modified ? params.modified : params.created;
            // A negative time means the date is not given; the text then stays empty.
            if (when >= 0)
                pdf_format_date(ctx, when, text, sizeof text);
        }))
        return {};
    return QByteArray(text);
}

// Finds a size without decoding the file: the declared /Size first, then /DL, then /Length. The
// last counts the bytes as stored, so for a compressed file it differs from the real size.
qint64 MuAttachmentMgr::GetSize(int index) const
{
    int64_t size = 0;
    if (!Valid(index) || !Run([&](fz_context* ctx, pdf_document*) {
            pdf_obj* fs = m_entries[size_t(index)].fs;
            pdf_obj* stream = pdf_dict_get(ctx, pdf_dict_get(ctx, fs, PDF_NAME(EF)), PDF_NAME(F));
            // Some files have the stream under /UF only.
            if (!stream)
                stream = pdf_dict_get(ctx, pdf_dict_get(ctx, fs, PDF_NAME(EF)), PDF_NAME(UF));
            pdf_obj* declared = pdf_dict_get(ctx, pdf_dict_get(ctx, stream, PDF_NAME(Params)), PDF_NAME(Size));
            size = pdf_is_int(ctx, declared) ? pdf_to_int64(ctx, declared) : -1;
            if (size < 0)
                size = pdf_dict_get_int(ctx, stream, PDF_NAME(DL));
            if (size <= 0)
                size = pdf_dict_get_int(ctx, stream, PDF_NAME(Length));
        }))
        return 0;
    return std::max<qint64>(size, 0);
}

int MuAttachmentMgr::GetData(int index, QByteArray* data) const
{
    if (!data || !Valid(index))
        return 0;
    // Held from the loading to the end of the copy, beyond the lock inside Run.
    DocLock lock(m_doc->Mutex());
    mu::Owned<fz_buffer> buf(mu::Ctx());
    if (!Run([&](fz_context* ctx, pdf_document*) {
            buf.reset(pdf_load_embedded_file_contents(ctx, m_entries[size_t(index)].fs));
        }) ||
        !buf)
        return 0;
    unsigned char* bytes = nullptr;
    // `bytes` points into the buffer, which is dropped on return, so the data is copied out.
    const size_t len = fz_buffer_storage(mu::Ctx(), buf, &bytes);
    *data = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(len));
    return 1;
}

// Finds the page whose file attachment annotation uses this file, -1 if none does. The pages are
// walked once and the result kept until the list changes.
int MuAttachmentMgr::GetPageIndex(int index) const
{
    if (!Valid(index))
        return -1;
    const int id = m_entries[size_t(index)].id;
    if (!m_pagesScanned) {
        // Set before the walk, so a failed one is not repeated on each call.
        m_pagesScanned = true;
        m_pageOfId.clear();
        Run([&](fz_context* ctx, pdf_document* pdf) {
            const int pages = pdf_count_pages(ctx, pdf);
            for (int p = 0; p < pages; ++p) {
                pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, pdf, p), PDF_NAME(Annots));
                const int n = pdf_array_len(ctx, annots);
                for (int i = 0; i < n; ++i) {
                    pdf_obj* a = pdf_array_get(ctx, annots, i);
                    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, a, PDF_NAME(Subtype)), PDF_NAME(FileAttachment)))
                        continue;
                    pdf_obj* fs = pdf_dict_get(ctx, a, PDF_NAME(FS));
                    // Files are matched by object number, so a file with a negative id is not
                    // found on a page. emplace keeps the first page when several use the same
                    // file.
                    if (pdf_is_indirect(ctx, fs))
                        m_pageOfId.emplace(pdf_to_num(ctx, fs), p);
                }
            }
        });
    }
    auto it = m_pageOfId.find(id);
    return it == m_pageOfId.end() ? -1 : it->second;
}

// Compares the decoded text, because the same key can be stored in different encodings with
// different bytes.
bool MuAttachmentMgr::KeyTaken(const QString& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const char* text = nullptr;
        Run([&](fz_context* ctx, pdf_document*) { text = pdf_to_text_string(ctx, m_entries[i].key); });
        if (text && QString::fromUtf8(text) == key)
            return true;
    }
    return false;
}

// Puts the entry in its sorted place and writes the tree; returns the index or -1. On failure the
// entry's references stay with the caller.
int MuAttachmentMgr::Insert(Entry e)
{
    fz_context* ctx = mu::Ctx();
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), e,
                               [ctx](const Entry& a, const Entry& b) { return KeyLess(ctx, a.key, b.key); });
    const int index = int(at - m_entries.begin());
    m_entries.insert(at, e);
    // The new entry may be one that annotations refer to, so the pages have to be walked again.
    m_pagesScanned = false;
    if (!WriteTree()) {
        // Takes the entry out and writes the tree once more, so that the document agrees with the
        // list again.
        m_entries.erase(m_entries.begin() + index);
        WriteTree();
        return -1;
    }
    return index;
}

// Replaces the whole tree by a single node that holds all pairs in list order, however deeply the
// old one was nested. The list must be sorted, since readers search the names by order.
bool MuAttachmentMgr::WriteTree()
{
    return Run([&](fz_context* ctx, pdf_document* pdf) {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
        pdf_obj* names = pdf_dict_get(ctx, root, PDF_NAME(Names));
        if (!pdf_is_dict(ctx, names))
            names = pdf_dict_put_dict(ctx, root, PDF_NAME(Names), 1);
        // Without files the tree is taken out instead of being left empty.
        if (m_entries.empty()) {
            pdf_dict_del(ctx, names, PDF_NAME(EmbeddedFiles));
            return;
        }
        pdf_obj* tree = pdf_add_new_dict(ctx, pdf, 1);
        // Hands the reference over to `names`, which keeps `tree` alive for the lines below.
        pdf_dict_put_drop(ctx, names, PDF_NAME(EmbeddedFiles), tree);
        pdf_obj* list = pdf_dict_put_array(ctx, tree, PDF_NAME(Names), int(2 * m_entries.size()));
        for (const Entry& e : m_entries) {
            // The array takes its own references; those of the list stay as they are.
            pdf_array_push(ctx, list, e.key);
            pdf_array_push(ctx, list, e.fs);
        }
    });
}

// Reads the file into memory and leaves the rest to AddData, which cuts the path down to the file
// name. A file that cannot be opened or read to the end gives -1.
int MuAttachmentMgr::Add(const QString& path, const QString& description, const QByteArray& created,
                         const QByteArray& modified)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return -1;
    return AddData(path, bytes, description, created, modified);
}

// Embeds the bytes as a new file and returns its index, or -1 with the list unchanged.
int MuAttachmentMgr::AddData(const QString& fileName, const QByteArray& bytes, const QString& description,
                             const QByteArray& created, const QByteArray& modified)
{
    QString name = fileName;
    // Both kinds of separator are accepted: C:\docs\a.pdf and /docs/a.pdf both become a.pdf.
    name.replace('\\', '/');
    name = name.section('/', -1);
    // Starts as the bare name and is changed only if taken: with "a.pdf" and "a.pdf (2)" present,
    // n runs from 2 to 3 and the key becomes "a.pdf (3)".
    QString key = name;
    // Spans the search for a free key and the insertion, so the two belong to one change.
    DocChange change(m_doc->Mutex());
    if (!Usable())
        return -1;
    // Keys of a name tree are unique; a second file of the same name is told apart in the key only.
    for (int n = 2; KeyTaken(key); ++n)
        key = QStringLiteral("%1 (%2)").arg(name).arg(n);
    const QByteArray nameUtf8 = name.toUtf8(), keyUtf8 = key.toUtf8(), descUtf8 = description.toUtf8();
    const QByteArray mime = QMimeDatabase().mimeTypeForFileNameAndData(name, bytes).name().toLatin1();
    mu::Owned<fz_buffer> buf(mu::Ctx());
    Entry e;
    const bool made = Run([&](fz_context* ctx, pdf_document*) {
        buf.reset(fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                 size_t(bytes.size())));
    });
    if (!made)
        return -1;
    // These own the new objects until the list takes them, so each early return below drops them.
    mu::Owned<pdf_obj> fs(mu::Ctx()), keyString(mu::Ctx());
    const bool added = Run([&](fz_context* ctx, pdf_document* pdf) {
        // -1 stands for a date that is not given, the same sign GetDate tests for.
        const int64_t c = created.isEmpty() ? -1 : pdf_parse_date(ctx, created.constData());
        const int64_t m = modified.isEmpty() ? -1 : pdf_parse_date(ctx, modified.constData());
        fs.reset(pdf_add_embedded_file(ctx, pdf, nameUtf8.constData(), mime.constData(), buf, c, m, 1));
        // The new file dictionary is an object of its own, and its number serves as the id.
        e.id = pdf_to_num(ctx, fs);
        if (!descUtf8.isEmpty())
            pdf_dict_put_text_string(ctx, fs, PDF_NAME(Desc), descUtf8.constData());
        keyString.reset(pdf_new_text_string(ctx, keyUtf8.constData()));
    });
    if (!added || !keyString)
        return -1;
    // Only the pointers are copied; `fs` and `keyString` own the objects until Insert succeeds.
    // Releasing them sooner would leak on failure, not releasing them after success would drop
    // objects the list still uses.
    e.fs = fs;
    e.key = keyString;
    const int index = Insert(e);
    if (index >= 0) {
        // The list holds them from now on.
        (void)fs.release();
        (void)keyString.release();
    }
    return index;
}

// Takes the file out of the tree but keeps its entry, references included, so that Restore can
// list the same object again under the same id.
int MuAttachmentMgr::Delete(int index)
{
    DocChange change(m_doc->Mutex());
    if (!Valid(index))
        return 0;
    const Entry e = m_entries[size_t(index)];
    m_entries.erase(m_entries.begin() + index);
    if (!WriteTree()) {
        // The tree was not written, so the entry goes back to its old place and the order holds.
        m_entries.insert(m_entries.begin() + index, e);
        return 0;
    }
    m_takenOut.push_back(e);
    m_pagesScanned = false;
    return 1;
}

// Puts a deleted file back at the place its key gives it, which may differ from its old index.
// Returns -1 for an id that is still listed or was not deleted through this manager.
int MuAttachmentMgr::Restore(int id)
{
    DocChange change(m_doc->Mutex());
    if (!Usable() || IndexOfId(id) >= 0)
        return -1;
    for (size_t i = 0; i < m_takenOut.size(); ++i) {
        if (m_takenOut[i].id != id)
            continue;
        const Entry e = m_takenOut[i];
        const int index = Insert(e);
        // After a failed Insert the entry stays here, still owned, and can be tried again.
        if (index >= 0)
            m_takenOut.erase(m_takenOut.begin() + long(i));
        return index;
    }
    return -1;
}

// Empty text removes the description instead of storing an empty one. Returns 1 on success, else
// 0.
int MuAttachmentMgr::SetDescription(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!Valid(index))
        return 0;
    return Run([&](fz_context* ctx, pdf_document*) {
        pdf_obj* fs = m_entries[size_t(index)].fs;
        if (utf8.isEmpty())
            pdf_dict_del(ctx, fs, PDF_NAME(Desc));
        else
            pdf_dict_put_text_string(ctx, fs, PDF_NAME(Desc), utf8.constData());
    })
               ? 1
               : 0;
}

} // namespace

// Null for a document of another kind, without the base context or without an open PDF. The caller
// ends the manager with Release; a document without attachments still gets one, with an empty
// list.
IPdfEngineAttachmentMgr* PDSDK_CreateAttachmentMgr(IPdfEngineDocument* document)
{
    auto* doc = dynamic_cast<MuDocument*>(document);
    if (!doc || !mu::BaseContext())
        return nullptr;
    DocLock lock(doc->Mutex());
    pdf_document* pdf = doc->Pdf();
    if (!pdf)
        return nullptr;
    auto* mgr = new MuAttachmentMgr(doc, pdf);
    fz_context* ctx = mu::Ctx();
    std::set<int> seen;
    pdf_obj* tree = nullptr;
    // If the path is missing or the lookup fails, `tree` stays null and ReadTree returns at its
    // first test.
    mu::TryCall(ctx, [&] { tree = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Names/EmbeddedFiles"); });
    try {
        mu::Call(ctx, [&] { mgr->ReadTree(ctx, tree, 0, seen); });
    } catch (const mu::Error&) {
        // A damaged part of the tree ends the reading; what was read so far stays.
    }
    // Files may list their keys out of order, and a reading cut short is sorted just the same.
    mgr->SortEntries();
    return mgr;
}
