#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/design/MuPageDesigner.h"

#include "engine/mupdf/MuClosingDocument.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuObjectCache.h"
#include "engine/mupdf/MuOpenPassword.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuPageOrganizer.h"
#include "engine/mupdf/MuPageTreeRepair.h"
#include "engine/mupdf/MuXrefPlaces.h"
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

void MuSavedSecurity::Clear()
{
    std::fill(owner.begin(), owner.end(), '\0');
    std::fill(user.begin(), user.end(), '\0');
    owner.clear();
    user.clear();
    method = PDF_ENCRYPT_NONE;
    permissions = -1;
}

namespace {

void Wipe(QByteArray& bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

// The library reports an unknown security handler only through its message text.
bool IsUnsupportedSecurity(const std::string& message)
{
    return message.find("encryption handler") != std::string::npos ||
           message.find("crypt filter") != std::string::npos ||
           message.find("unsupported encryption") != std::string::npos ||
           message.find("unknown encryption") != std::string::npos;
}

// Some writers record a key length that does not match the RC4 key they used (a 128-bit key
// labelled 40 bits, say), so the right password, often the empty one, is refused. Tries the
// other lengths RC4 allows; the first that authenticates becomes the document's security
// handler. Returns the authentication result, 0 when no length fits. Call before any object
// is read through the old handler.
int AuthenticateWithOtherKeyLength(fz_context* ctx, pdf_document* doc, const char* password)
{
    pdf_obj* trailer = pdf_trailer(ctx, doc);
    pdf_obj* encrypt = pdf_resolve_indirect(ctx, pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt)));
    if (!doc->crypt || !pdf_is_dict(ctx, encrypt) ||
        !pdf_name_eq(ctx, pdf_dict_get(ctx, encrypt, PDF_NAME(Filter)), PDF_NAME(Standard)))
        return 0;
    const int version = pdf_dict_get_int(ctx, encrypt, PDF_NAME(V));
    if (version != 1 && version != 2)
        return 0;
    const int recorded = pdf_crypt_length(ctx, doc->crypt);
    pdf_obj* id = pdf_dict_get(ctx, trailer, PDF_NAME(ID));
    for (int bits = 40; bits <= 128; bits += 8) {
        if (bits == recorded)
            continue;
        pdf_obj* copy = pdf_copy_dict(ctx, encrypt);
        pdf_crypt* candidate = nullptr;
        fz_var(candidate);
        fz_try(ctx)
        {
            pdf_dict_put_int(ctx, copy, PDF_NAME(Length), bits);
            if (bits > 40)
                pdf_dict_put_int(ctx, copy, PDF_NAME(V), 2);
            candidate = pdf_new_crypt(ctx, copy, id);
        }
        fz_always(ctx) pdf_drop_obj(ctx, copy); // by hand: a longjmp skips holders
        fz_catch(ctx) candidate = nullptr;
        if (!candidate)
            continue;
        pdf_crypt* recordedCrypt = doc->crypt;
        doc->crypt = candidate;
        int auth = 0;
        fz_var(auth);
        fz_try(ctx) auth = mu::AuthenticatePassword(ctx, doc, password);
        fz_catch(ctx) auth = 0;
        if (auth) {
            pdf_drop_crypt(ctx, recordedCrypt); // by hand: a longjmp skips holders
            return auth;
        }
        doc->crypt = recordedCrypt;
        pdf_drop_crypt(ctx, candidate); // by hand: a longjmp skips holders
    }
    return 0;
}

} // namespace

MuDocument::MuDocument() = default;

MuDocument::~MuDocument()
{
    // The pages' object models (a page the touch-up tool read: an object per text run) and the
    // library document are freed on the disposal thread, in that order.
    mu::ClosingDocument closing;
    closing.store = m_mutex.Store();
    {
        DocChange change(m_mutex);
        m_designerMade = nullptr;
        m_designer.reset();
        m_directory.Forget();
        for (auto& page : m_pages) {
            page->Detach(); // its parsed page and dictionary, under the lock, before the document
            if (auto model = page->TakeModel())
                closing.models.push_back(std::move(model));
        }
        closing.doc = std::exchange(m_doc, nullptr);
        m_loaded = false;
    }
    Wipe(m_password);
    // A file a reader had open leaves much freed memory behind (its pages' pictures, parsed
    // objects, fonts); documents made in memory (split parts, scratch pages) come and go by the
    // hundred in one command and leave little, and trimming after each would only make the next
    // one fault its memory in again.
    closing.giveBackMemory = !m_path.isEmpty();
    mu::DisposeClosingDocument(std::move(closing));
}

void MuDocument::DropDocument()
{
    if (!m_doc)
        return;
    m_directory.Forget();
    for (auto& page : m_pages)
        page->DropParsed();
    if (mu::BaseContext())
        mu::DropPdfDocument(mu::Ctx(), m_doc); // by hand: by whichever thread closes it
    m_doc = nullptr;
    m_loaded = false;
    m_pageCount = -1;
    m_repaired = false;
    m_placedAtOpen = false;
    m_unreadablePages = 0;
    {
        std::lock_guard guard(m_mendGuard);
        m_mend = {};
    }
    // Its fonts and pictures are keyed by its objects, which a file read next may share by number.
    m_mutex.Store()->Forget();
    m_pageMap.Invalidate();
    m_parentOnTrust.clear();
    m_pagesOnTrust = 0;
    m_measured.clear();
    ++m_generation;
}

int MuDocument::OpenFile(const QString& path)
{
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile() || !info.isReadable())
        return kPdfLoadFileError;
    fz_context* ctx = mu::Ctx();
    const QByteArray file = QFile::encodeName(path);
    mu::Owned<pdf_document> doc(ctx);
    try {
        mu::Call(ctx, [&] { doc.reset(pdf_open_document(ctx, file.constData())); });
    } catch (const mu::Error& e) {
        if (IsUnsupportedSecurity(e.what()))
            return kPdfLoadUnsupportedSecurity;
        // The file was readable a moment ago, so anything the parser throws is a format error.
        return kPdfLoadFormatError;
    }
    // Before any page is read: an object the table misplaces would rebuild the table mid-session.
    const mu::XrefPlacing placing = mu::PlaceMisplacedObjects(ctx, doc);
    // Authenticate before any other access: objects read earlier would stay cached undecrypted.
    int auth = 0;
    int needs = 0;
    int pages = -1;
    int owner = 0;
    const auto read = [&] {
        needs = pdf_needs_password(ctx, doc);
        if (needs) {
            auth = mu::AuthenticatePassword(ctx, doc, m_password.constData());
            if (!auth)
                auth = AuthenticateWithOtherKeyLength(ctx, doc, m_password.constData());
        } else if (doc->crypt) {
            // Opens without a password, but the one given may be the owner's, and so may the empty
            // one: whoever opens a file whose owner password is empty holds the owner's rights.
            auth = pdf_authenticate_password(ctx, doc, m_password.constData());
            if (!(auth & 4))
                auth = pdf_authenticate_password(ctx, doc, "") ? 1 : 0;
        }
        if (!needs || auth) {
            owner = !doc->crypt || (auth & 4);
            pages = pdf_count_pages(ctx, doc);
        }
    };
    int ok = mu::TryCall(ctx, read);
    // Tables that read without fault but lead to no catalog (a /Prev chain that loops back before
    // the sections holding it, say): the file is read by a rebuild of its table from its objects,
    // as other readers read it.
    const auto noCatalog = [&] {
        int missing = 1;
        mu::TryCall(ctx,
                    [&] { missing = !pdf_is_dict(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root))); });
        return missing != 0;
    };
    if ((!ok || (pages == 0 && noCatalog())) && !doc->repair_attempted && mu::TryCall(ctx, [&] {
            pdf_repair_xref(ctx, doc);
            pdf_repair_trailer(ctx, doc);
        }))
        ok = mu::TryCall(ctx, read);
    if (!ok || pages < 0)
        return !ok ? kPdfLoadFormatError : kPdfLoadPassword;
    // A long document's pages are checked later, as their sizes are read: parsing every page
    // object here would delay its first page by most of the open.
    constexpr int kPagesCheckedAtOpen = 256;
    std::vector<int> numbers, parents;
    const bool onTrust = pages > kPagesCheckedAtOpen && mu::ListPagesByTheirNodes(ctx, doc, &numbers, &parents);
    // A page tree the library walks but cannot answer about leaves pages undrawable and unsaved.
    try {
        if (!onTrust)
            mu::RepairPageTree(ctx, doc);
    } catch (const mu::Error&) {
        // Drawn as far as the library can; the pages it cannot find stay blank and say so.
    }
    m_doc = doc.release();
    Adopted();
    m_parentOnTrust.clear();
    m_pagesOnTrust = 0;
    m_measured.clear();
    m_written = false;
    if (onTrust) {
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (!parents[i])
                continue;
            if (size_t(numbers[i]) >= m_parentOnTrust.size())
                m_parentOnTrust.resize(size_t(numbers[i]) + 1, 0);
            m_parentOnTrust[size_t(numbers[i])] = parents[i];
            ++m_pagesOnTrust;
        }
        m_pageMap.Fill(std::move(numbers));
    }
    m_ownerAccess = owner != 0;
    m_loadedEncrypted = m_doc->crypt != nullptr;
    m_openPasswordNeeded = needs != 0;
    m_placedAtOpen = placing.misplaced > 0;
    m_explicitSecuritySaved = false;
    m_path = path;
    ++m_generation;
    // A tree that is long, but not so long that checking each page costs much of the open, is
    // checked before its count is shown: then no page the file cannot give is ever shown or
    // counted, and the count never changes under the user.
    constexpr int kPagesCheckedBeforeShown = 4096;
    if (onTrust && pages <= kPagesCheckedBeforeShown) {
        m_loading = true;
        FinishPageTreeCheck();
        m_loading = false;
    }
    m_unreadablePages = std::max(0, pages - CountPages());
    m_repaired = m_doc->repair_attempted || placing.changed > 0;
    return kPdfLoadOk;
}

int MuDocument::Load(const QString& path, int flag)
{
    DocChange change(m_mutex);
    const ShownAfter shown{*this};
    m_directory.Forget();
    if (m_doc)
        Close(flag == 1 ? 1 : 0);
    // Close(1) left each page's former position in its object number (as -(index + 1)).
    std::vector<MuPage*> byIndex;
    if (flag == 1) {
        for (auto& page : m_pages) {
            const int pos = -page->ObjectNumber() - 1;
            if (page->ObjectNumber() < 0 && pos >= 0) {
                if (size_t(pos) >= byIndex.size())
                    byIndex.resize(pos + 1, nullptr);
                byIndex[pos] = page.get();
            }
        }
    }
    int status;
    try {
        status = OpenFile(path);
    } catch (const mu::Error&) {
        status = kPdfLoadFormatError;
    }
    if (status == kPdfLoadOk && flag == 1) {
        RekeyPagesByIndex(byIndex);
    } else {
        for (auto& page : m_pages)
            if (page->ObjectNumber() < 0)
                page->Detach();
    }
    return status;
}

void MuDocument::RekeyPagesByIndex(const std::vector<MuPage*>& byIndex)
{
    m_pageByObject.clear();
    const std::unordered_set<const MuPage*> kept(byIndex.begin(), byIndex.end());
    for (auto& page : m_pages)
        if (!kept.count(page.get()))
            page->Detach();
    const std::vector<int> numbers = PageObjectNumbers();
    for (size_t i = 0; i < byIndex.size(); ++i) {
        MuPage* page = byIndex[i];
        if (!page)
            continue;
        const int num = i < numbers.size() ? numbers[i] : 0;
        if (num > 0 && !m_pageByObject.count(num)) {
            page->SetObjectNumber(num);
            m_pageByObject[num] = page;
            // The window holds it (a view shows it): its place is known beside the lock at once.
            NotePlace(*page, int(i), num);
        } else {
            page->Detach();
        }
    }
}

void MuDocument::SetPassword(const QByteArray& utf8)
{
    DocLock lock(m_mutex);
    Wipe(m_password);
    m_password = utf8;
}

int MuDocument::Authenticate(const char* bytes, int length, int wantOwner)
{
    DocLock lock(m_mutex);
    const ShownAfter shown{*this};
    if (!m_doc)
        return 0;
    if (!m_loadedEncrypted && !m_takenSecurity.Empty()) {
        const int result = AuthenticateTaken(bytes, length);
        const bool owner = (result & 4) != 0;
        if (owner)
            m_ownerAccess = true;
        return (wantOwner ? owner : result != 0) ? 1 : 0;
    }
    if (!m_loadedEncrypted) {
        m_ownerAccess = true;
        return 1;
    }
    fz_context* ctx = mu::Ctx();
    QByteArray pw(bytes ? bytes : "", bytes ? std::max(length, 0) : 0);
    int result = 0;
    mu::TryCall(ctx, [&] { result = mu::AuthenticatePassword(ctx, m_doc, pw.constData()); });
    const bool owner = (result & 4) != 0;
    const bool accepted = wantOwner ? owner : result != 0;
    // A refused try leaves the library's file key computed from the wrong password: restore it
    // from the password that opened the file before anything else is read.
    if (!accepted || !(result & 6)) {
        int restored = 0;
        mu::TryCall(ctx, [&] { restored = mu::AuthenticatePassword(ctx, m_doc, m_password.constData()); });
        Q_UNUSED(restored);
    }
    if (owner)
        m_ownerAccess = true;
    Wipe(pw);
    return accepted ? 1 : 0;
}

int MuDocument::IsOwnerAccess() const
{
    std::lock_guard guard(m_shownGuard);
    return m_shown.ownerAccess ? 1 : 0;
}

int MuDocument::IsEncrypted() const
{
    std::lock_guard guard(m_shownGuard);
    return m_shown.encrypted ? 1 : 0;
}

int MuDocument::IsMetadataEncrypted() const
{
    DocLock lock(m_mutex);
    if (!m_doc || !m_loadedEncrypted || !m_doc->crypt)
        return 0;
    return pdf_crypt_encrypt_metadata(mu::Ctx(), m_doc->crypt) ? 1 : 0;
}

int MuDocument::GetSecurityInfo(int* algorithm, int* keyLengthBytes, int* encryptMetadata) const
{
    DocLock lock(m_mutex);
    int alg = kPdfSecurityNone, bytes = 0, meta = 0;
    if (m_doc && m_loadedEncrypted && m_doc->crypt) {
        fz_context* ctx = mu::Ctx();
        const char* method = pdf_crypt_method(ctx, m_doc->crypt);
        const int bits = pdf_crypt_length(ctx, m_doc->crypt);
        bytes = bits / 8;
        meta = pdf_crypt_encrypt_metadata(ctx, m_doc->crypt) ? 1 : 0;
        if (method && !strncmp(method, "AES", 3))
            alg = bits >= 256 ? kPdfAes256 : kPdfAes128;
        else if (method && !strcmp(method, "RC4"))
            alg = bits > 40 ? kPdfRc4_128 : kPdfRc4_40;
    }
    if (algorithm)
        *algorithm = alg;
    if (keyLengthBytes)
        *keyLengthBytes = bytes;
    if (encryptMetadata)
        *encryptMetadata = meta;
    return m_doc && m_loadedEncrypted ? 1 : 0;
}

int MuDocument::GetPermissions() const
{
    std::lock_guard guard(m_shownGuard);
    return m_shown.permissions;
}

void MuDocument::PublishShown() const
{
    Shown shown;
    shown.permissions = ReadPermissions();
    shown.ownerAccess = m_doc && (m_ownerAccess || (!m_loadedEncrypted && m_takenSecurity.Empty()));
    shown.encrypted = m_doc && m_loadedEncrypted;
    shown.path = m_path;
    std::lock_guard guard(m_shownGuard);
    m_shown = std::move(shown);
}

int MuDocument::ReadPermissions() const
{
    if (m_doc && !m_loadedEncrypted && !m_takenSecurity.Empty())
        return PermissionsOfRevision(m_takenSecurity.permissions, m_takenSecurity.revision);
    if (!m_doc || !m_loadedEncrypted || !m_doc->crypt)
        return -1;
    fz_context* ctx = mu::Ctx();
    return PermissionsOfRevision(pdf_document_permissions(ctx, m_doc), pdf_crypt_revision(ctx, m_doc->crypt));
}

int MuDocument::PermissionsOfRevision(int p, int revision)
{
    if (revision < 3) {
        // Revision 2 knows only the print, modify, copy and annotate bits; the later ones are
        // always set there and mean nothing. Each takes the value of the bit that covered it.
        p &= ~(0x100 | 0x200 | 0x400 | 0x800);
        if (p & 0x20)
            p |= 0x100; // form filling came with annotating
        if (p & 0x10)
            p |= 0x200; // extraction for accessibility came with copying
        if (p & 0x8)
            p |= 0x400; // assembling came with modifying
        if (p & 0x4)
            p |= 0x800; // printing was always at full quality
    }
    return p;
}

void MuDocument::Close(int flag)
{
    DocChange change(m_mutex);
    const ShownAfter shown{*this};
    if (!m_doc)
        return;
    m_directory.Forget();
    if (flag == 1) {
        // Remember each page's position (as a negative number) for the re-bind.
        fz_context* ctx = mu::Ctx();
        for (auto& page : m_pages) {
            const int index = page->Detached() ? -1 : PageIndexOf(page->ObjectNumber());
            page->DropParsed();
            if (index >= 0)
                page->SetObjectNumber(-(index + 1));
            else
                page->Detach();
        }
        m_removedAnnots.KeepAll(ctx, m_doc);
    } else {
        for (auto& page : m_pages)
            page->Detach();
        m_removedAnnots.Clear();
    }
    m_pageByObject.clear();
    DropDocument();
    m_loadedEncrypted = false;
    m_takenSecurity.Wipe();
    if (flag != 1)
        Wipe(m_password);
}

int MuDocument::IsLoaded() const { return m_loaded ? 1 : 0; }

QString MuDocument::GetPath() const
{
    std::lock_guard guard(m_shownGuard);
    return m_shown.path;
}

void MuDocument::SetStaysOpen() { m_mutex.Store()->JoinOpenDocuments(); }

int MuDocument::CreateNew(float width, float height, int count)
{
    DocLock lock(m_mutex);
    const ShownAfter shown{*this};
    if (!(width > 0) || !(height > 0) || count < 0 || width > 14400 || height > 14400)
        return 0;
    Close(0);
    fz_context* ctx = mu::Ctx();
    mu::Owned<pdf_document> doc(ctx);
    mu::Owned<pdf_obj> page(ctx);
    const bool ok = mu::TryCall(ctx, [&] {
        doc.reset(pdf_create_document(ctx));
        for (int i = 0; i < count; ++i) {
            page.reset(pdf_add_page(ctx, doc, fz_make_rect(0, 0, width, height), 0, nullptr, nullptr));
            pdf_insert_page(ctx, doc, -1, page);
        }
    });
    if (!ok)
        return 0;
    m_doc = doc.release();
    Adopted();
    m_ownerAccess = true;
    m_loadedEncrypted = false;
    m_explicitSecuritySaved = false;
    m_path.clear();
    ++m_generation;
    return 1;
}

void MuDocument::Adopted()
{
    m_pageMap.Invalidate();
    m_pageCount = -1;
    m_loaded = true;
    // Made now, so that the update pass asking whether pages can be designed never waits.
    if (!m_designer)
        m_designer = std::make_unique<MuPageDesigner>(*this);
    m_designerMade = m_designer.get();
}

int MuDocument::GetPageCount() const
{
    // Beside the lock: the count the last change left, unless a change to the pages is under way
    // (then only its own thread, holding the lock, asks).
    if (const int known = m_pageCount.load(); known >= 0 && m_changingPages.load() == 0)
        return known;
    DocLock lock(m_mutex);
    return CountPages();
}

int MuDocument::CountPages() const
{
    if (!m_doc)
        return 0;
    fz_context* ctx = mu::Ctx();
    int count = 0;
    if (!mu::TryCall(ctx, [&] { count = pdf_count_pages(ctx, m_doc); }))
        return 0;
    if (m_changingPages.load() == 0)
        m_pageCount = count;
    return count;
}

MuDocument::PagesChange::PagesChange(MuDocument& doc) : m_doc(doc)
{
    if (m_doc.m_changingPages.load() == 0)
        m_doc.m_pagesChange = {doc.m_directory.Entries(doc.Generation()), {}, false, doc.m_mends};
    m_directory.emplace(doc.m_directory);
    ++m_doc.m_changingPages;
    m_doc.m_pageCount = -1;
}

void MuDocument::PagesChange::KeepOtherPages(std::vector<int> changed)
{
    m_declared = true;
    std::vector<int>& all = m_doc.m_pagesChange.changed;
    all.insert(all.end(), changed.begin(), changed.end());
}

MuDocument::PagesChange::~PagesChange()
{
    if (!m_declared)
        m_doc.m_pagesChange.undeclared = true;
    m_directory.reset();
    if (--m_doc.m_changingPages > 0)
        return;
    // Under the lock still: the count and the directory beside it are those of the pages now, so
    // the views reading the pages again after the change do not wait for a recording.
    const int count = m_doc.CountPages();
    const PagesChangeState& state = m_doc.m_pagesChange;
    const bool keep = !state.undeclared && state.mends == m_doc.m_mends && !state.before.empty();
    if (count > 0 && !(keep && KeepKnownPages(count))) {
        std::vector<float> widths(static_cast<size_t>(count)), heights(static_cast<size_t>(count));
        m_doc.GetPageSizeRange(0, count, widths.data(), heights.data());
    }
    m_doc.m_pagesChange = {};
}

bool MuDocument::PagesChange::KeepKnownPages(int count)
{
    using Entry = MuPageDirectory::Entry;
    const PagesChangeState& state = m_doc.m_pagesChange;
    std::unordered_map<int, const Entry*> byObject;
    byObject.reserve(state.before.size());
    for (const Entry& entry : state.before)
        if (entry.objectNumber > 0)
            byObject.emplace(entry.objectNumber, &entry);
    for (int num : state.changed)
        byObject.erase(num);
    fz_context* ctx = mu::Ctx();
    std::vector<Entry> now(static_cast<size_t>(count));
    std::vector<int> unknown;
    for (int i = 0; i < count; ++i) {
        const int num = m_doc.m_pageMap.ObjectNumber(ctx, m_doc.m_doc, i);
        if (num <= 0)
            return false;
        if (const auto it = byObject.find(num); it != byObject.end())
            now[size_t(i)] = *it->second;
        else
            unknown.push_back(i);
    }
    m_doc.m_directory.NoteAll(m_doc.Generation(), std::move(now));
    // The rest in runs of neighbours, each read noting its pages.
    for (size_t k = 0; k < unknown.size();) {
        size_t last = k;
        while (last + 1 < unknown.size() && unknown[last + 1] == unknown[last] + 1)
            ++last;
        const int first = unknown[k], n = unknown[last] - first + 1;
        std::vector<float> widths(static_cast<size_t>(n)), heights(static_cast<size_t>(n));
        m_doc.GetPageSizeRange(first, n, widths.data(), heights.data());
        k = last + 1;
    }
    return true;
}

int MuDocument::GetPageSizes(int count, float* widths, float* heights) const
{
    return GetPageSizeRange(0, count, widths, heights);
}

int MuDocument::GetPageSizeRange(int first, int count, float* widths, float* heights) const
{
    if (first < 0 || count <= 0 || !widths || !heights)
        return 0;
    // Beside the lock when the directory knows every page asked for (a view opened while workers
    // record, such as the organiser's, reads every size).
    if (m_changingPages.load() == 0) {
        const int known = std::min(count, GetPageCount() - first);
        if (known > 0 && m_directory.Sizes(Generation(), first, known, widths, heights))
            return known;
    }
    DocLock lock(m_mutex);
    if (!m_doc)
        return 0;
    fz_context* ctx = mu::Ctx();
    const int n = std::min(count, GetPageCount() - first);
    if (n <= 0)
        return 0;
    // Each view reads every size; while the document is as it was opened, the second reads what the
    // first measured (the pages it parsed have left the library's cache).
    const bool unchanged = !m_written && !mu::HasChanges(ctx, m_doc);
    if (!unchanged || m_measured.size() != size_t(GetPageCount()))
        m_measured.assign(unchanged ? size_t(GetPageCount()) : 0, MeasuredSize{});
    if (unchanged && std::all_of(m_measured.begin() + first, m_measured.begin() + first + n,
                                 [](const MeasuredSize& m) { return m.known; })) {
        for (int i = 0; i < n; ++i) {
            widths[i] = m_measured[size_t(first + i)].width;
            heights[i] = m_measured[size_t(first + i)].height;
        }
        return n;
    }
    VisitPageDicts(first, n, [&](int index, pdf_obj* page) {
        fz_rect box = fz_empty_rect;
        fz_matrix ctm = fz_identity;
        if (page)
            mu::TryCall(ctx, [&] { pdf_page_obj_transform(ctx, page, &box, &ctm); });
        const fz_rect bounds = fz_transform_rect(box, ctm);
        const int i = index - first;
        widths[i] = bounds.x1 - bounds.x0;
        heights[i] = bounds.y1 - bounds.y0;
        if (size_t(index) < m_measured.size())
            m_measured[size_t(index)] = MeasuredSize{widths[i], heights[i], true};
        if (page) {
            // A tree the map does not serve (a damaged one, a long one the library mapped) names its
            // page by the object visited: a reference, or the dictionary loaded by its number.
            int num = m_pageMap.ObjectNumber(ctx, m_doc, index);
            if (num <= 0)
                num = pdf_is_indirect(ctx, page) ? pdf_to_num(ctx, page) : pdf_obj_parent_num(ctx, page);
            m_directory.Note(Generation(), index, {num, ctm, bounds, MuReadPageFacts(ctx, page)});
        }
        return true;
    });
    return n;
}

void MuDocument::VisitPageDicts(int first, int count, const std::function<bool(int, pdf_obj*)>& visit) const
{
    fz_context* ctx = mu::Ctx();
    const bool unchanged = !m_written && !mu::HasChanges(ctx, m_doc);
    // Looking pages up one by one walks the page tree each time; the page-number map makes the
    // pass linear. A tree the map does not serve (a damaged one) is mapped by the library. With
    // its map loaded, this library version's page lookup hands out a reference it never gives
    // back (every page dictionary of the file stayed in memory after the document closed), so the
    // mapped object numbers are loaded here, each reference owned and dropped.
    const bool byMap = m_pageMap.ObjectNumber(ctx, m_doc, first) > 0;
    constexpr int kWalkedPages = 64;
    const bool libraryMapped =
        !byMap && first + count > kWalkedPages && mu::TryCall(ctx, [&] { pdf_load_page_tree(ctx, m_doc); });
    const bool byLibraryMap = libraryMapped && m_doc->fwd_page_map && m_doc->map_page_count >= first + count;
    bool more = true;
    for (int index = first; index < first + count && more; ++index) {
        int num = byMap ? m_pageMap.ObjectNumber(ctx, m_doc, index) : byLibraryMap ? m_doc->fwd_page_map[index] : 0;
        // A dictionary parsed only for this pass is not kept: a long document would hold them all
        // (about 800 bytes a page) for as long as it is open.
        const bool cached = num > 0 && mu::IsCached(ctx, m_doc, num);
        mu::Owned<pdf_obj> page(ctx);
        if (num > 0)
            mu::TryCall(ctx, [&] { page.reset(pdf_load_object(ctx, m_doc, num)); });
        // A page that cannot be loaded at all fails its check as one that is no page does.
        if (num > 0 && !(page ? CheckPageOnTrust(ctx, num, page) : TrustedPageHolds(num))) {
            // The tree changed under the check (mended, or the map named a node): look again.
            page.reset();
            num = m_pageMap.ObjectNumber(ctx, m_doc, index);
            if (num > 0)
                mu::TryCall(ctx, [&] { page.reset(pdf_load_object(ctx, m_doc, num)); });
        }
        if (!page)
            mu::TryCall(ctx, [&] { page.reset(pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, m_doc, index))); });
        more = visit(index, page);
        page.reset();
        if (num > 0 && !cached && unchanged)
            mu::DropIfUnchanged(ctx, m_doc, num);
    }
    if (libraryMapped)
        pdf_drop_page_tree(ctx, m_doc); // by hand: the library's page map, no reference
}

bool MuDocument::CheckPageOnTrust(fz_context* ctx, int num, pdf_obj* page) const
{
    if (!m_pagesOnTrust || num <= 0 || size_t(num) >= m_parentOnTrust.size() || !m_parentOnTrust[size_t(num)])
        return true;
    const int parent = std::exchange(m_parentOnTrust[size_t(num)], 0);
    --m_pagesOnTrust;
    if (!mu::PageKeptByTheBook(ctx, page, parent)) {
        MendPageTree();
        return false;
    }
    if (!m_pagesOnTrust)
        m_parentOnTrust = {};
    return true;
}

// A page is checked when it is first handed out by its index too (a jump to it, a stamp on every
// page, a page copied into another document), not only when its size is read.
bool MuDocument::TrustedPageHolds(int num) const
{
    if (!m_pagesOnTrust || num <= 0 || size_t(num) >= m_parentOnTrust.size() || !m_parentOnTrust[size_t(num)])
        return true;
    fz_context* ctx = mu::Ctx();
    mu::Owned<pdf_obj> page(ctx);
    mu::TryCall(ctx, [&] { page.reset(pdf_load_object(ctx, m_doc, num)); });
    if (!page) {
        MendPageTree();
        return false;
    }
    return CheckPageOnTrust(ctx, num, page);
}

void MuDocument::MendPageTree() const
{
    fz_context* ctx = mu::Ctx();
    // The pages as numbered before, by the map the open made, and what the directory knew of them:
    // the mend says which it left out, and the pages kept keep what was known of them.
    int before = 0;
    mu::TryCall(ctx, [&] { before = pdf_count_pages(ctx, m_doc); });
    std::vector<int> was(size_t(std::max(before, 0)));
    for (int i = 0; i < before; ++i)
        was[size_t(i)] = m_pageMap.ObjectNumber(ctx, m_doc, i);
    const std::vector<MuPageDirectory::Entry> known = m_directory.Entries(Generation());
    ++m_mends;
    m_directory.Forget();
    m_pageCount = -1;
    m_parentOnTrust = {};
    m_pagesOnTrust = 0;
    m_measured.clear();
    try {
        mu::RepairPageTree(ctx, m_doc);
    } catch (const mu::Error&) {
        // As at the open: drawn as far as the library can.
    }
    std::vector<int> now;
    bool listed = false;
    mu::TryCall(ctx, [&] { listed = mu::ListPagesKeptByTheBook(ctx, m_doc, &now); });
    // The pages found by index may differ from those the open's map named.
    m_pageMap.Invalidate();
    if (listed)
        m_pageMap.Fill(now);
    ++m_generation;
    PdfPageTreeMend mend;
    mend.countBefore = before;
    std::vector<MuPageDirectory::Entry> kept(now.size());
    size_t j = 0;
    for (size_t i = 0; i < was.size(); ++i) {
        if (j < now.size() && was[i] > 0 && was[i] == now[j]) {
            if (i < known.size() && known[i].objectNumber == now[j])
                kept[j] = known[i];
            ++j;
        } else {
            mend.removed.push_back(int(i));
        }
    }
    mend.renumbered = !listed || j != now.size();
    if (!mend.renumbered)
        m_directory.NoteAll(Generation(), std::move(kept));
    const int after = CountPages();
    m_unreadablePages = m_unreadablePages + std::max(0, before - after);
    // Called holding the guard: whoever clears the notice waits until a call under way has ended,
    // so nothing it posts to outlives its receiver.
    std::lock_guard guard(m_mendGuard);
    mend.afterLoad = m_mend.afterLoad + (m_loading ? 0 : 1);
    m_mend = std::move(mend);
    if (!m_loading && m_mendNotice)
        m_mendNotice();
}

PdfPageTreeMend MuDocument::GetPageTreeMend() const
{
    std::lock_guard guard(m_mendGuard);
    return m_mend;
}

void MuDocument::SetPageTreeMendNotice(std::function<void()> notice)
{
    std::lock_guard guard(m_mendGuard);
    m_mendNotice = std::move(notice);
}

void MuDocument::PrepareToWrite()
{
    DocLock lock(m_mutex);
    FinishPageTreeCheck();
    m_written = true;
}

void MuDocument::FinishPageTreeCheck()
{
    DocLock lock(m_mutex);
    if (!m_doc || !m_pagesOnTrust)
        return;
    fz_context* ctx = mu::Ctx();
    for (size_t num = 1; num < m_parentOnTrust.size() && m_pagesOnTrust; ++num) {
        if (!m_parentOnTrust[num])
            continue;
        const bool cached = mu::IsCached(ctx, m_doc, int(num));
        if (!TrustedPageHolds(int(num)))
            return; // mended: nothing is left on trust
        if (!cached && !m_written)
            mu::DropIfUnchanged(ctx, m_doc, int(num));
    }
}

std::vector<int> MuDocument::PageObjectNumbers()
{
    const int count = GetPageCount();
    std::vector<int> numbers(size_t(std::max(count, 0)), 0);
    for (int i = 0; i < count; ++i)
        numbers[size_t(i)] = PageObjectNumber(i);
    return numbers;
}

std::vector<int> MuDocument::PageObjectNumbers(const std::vector<int>& indices)
{
    std::vector<int> numbers;
    numbers.reserve(indices.size());
    for (int index : indices)
        numbers.push_back(PageObjectNumber(index));
    return numbers;
}

int MuDocument::PageObjectNumber(int index)
{
    if (!m_doc || index < 0)
        return 0;
    fz_context* ctx = mu::Ctx();
    const int mapped = m_pageMap.ObjectNumber(ctx, m_doc, index);
    if (mapped > 0)
        return TrustedPageHolds(mapped) ? mapped : PageObjectNumber(index);
    // A tree the map does not serve: the library's walk from the top.
    int num = 0;
    mu::TryCall(ctx, [&] {
        if (index < pdf_count_pages(ctx, m_doc))
            num = pdf_to_num(ctx, pdf_lookup_page_obj(ctx, m_doc, index));
    });
    return num;
}

int MuDocument::PageIndexOf(int objectNumber)
{
    if (!m_doc || objectNumber <= 0)
        return -1;
    fz_context* ctx = mu::Ctx();
    const int mapped = m_pageMap.IndexOf(ctx, m_doc, objectNumber);
    if (mapped != MuPageMap::kUnknown)
        return mapped;
    int index = -1;
    mu::Owned<pdf_obj> ref(ctx);
    mu::TryCall(ctx, [&] {
        ref.reset(pdf_new_indirect(ctx, m_doc, objectNumber, 0));
        index = pdf_lookup_page_number(ctx, m_doc, ref);
    });
    return index;
}

MuPage* MuDocument::PageForObject(pdf_obj* pageObj)
{
    if (!m_doc || !pageObj)
        return nullptr;
    return PageForNumber(pdf_to_num(mu::Ctx(), pageObj));
}

MuPage* MuDocument::PageForNumber(int num)
{
    if (!m_doc || num <= 0)
        return nullptr;
    return FindOrMakePage(num);
}

MuPage* MuDocument::FindOrMakePage(int num)
{
    std::lock_guard guard(m_pagesGuard);
    auto it = m_pageByObject.find(num);
    if (it != m_pageByObject.end())
        return it->second;
    m_pages.push_back(std::make_unique<MuPage>(*this, num));
    m_pageHandles.insert(m_pages.back().get());
    m_pageByObject[num] = m_pages.back().get();
    return m_pages.back().get();
}

void MuDocument::DetachMissingPages()
{
    if (!m_doc)
        return;
    m_directory.Forget();
    std::set<int> live;
    for (int num : PageObjectNumbers())
        if (num > 0)
            live.insert(num);
    for (auto it = m_pageByObject.begin(); it != m_pageByObject.end();) {
        if (!live.count(it->first)) {
            it->second->Detach();
            it = m_pageByObject.erase(it);
        } else {
            ++it;
        }
    }
}

void MuDocument::BumpGeneration()
{
    m_directory.Forget();
    ++m_generation;
    ++m_annotsEdition;
    for (auto& page : m_pages)
        page->DropParsed();
}

IPdfEnginePage* MuDocument::GetPage(int index)
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // A worker holds the document, perhaps for a whole page's recording: the window thread
        // painting a page or saving its place takes the page as the directory knows it.
        if (MuPage* page = PageFromDirectory(index))
            return page;
        lock.lock();
    }
    if (!m_doc || index < 0 || index >= GetPageCount())
        return nullptr;
    const int num = PageObjectNumber(index);
    MuPage* page = PageForNumber(num);
    if (!page)
        return nullptr;
    page->AddRef();
    // Everything the window reads of the page beside the lock is known before it is handed out.
    NotePlace(*page, index, num);
    return page;
}

void MuDocument::NotePlace(const MuPage& page, int index, int num) const
{
    const MuPage::Geometry geometry = page.CachedGeometry();
    m_directory.Note(Generation(), index, {num, geometry.pageToFz, geometry.bounds, page.CachedFacts()});
}

MuPage* MuDocument::PageFromDirectory(int index)
{
    MuPage* page = nullptr;
    const unsigned generation = Generation();
    m_directory.Use(generation, index, [&](const MuPageDirectory::Entry& entry) {
        page = FindOrMakePage(entry.objectNumber);
        page->AddRef();
        page->KnowPlace(generation, index, {entry.pageToFz, entry.bounds}, entry.facts);
    });
    return page;
}

bool MuDocument::PlaceFromDirectory(const MuPage& page) const
{
    const unsigned generation = Generation();
    return m_directory.Locate(generation, page.ObjectNumber(), [&](int index, const MuPageDirectory::Entry& entry) {
        page.KnowPlace(generation, index, {entry.pageToFz, entry.bounds}, entry.facts);
    });
}

IPdfEnginePage* MuDocument::FindPageByHandle(PdfPageHandle handle)
{
    DocLock lock(m_mutex);
    std::lock_guard guard(m_pagesGuard);
    // Stamping and undo ask for every page of a document: a lookup, not a walk over the pages.
    if (!m_pageHandles.count(handle))
        return nullptr;
    auto* page = static_cast<MuPage*>(handle);
    return page->Detached() ? nullptr : page;
}

IPdfEnginePageDesigner* MuDocument::GetPageDesigner()
{
    // Made with the document and kept as long as this object: asked by every update pass.
    if (MuPageDesigner* made = m_designerMade.load(); made && m_loaded)
        return made;
    DocLock lock(m_mutex);
    if (!m_doc)
        return nullptr;
    if (!m_designer)
        m_designer = std::make_unique<MuPageDesigner>(*this);
    return m_designer.get();
}

IPdfEnginePageOrganizer* MuDocument::GetPageOrganizer()
{
    DocLock lock(m_mutex);
    if (!m_doc)
        return nullptr;
    return new MuPageOrganizer(*this);
}

namespace {
pdf_obj* InfoDict(fz_context* ctx, pdf_document* doc, bool create)
{
    pdf_obj* trailer = pdf_trailer(ctx, doc);
    pdf_obj* info = pdf_dict_get(ctx, trailer, PDF_NAME(Info));
    if (!pdf_is_dict(ctx, info) && create) {
        info = pdf_add_new_dict(ctx, doc, 4);
        pdf_dict_put_drop(ctx, trailer, PDF_NAME(Info), info);
    }
    return pdf_is_dict(ctx, info) ? info : nullptr;
}
} // namespace

int MuDocument::SetModDate(const char* pdfDate)
{
    return SetInfo("ModDate", QString::fromUtf8(pdfDate ? pdfDate : ""));
}

QString MuDocument::GetInfo(const char* key) const
{
    DocLock lock(m_mutex);
    if (!m_doc || !key)
        return {};
    fz_context* ctx = mu::Ctx();
    QString result;
    const char* text = nullptr;
    mu::TryCall(ctx, [&] {
        pdf_obj* info = InfoDict(ctx, m_doc, false);
        if (info)
            text = pdf_to_text_string(ctx, pdf_dict_gets(ctx, info, key));
    });
    return text ? QString::fromUtf8(text) : QString();
}

QString MuDocument::GetPdfVersion() const
{
    DocLock lock(m_mutex);
    if (!m_doc)
        return {};
    fz_context* ctx = mu::Ctx();
    int version = 0;
    mu::TryCall(ctx, [&] { version = pdf_version(ctx, m_doc); });
    if (version <= 0)
        return {};
    return QStringLiteral("%1.%2").arg(version / 10).arg(version % 10);
}

int MuDocument::SetInfo(const char* key, const QString& value)
{
    DocChange change(m_mutex);
    if (!m_doc || !key || !*key)
        return 0;
    fz_context* ctx = mu::Ctx();
    const QByteArray utf8 = value.toUtf8();
    mu::Owned<pdf_obj> name(ctx);
    return mu::TryCall(ctx,
                       [&] {
                           pdf_obj* info = InfoDict(ctx, m_doc, true);
                           name.reset(pdf_new_name(ctx, key));
                           pdf_dict_put_text_string(ctx, info, name, utf8.constData());
                       })
               ? 1
               : 0;
}

int MuDocument::IsDirty() const
{
    DocLock lock(m_mutex);
    return m_doc && pdf_has_unsaved_changes(mu::Ctx(), m_doc) ? 1 : 0;
}

IPdfEngineDocument* PDSDK_NewDocument()
{
    if (!mu::BaseContext())
        return nullptr;
    return new MuDocument;
}

void PDSDK_ReleaseDocument(IPdfEngineDocument* doc) { delete doc; }
