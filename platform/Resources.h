#pragma once
// The program's built-in resources: string table, dialog templates (in dialog units), menus and
// the accelerator table, read from the files compiled in under ":/res/" (the strings as the
// compact tables of platform/StringTable.h, the rest as text).

#include "platform/WinTypes.h"

#include <QString>

#include <memory>
#include <vector>

// One control of a dialog template. Geometry is in dialog units.
struct DialogControlTemplate {
    int id = 0;
    QString className; // registered control class: button, static, edit, checkbox, ...
    int x = 0, y = 0, width = 0, height = 0;
    QString text;
    QString style; // free-form flags the control factory reads (e.g. "default multiline")
    bool HasStyle(const QString& flag) const;
};

struct DialogTemplate {
    UINT id = 0;
    int width = 0, height = 0; // dialog units
    QString text;              // caption
    int fontPoints = 9;
    QString fontFace; // empty: the application font's family
    QString style;    // e.g. "child" for a dialog that lives inside another window
    std::vector<DialogControlTemplate> controls;
    bool HasStyle(const QString& flag) const;
};

// One entry of a menu template: an item, a separator or a pop-up with its own entries.
struct MenuItemTemplate {
    enum class Kind { Item, Separator, Popup };
    Kind kind = Kind::Item;
    UINT id = 0;
    QString text;
    bool checked = false;
    bool grayed = false;
    std::vector<MenuItemTemplate> items; // pop-ups only
};

struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuItemTemplate> items;
};

struct AcceleratorEntry {
    UINT id = 0;
    QString key; // Qt key-sequence text, e.g. "Ctrl+O"
};

// Built-in string with that id; empty when the table has none.
QString LoadResString(UINT id);
// TRUE and the text when the table has the id (an empty text is a valid entry).
bool FindResString(UINT id, QString* text);

// Dialog template, menu template by id; null when there is none or its file is malformed.
std::shared_ptr<const DialogTemplate> LoadDialogTemplate(UINT id);
std::shared_ptr<const MenuTemplate> LoadMenuTemplate(UINT id);
// The accelerator table (empty when there is none).
const std::vector<AcceleratorEntry>& LoadAcceleratorTable();

// Parsers, also used by the build's language-file generator and by tests on their own files.
bool ParseDialogTemplate(const QByteArray& xml, DialogTemplate* out);
bool ParseMenuTemplate(const QByteArray& xml, MenuTemplate* out);
