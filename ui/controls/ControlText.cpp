/*
 * Gets a control's text by passing the id to LoadLangString.
 */
#include "ui/controls/ControlText.h"

#include "app/Language.h"

QString ControlText(UINT id) { return LoadLangString(id); }
