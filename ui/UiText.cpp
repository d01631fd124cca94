/*
 * Looks interface texts up by id, with the section name fixed here.
 */
#include "ui/UiText.h"

#include "app/Language.h"

QString LoadUiText(UINT id) { return LoadLangString("VorelPDF", id); }
