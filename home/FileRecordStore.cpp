/*
 * Keeps numbered lists of recent, starred, cloud and grouped files in a CRegProfile, one sub-key
 * per record. Callers count positions from 0 while the sub-keys count from 1, and new recent and
 * starred files go to position 0. An operation takes the shared lock and opens a write batch.
 * Where it adds, moves or removes records it then closes gaps in the numbering, looks a record up
 * and rewrites the slots concerned. Helpers such as FindRecord, MoveStar and RemoveStarAt take no
 * lock themselves, so they have to be called inside an Operation.
 */
#include "home/FileRecordStore.h"

#include "app/RegProfile.h"

#include <QMutex>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

// These names are the stored format: after changing one, records written under the old name are no
// longer found.
const QString kRecent = QStringLiteral("RecentFiles");
const QString kStar = QStringLiteral("StarFile");
const QString kCloud = QStringLiteral("CloudFile");
const QString kClassic = QStringLiteral("ClassicMgr");
const QString kFile = QStringLiteral("File");
const QString kStick = QStringLiteral("Stick");
const QString kFid = QStringLiteral("FID");
const QString kModDate = QStringLiteral("modDate");
const QString kSize = QStringLiteral("size");
const QString kDesc = QStringLiteral("Desc");

// The records are shared by every store object and written from transfer threads as well as the
// user interface: each whole operation holds this lock.
QRecursiveMutex& RecordLock()
{
    // Recursive because operations nest: AddRecentFile holds the lock while SetRecentFile takes it
    // again on the same thread. A plain mutex would deadlock there.
    static QRecursiveMutex lock;
    return lock;
}

// One whole operation on the records: under the lock, its writes reaching the store's file
// together at the end.
class Operation {
public:
    explicit Operation(CRegProfile& profile) : m_guard(&RecordLock()), m_batch(profile) {}

private:
    // The member order matters. Members are destroyed in reverse, so the batch ends while the lock
    // is still held; swapped, another thread could start between the unlock and the end of the
    // batch.
    QMutexLocker<QRecursiveMutex> m_guard;
    CRegProfileBatch m_batch;
};

// Turns a position from 0 into a sub-key from 1: position 0 of RecentFiles is "RecentFiles\1".
QString RecordKey(const QString& section, int index)
{
    return section + QLatin1Char('\\') + QString::number(index + 1);
}

// A sub-key named by a record number "1", "2", ... (decimal, no sign, no leading zero).
int RecordNumber(const QString& name)
{
    // The result 0 means "not a record number", which CloseGaps skips. Nine digits at most keep
    // the value within int: 999999999 still fits, while ten digits might not.
    if (name.isEmpty() || name.size() > 9 || name[0] == QLatin1Char('0'))
        return 0;
    for (QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    return name.toInt();
}

// A record's fields as they are moved between numbers: texts, and the Stick as an integer.
struct RawRecord {
    // Holds the fields that were present, so that a move does not create values the record lacked.
    std::vector<std::pair<QString, QString>> texts;
    bool hasStick = false;
    int stick = 1;
};

// CloseGaps carries over these texts and the Stick and deletes the rest of the old sub-key. A new
// text field of a record has to be added here, or renumbering loses it.
const QStringList& TextFields()
{
    static const QStringList fields = {kFile, kFid, kModDate, kSize};
    return fields;
}

RawRecord ReadRaw(CRegProfile& p, const QString& key)
{
    RawRecord r;
    for (const QString& f : TextFields()) {
        // The null default marks an absent value, which is then left out of the copy.
        const QString v = p.GetString(key, f, QString());
        if (!v.isNull())
            r.texts.emplace_back(f, v);
    }
    // Two reads with different defaults tell a missing Stick from a stored one. If it is missing,
    // the first gives INT_MIN and the second INT_MAX, and hasStick stays false. A stored INT_MIN
    // fails the first test but passes the second, as both reads return it.
    const int probe = p.GetInt(key, kStick, INT_MIN);
    if (probe != INT_MIN || p.GetInt(key, kStick, INT_MAX) != INT_MAX) {
        r.hasStick = true;
        r.stick = probe;
    }
    return r;
}

void WriteRaw(CRegProfile& p, const QString& key, const RawRecord& r)
{
    for (const auto& [name, value] : r.texts)
        p.SetString(key, name, value);
    if (r.hasStick)
        p.SetInt(key, kStick, r.stick);
}

// A section edited by hand may number its records with gaps ("1", "3", "7"). Reading follows the
// numbers up to the sub-key count, so such records read as empty; before a write moves or adds
// records, the numbered records are renumbered 1..m in their order so that none is overwritten.
void CloseGaps(CRegProfile& p, const QString& section)
{
    std::vector<int> numbers;
    for (const QString& name : p.GetSubKeyNames(section))
        if (int n = RecordNumber(name))
            numbers.push_back(n);
    // Ascending order is what makes the renumbering below safe: the numbers are distinct and start
    // at 1 or more, so the target i + 1 is never above the number being moved and has already been
    // vacated.
    std::sort(numbers.begin(), numbers.end());
    bool contiguous = true;
    for (size_t i = 0; i < numbers.size(); ++i)
        contiguous = contiguous && numbers[i] == int(i) + 1;
    if (contiguous)
        return;
    // With 1, 3, 7: record 1 stays, 3 moves to 2, then 7 moves to 3, which the step before has
    // just freed.
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == int(i) + 1)
            continue;
        const QString from = section + QLatin1Char('\\') + QString::number(numbers[i]);
        const RawRecord r = ReadRaw(p, from);
        p.DeleteSection(from);
        WriteRaw(p, RecordKey(section, int(i)), r);
    }
}

} // namespace

CFileRecordStore::CFileRecordStore() : m_profile(std::make_unique<CRegProfile>()) {}

CFileRecordStore::CFileRecordStore(const QString& registryKey, const QString& profileName)
    : m_profile(std::make_unique<CRegProfile>(registryKey, profileName))
{
}

CFileRecordStore::~CFileRecordStore() = default;

// A backslash separates key levels, so a group name holding one would otherwise become a nested
// key. The percent sign is encoded too, so that a name that already contains "%2F" survives the
// round trip: it is stored as "%252F" and decodes to "%2F" again.
QString CFileRecordStore::EncodeKeyName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            out += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString CFileRecordStore::DecodeKeyName(const QString& key)
{
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        // Two characters must follow the percent sign. A percent sign without one of the three
        // known codes is copied as it stands, so "50%" stays "50%". Skipping the code after
        // decoding keeps "%252F" from being decoded twice.
        if (key[i] == QLatin1Char('%') && i + 2 < key.size()) {
            const QString code = key.mid(i + 1, 2).toUpper();
            if (code == QLatin1String("25") || code == QLatin1String("2F") || code == QLatin1String("5C")) {
                out += QChar(code.toInt(nullptr, 16));
                i += 2;
                continue;
            }
        }
        out += key[i];
    }
    return out;
}

QString CFileRecordStore::GroupKey(const QString& group) const
{
    return kClassic + QLatin1Char('\\') + EncodeKeyName(group);
}

// Returns the position of the first record whose field equals text exactly, case included, or -1.
// Null and empty QStrings compare equal, so an empty text also matches a record that lacks the
// field. A position found before CloseGaps may be wrong after it, so writers close the gaps first.
int CFileRecordStore::FindRecord(const QString& section, const QString& field, const QString& text)
{
    const int n = m_profile->GetSubKeyCount(section);
    for (int i = 0; i < n; ++i)
        if (m_profile->GetString(RecordKey(section, i), field, QString()) == text)
            return i;
    return -1;
}

// ---- RecentFiles ----

int CFileRecordStore::GetRecentFileCount()
{
    const Operation op(*m_profile);
    return m_profile->GetSubKeyCount(kRecent);
}

// A position without a record yields a null path and a stick of 1.
void CFileRecordStore::GetRecentFile(int index, QString& path, int& stick)
{
    const Operation op(*m_profile);
    path = m_profile->GetString(RecordKey(kRecent, index), kFile, QString());
    stick = m_profile->GetInt(RecordKey(kRecent, index), kStick, 1);
}

void CFileRecordStore::SetRecentFile(int index, const QString& path, int stick)
{
    const Operation op(*m_profile);
    // A null path is stored as an empty, non-null text, so that it does not look like the absent
    // value that ReadRaw leaves out.
    m_profile->SetString(RecordKey(kRecent, index), kFile, path.isNull() ? QString("") : path);
    m_profile->SetInt(RecordKey(kRecent, index), kStick, stick);
}

int CFileRecordStore::IndexOfRecent(const QString& path) { return FindRecord(kRecent, kFile, path); }

bool CFileRecordStore::IsRecentFile(const QString& path)
{
    const Operation op(*m_profile);
    return IndexOfRecent(path) >= 0;
}

void CFileRecordStore::AddRecentFile(const QString& path, int stick)
{
    const Operation op(*m_profile);
    // A path already listed keeps its position and its stick; moving it up is left to
    // MoveRecentToTop.
    if (IndexOfRecent(path) >= 0)
        return;
    // The count serves as the position of the new record, which holds only without gaps: with
    // sub-keys 1 and 3 the count is 2, and position 2 is sub-key 3, already in use.
    CloseGaps(*m_profile, kRecent);
    const int n = m_profile->GetSubKeyCount(kRecent);
    SetRecentFile(n, path, stick);
    // The new record climbs from the end to the front by swaps, the others keeping their order: A,
    // B, C becomes A, C, B and then C, A, B.
    MoveRecent(n);
}

void CFileRecordStore::RemoveRecentFile(const QString& path)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kRecent);
    const int i = IndexOfRecent(path);
    if (i >= 0)
        RemoveRecentFileAt(i);
}

// The index refers to the numbering without gaps; one outside the list changes nothing.
void CFileRecordStore::RemoveRecentFileAt(int index)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kRecent);
    const int n = m_profile->GetSubKeyCount(kRecent);
    if (index < 0 || index >= n)
        return;
    // Swaps the record down to the end, then deletes the last sub-key, which leaves no gap. With n
    // = 4 and index 1, the swaps at 2 and 3 bring it to position 3, and sub-key 4 goes.
    for (int k = index + 1; k < n; ++k)
        SwapRecent(k);
    m_profile->DeleteSection(RecordKey(kRecent, n - 1));
}

// Exchanges a record with the one before it. The first has none before it, so an index below 1
// does nothing. The upper end is not checked here: the index has to be that of an existing record.
void CFileRecordStore::SwapRecent(int index)
{
    if (index < 1)
        return;
    QString a, b;
    int sa = 1, sb = 1;
    GetRecentFile(index, a, sa);
    GetRecentFile(index - 1, b, sb);
    SetRecentFile(index, b, sb);
    SetRecentFile(index - 1, a, sa);
}

void CFileRecordStore::MoveRecent(int index)
{
    for (int k = index; k >= 1; --k)
        SwapRecent(k);
}

void CFileRecordStore::MoveRecentToTop(int index)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kRecent);
    MoveRecent(index);
}

void CFileRecordStore::SwapRecentWithPrevious(int index)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kRecent);
    SwapRecent(index);
}

// Replaces the path in place, so the record keeps its position. A stick of -1 means "keep the
// stored one"; an unknown old path changes nothing.
void CFileRecordStore::RenameRecentFile(const QString& oldPath, const QString& newPath, int stick)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kRecent);
    const int i = IndexOfRecent(oldPath);
    if (i < 0)
        return;
    QString stored;
    int storedStick = 1;
    GetRecentFile(i, stored, storedStick);
    SetRecentFile(i, newPath, stick == -1 ? storedStick : stick);
}

void CFileRecordStore::ClearRecentFiles()
{
    const Operation op(*m_profile);
    m_profile->DeleteSection(kRecent);
}

// ---- StarFile ----

int CFileRecordStore::GetStarFileCount()
{
    const Operation op(*m_profile);
    return m_profile->GetSubKeyCount(kStar);
}

CFileRecordStore::Star CFileRecordStore::ReadStar(int index)
{
    const QString key = RecordKey(kStar, index);
    return {m_profile->GetString(key, kFile, QString()), m_profile->GetString(key, kFid, QString()),
            m_profile->GetString(key, kModDate, QString()), m_profile->GetString(key, kSize, QString())};
}

// Overwrites a whole slot. Empty optional fields are deleted rather than skipped, because slots
// are reused when stars move: a local file written over a cloud file's slot would otherwise
// inherit its FID, date and size.
void CFileRecordStore::WriteStar(int index, const Star& star)
{
    const QString key = RecordKey(kStar, index);
    m_profile->SetString(key, kFile, star.file.isNull() ? QString("") : star.file);
    const std::pair<const QString*, const QString*> optional[] = {
        {&kFid, &star.fid}, {&kModDate, &star.modDate}, {&kSize, &star.size}};
    for (const auto& [name, value] : optional) {
        if (value->isEmpty())
            m_profile->DeleteValue(key, *name);
        else
            m_profile->SetString(key, *name, *value);
    }
}

void CFileRecordStore::GetStarFile(int index, QString& file, QString& fid, QString& modDate, QString& size)
{
    const Operation op(*m_profile);
    const Star s = ReadStar(index);
    file = s.file;
    fid = s.fid;
    modDate = s.modDate;
    size = s.size;
}

bool CFileRecordStore::IsStarred(const QString& path)
{
    const Operation op(*m_profile);
    return FindRecord(kStar, kFile, path) >= 0;
}

bool CFileRecordStore::IsStarredById(const QString& fid)
{
    const Operation op(*m_profile);
    return FindRecord(kStar, kFid, fid) >= 0;
}

// Puts the new star first. Unlike AddRecentFile it does not look for an existing record, so a
// caller wanting one star per file has to test for it beforehand.
void CFileRecordStore::AddStarFile(const QString& file, const QString& fid, const QString& modDate, const QString& size)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kStar);
    const int n = m_profile->GetSubKeyCount(kStar);
    WriteStar(n, {file, fid, modDate, size});
    MoveStar(n);
}

void CFileRecordStore::RemoveStarAt(int index)
{
    CloseGaps(*m_profile, kStar);
    const int n = m_profile->GetSubKeyCount(kStar);
    // Also catches the -1 that FindRecord passes on when nothing matched.
    if (index < 0 || index >= n)
        return;
    // Copies each later star one slot down, over the removed one, then drops the last slot, which
    // by then is a duplicate.
    for (int k = index + 1; k < n; ++k)
        WriteStar(k - 1, ReadStar(k));
    m_profile->DeleteSection(RecordKey(kStar, n - 1));
}

void CFileRecordStore::RemoveStarFile(const QString& path)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kStar);
    RemoveStarAt(FindRecord(kStar, kFile, path));
}

void CFileRecordStore::RemoveStarFileByFid(const QString& fid)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kStar);
    RemoveStarAt(FindRecord(kStar, kFid, fid));
}

// Rewrites the first matching star in place and does nothing when none matches. The new fields
// replace the old ones entirely, so an empty fid, date or size removes the stored value.
void CFileRecordStore::UpdateStarFile(const QString& oldFile, const QString& newFile, const QString& fid,
                                      const QString& modDate, const QString& size)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kStar);
    const int n = m_profile->GetSubKeyCount(kStar);
    for (int i = 0; i < n; ++i) {
        const Star s = ReadStar(i);
        // The FID decides when both sides have one, so a cloud file is found even if its name
        // differs from oldFile. If either side lacks it, the stored file text is compared instead.
        const bool match = (!s.fid.isEmpty() && !fid.isEmpty()) ? s.fid == fid : s.file == oldFile;
        if (match) {
            WriteStar(i, {newFile, fid, modDate, size});
            return;
        }
    }
}

void CFileRecordStore::SwapStar(int index)
{
    if (index < 1)
        return;
    const Star a = ReadStar(index);
    const Star b = ReadStar(index - 1);
    WriteStar(index, b);
    WriteStar(index - 1, a);
}

void CFileRecordStore::MoveStar(int index)
{
    for (int k = index; k >= 1; --k)
        SwapStar(k);
}

void CFileRecordStore::MoveStarToTop(int index)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kStar);
    MoveStar(index);
}

void CFileRecordStore::ClearStarFiles()
{
    const Operation op(*m_profile);
    m_profile->DeleteSection(kStar);
}

// ---- CloudFile ----

int CFileRecordStore::GetCloudFileCount()
{
    const Operation op(*m_profile);
    return m_profile->GetSubKeyCount(kCloud);
}

void CFileRecordStore::GetCloudFile(int index, QString& file, QString& fid)
{
    const Operation op(*m_profile);
    file = m_profile->GetString(RecordKey(kCloud, index), kFile, QString());
    fid = m_profile->GetString(RecordKey(kCloud, index), kFid, QString());
}

void CFileRecordStore::SetCloudFile(int index, const QString& file, const QString& fid)
{
    const Operation op(*m_profile);
    m_profile->SetString(RecordKey(kCloud, index), kFile, file.isNull() ? QString("") : file);
    m_profile->SetString(RecordKey(kCloud, index), kFid, fid.isNull() ? QString("") : fid);
}

// Keeps one record per fid: a known one gets the new local path in its old slot, an unknown one is
// appended at the end, not moved to the front as recent and starred files are.
void CFileRecordStore::AddCloudFile(const QString& localPath, const QString& fid)
{
    const Operation op(*m_profile);
    CloseGaps(*m_profile, kCloud);
    int i = FindRecord(kCloud, kFid, fid);
    if (i < 0)
        i = m_profile->GetSubKeyCount(kCloud);
    SetCloudFile(i, localPath, fid);
}

QString CFileRecordStore::GetCloudFileLocalPath(const QString& fid)
{
    const Operation op(*m_profile);
    const int i = FindRecord(kCloud, kFid, fid);
    return i < 0 ? QString("") : m_profile->GetString(RecordKey(kCloud, i), kFile, QString(""));
}

// Asks the records alone: true means that a non-empty path is stored for the fid, not that the
// file still exists on disk.
bool CFileRecordStore::HasLocalCloudCopy(const QString& fid) { return !GetCloudFileLocalPath(fid).isEmpty(); }

bool CFileRecordStore::IsCloudFile(const QString& path)
{
    const Operation op(*m_profile);
    return FindRecord(kCloud, kFile, path) >= 0;
}

// ---- ClassicMgr ----

int CFileRecordStore::GetClassicGroupCount()
{
    const Operation op(*m_profile);
    return m_profile->GetSubKeyCount(kClassic);
}

QString CFileRecordStore::GetClassicGroupName(int group)
{
    const Operation op(*m_profile);
    return DecodeKeyName(m_profile->GetSubKeyName(kClassic, group));
}

QString CFileRecordStore::GetClassicGroupDesc(const QString& group)
{
    const Operation op(*m_profile);
    if (group.isEmpty())
        return QString("");
    return m_profile->GetString(GroupKey(group), kDesc, QString(""));
}

// Sub-keys carry encoded names, so the name is encoded before the exact, case-sensitive
// comparison.
bool CFileRecordStore::ClassicGroupExists(const QString& group)
{
    const Operation op(*m_profile);
    if (group.isEmpty())
        return false;
    return m_profile->GetSubKeyNames(kClassic).contains(EncodeKeyName(group));
}

void CFileRecordStore::AddClassicGroup(const QString& group)
{
    const Operation op(*m_profile);
    if (group.isEmpty() || ClassicGroupExists(group))
        return;
    // A section exists through its values: an empty group keeps an empty description.
    m_profile->SetString(GroupKey(group), kDesc, QString(""));
}

void CFileRecordStore::DeleteClassicGroup(const QString& group)
{
    const Operation op(*m_profile);
    // An empty name would give the key "ClassicMgr\", which names no group, so the group methods
    // turn it away before using the key.
    if (!group.isEmpty())
        m_profile->DeleteSection(GroupKey(group));
}

int CFileRecordStore::GetClassicFileCount(const QString& group)
{
    const Operation op(*m_profile);
    // The files of a group are its numbered sub-keys; the description is a value of the group's
    // own key and is not counted.
    return group.isEmpty() ? 0 : m_profile->GetSubKeyCount(GroupKey(group));
}

QString CFileRecordStore::GetClassicFile(const QString& group, int index)
{
    const Operation op(*m_profile);
    if (group.isEmpty())
        return QString("");
    return m_profile->GetString(RecordKey(GroupKey(group), index), kFile, QString(""));
}

void CFileRecordStore::AddClassicFile(const QString& group, const QString& path)
{
    const Operation op(*m_profile);
    if (group.isEmpty())
        return;
    const QString key = GroupKey(group);
    // Closing the gaps makes the count the first free position for the append below. The path is
    // not compared with those already in the group.
    CloseGaps(*m_profile, key);
    m_profile->SetString(RecordKey(key, m_profile->GetSubKeyCount(key)), kFile, path.isNull() ? QString("") : path);
}

void CFileRecordStore::RemoveClassicFile(const QString& group, const QString& path)
{
    const Operation op(*m_profile);
    if (group.isEmpty())
        return;
    const QString key = GroupKey(group);
    CloseGaps(*m_profile, key);
    const int i = FindRecord(key, kFile, path);
    if (i < 0)
        return;
    const int n = m_profile->GetSubKeyCount(key);
    // Moves the later paths down one slot and deletes the last. File is the one field written to
    // these records here, so it is the one copied; a further field would have to be moved along
    // with it.
    for (int k = i + 1; k < n; ++k)
        m_profile->SetString(RecordKey(key, k - 1), kFile, m_profile->GetString(RecordKey(key, k), kFile, QString("")));
    m_profile->DeleteSection(RecordKey(key, n - 1));
}
