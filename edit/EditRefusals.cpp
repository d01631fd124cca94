/*
 * Puts the engine's reason, once translated, into the placeholder of the localized refusal text.
 */
#include "edit/EditRefusals.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "resources/ResourceIds.h"

QString EditRefusalMessage(const QString& engineReason)
{
    return LoadLangString(IDS_REFUSE_EDIT).arg(TranslateEngineReason(engineReason));
}
