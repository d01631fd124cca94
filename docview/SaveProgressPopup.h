#pragma once
// The cancellable progress popup shown over the main window while a document is written.

#include "document/SaveProgress.h"

#include <memory>

std::unique_ptr<ISaveProgressView> CreateSaveProgressPopup();
