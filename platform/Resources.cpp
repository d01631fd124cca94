/*
 * Serves strings, dialogs, menus and accelerators from the compiled-in files, parsing them on
 * first request and keeping the result. The free Load and Find functions forward to one
 * ResourceStore, whose single mutex covers both lookup and parsing. Strings and accelerators are
 * loaded whole, once; dialogs and menus are loaded one id at a time, and a failed load is
 * remembered as null. The two template parsers touch no store state, so they also work directly on
 * XML from elsewhere.
 */
#include "platform/Resources.h"

#include "platform/AppScoped.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <map>
#include <mutex>

namespace {

// Matches whole words regardless of case: "default multiline" has the flag "MultiLine" but not
// "multi".
bool HasFlag(const QString& style, const QString& flag)
{
    const auto parts = style.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.contains(flag, Qt::CaseInsensitive);
}

// A missing attribute reads as empty text, which fails the conversion just as "12px" does, so both
// give def.
int IntAttr(const QXmlStreamAttributes& a, const char* name, int def = 0)
{
    bool ok = false;
    const int v = a.value(QLatin1String(name)).toInt(&ok);
    return ok ? v : def;
}

// A file that cannot be opened and an empty one both give empty bytes, which Dialog and Menu treat
// as no template.
QByteArray ReadResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

class ResourceStore {
public:
    // The result, not the text, tells whether the id exists, since an entry may be empty. On false
    // *text is left untouched; text may be null to ask only for existence.
    bool FindString(UINT id, QString* text)
    {
        std::lock_guard lock(m_mutex);
        LoadStringsLocked();
        auto it = m_strings.find(id);
        if (it == m_strings.end())
            return false;
        if (text)
            *text = it->second;
        return true;
    }

    // Callers share ownership of one const template per id, so a change made through one of them
    // would not be possible or wanted. A null result is stored too, and an unknown or malformed id
    // costs one read only.
    std::shared_ptr<const DialogTemplate> Dialog(UINT id)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_dialogs.find(id); it != m_dialogs.end())
            return it->second;
        std::shared_ptr<DialogTemplate> t;
        const QByteArray xml = ReadResource(QStringLiteral(":/res/dialogs/%1.xml").arg(id));
        if (!xml.isEmpty()) {
            t = std::make_shared<DialogTemplate>();
            // The parser may have filled part of the template before failing, so the whole object
            // is dropped.
            if (!ParseDialogTemplate(xml, t.get()))
                t.reset();
        }
        m_dialogs[id] = t;
        return t;
    }

    std::shared_ptr<const MenuTemplate> Menu(UINT id)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_menus.find(id); it != m_menus.end())
            return it->second;
        std::shared_ptr<MenuTemplate> t;
        const QByteArray xml = ReadResource(QStringLiteral(":/res/menus/%1.xml").arg(id));
        if (!xml.isEmpty()) {
            t = std::make_shared<MenuTemplate>();
            if (!ParseMenuTemplate(xml, t.get()))
                t.reset();
        }
        m_menus[id] = t;
        return t;
    }

    // The reference is used after the lock is released. That holds only because the vector is
    // filled once, under the lock, and not changed afterwards; adding entries later could move the
    // elements under a reader.
    const std::vector<AcceleratorEntry>& Accelerators()
    {
        std::lock_guard lock(m_mutex);
        if (!m_accelLoaded) {
            // Set before reading, so a missing or broken file is not tried again on each call.
            m_accelLoaded = true;
            QXmlStreamReader r(ReadResource(QStringLiteral(":/res/accelerators.xml")));
            while (!r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("key")) {
                    const auto a = r.attributes();
                    AcceleratorEntry e{UINT(IntAttr(a, "id")), a.value(QLatin1String("key")).toString()};
                    // An id that is absent or not a number reads as 0, so this drops entries that
                    // could not name a command, along with those without a key.
                    if (e.id && !e.key.isEmpty())
                        m_accel.push_back(e);
                }
            }
        }
        return m_accel;
    }

private:
    // The caller must already hold m_mutex; locking it again here would deadlock, as std::mutex is
    // not recursive.
    void LoadStringsLocked()
    {
        if (m_stringsLoaded)
            return;
        m_stringsLoaded = true;
        // The build compiles the string files into one table; a later table (in name order)
        // replaces an earlier one's texts.
        const QDir dir(QStringLiteral(":/res/strings"));
        const auto files = dir.entryList({QStringLiteral("*.table")}, QDir::Files, QDir::Name);
        // A table that fails to read is reported and the loop goes on, so the other tables still
        // load.
        for (const QString& name : files)
            if (!ReadStringTable(ReadResource(dir.filePath(name)), m_strings))
                qWarning("resource strings/%s is not a string table", qPrintable(name));
    }

    std::mutex m_mutex;
    bool m_stringsLoaded = false;
    StringTableMap m_strings;
    std::map<UINT, std::shared_ptr<const DialogTemplate>> m_dialogs;
    std::map<UINT, std::shared_ptr<const MenuTemplate>> m_menus;
    bool m_accelLoaded = false;
    std::vector<AcceleratorEntry> m_accel;
};

ResourceStore& Store() { return AppScoped<ResourceStore>(); }

// Calls itself for each popup, so menus nest to any depth. Entries are appended to items in file
// order, and those read before an error stay there when false is returned.
bool ParseMenuItems(QXmlStreamReader& r, std::vector<MenuItemTemplate>* items)
{
    // Called just after a <menu> or <popup> start element; reads up to its end element.
    while (r.readNextStartElement()) {
        MenuItemTemplate item;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("item")) {
            item.kind = MenuItemTemplate::Kind::Item;
            item.id = UINT(IntAttr(a, "id"));
            item.text = a.value(QLatin1String("text")).toString();
            item.checked = a.value(QLatin1String("checked")) == QLatin1String("true");
            item.grayed = a.value(QLatin1String("grayed")) == QLatin1String("true");
            // Moves to the end of this element; without it the next readNextStartElement would
            // look for children of the item instead of its sibling.
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("separator")) {
            item.kind = MenuItemTemplate::Kind::Separator;
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("popup")) {
            item.kind = MenuItemTemplate::Kind::Popup;
            item.id = UINT(IntAttr(a, "id"));
            item.text = a.value(QLatin1String("text")).toString();
            // The nested call consumes the popup's end element, so no skipCurrentElement follows
            // here as it does in the other branches.
            if (!ParseMenuItems(r, &item.items))
                return false;
        } else {
            // Unknown elements are passed over with their whole content and add no entry.
            r.skipCurrentElement();
            continue;
        }
        items->push_back(std::move(item));
    }
    // The loop ends in the same way at the closing element and at an XML error; only hasError
    // tells them apart.
    return !r.hasError();
}

} // namespace

bool DialogControlTemplate::HasStyle(const QString& flag) const { return HasFlag(style, flag); }
bool DialogTemplate::HasStyle(const QString& flag) const { return HasFlag(style, flag); }

// On false, out may be partly overwritten. Width and height must both be positive, so a dialog
// lacking either attribute fails even when its XML is well formed.
bool ParseDialogTemplate(const QByteArray& xml, DialogTemplate* out)
{
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("dialog"))
        return false;
    const auto a = r.attributes();
    out->id = UINT(IntAttr(a, "id"));
    out->width = IntAttr(a, "width");
    out->height = IntAttr(a, "height");
    out->text = a.value(QLatin1String("text")).toString();
    out->fontPoints = IntAttr(a, "font", 9);
    out->fontFace = a.value(QLatin1String("face")).toString();
    out->style = a.value(QLatin1String("style")).toString();
    out->controls.clear();
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("control")) {
            const auto c = r.attributes();
            DialogControlTemplate ct;
            ct.id = IntAttr(c, "id");
            ct.className = c.value(QLatin1String("class")).toString().toLower();
            ct.x = IntAttr(c, "x");
            ct.y = IntAttr(c, "y");
            ct.width = IntAttr(c, "width");
            ct.height = IntAttr(c, "height");
            ct.text = c.value(QLatin1String("text")).toString();
            ct.style = c.value(QLatin1String("style")).toString();
            out->controls.push_back(std::move(ct));
        }
        // Runs for controls and unknown elements alike, keeping the loop on the direct children of
        // the dialog.
        r.skipCurrentElement();
    }
    return !r.hasError() && out->width > 0 && out->height > 0;
}

// A menu without entries is valid and gives an empty list; a different root element fails before
// out is changed.
bool ParseMenuTemplate(const QByteArray& xml, MenuTemplate* out)
{
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("menu"))
        return false;
    out->id = UINT(IntAttr(r.attributes(), "id"));
    out->items.clear();
    return ParseMenuItems(r, &out->items);
}

// The result of FindString is ignored because text stays empty when the id is unknown; use
// FindResString to tell that from an empty entry.
QString LoadResString(UINT id)
{
    QString text;
    Store().FindString(id, &text);
    return text;
}

bool FindResString(UINT id, QString* text) { return Store().FindString(id, text); }

std::shared_ptr<const DialogTemplate> LoadDialogTemplate(UINT id) { return Store().Dialog(id); }

std::shared_ptr<const MenuTemplate> LoadMenuTemplate(UINT id) { return Store().Menu(id); }

const std::vector<AcceleratorEntry>& LoadAcceleratorTable() { return Store().Accelerators(); }
