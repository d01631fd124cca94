#pragma once
// What the input subsystem hands to start-up: the "Hand" tool, the "Base" view-event sink and
// the "SelectText" module.

struct AppFactories;

void FillInputFactories(AppFactories& factories);
