#pragma once
// The batch run's services filled from the features that provide them: the split engines, the
// page image exporter and the cloud conversion.

#include "batchrun/BatchServices.h"

BatchServices FeatureBatchServices();
