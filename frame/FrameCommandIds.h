#pragma once
// The commands the "+" beside the tabs offers (the converters from office files are left out).

#include "resources/ResourceIds.h"

constexpr unsigned kNewTabMenuCommands[] = {ID_NEW_BLANK, ID_NEW_FROM_FILE, ID_COMBINE_PDFS, ID_CREATE_FROM_IMAGES};
