#pragma once
// The toolkit's own texts (the standard buttons of a message box, a file dialog's labels) in the
// interface language, beside the program's language files.

#include <QLocale>

// Installs the toolkit's translation for `locale` in the running application, replacing one
// installed before; American English (the built-in texts) installs none. False when the
// toolkit ships no translation for the language (its texts stay English).
bool LoadToolkitTranslations(const QLocale& locale);
