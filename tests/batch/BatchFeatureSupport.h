#pragma once
// The batch tests of the tool: the run's fixture with the services the batch window gives it.
#include "batch/FeatureBatchServices.h"
#include "tests/batchrun/BatchTestSupport.h"

namespace batchtest {

class BatchTest : public BatchRunFixture {
protected:
    void SetUp() override
    {
        BatchRunFixture::SetUp();
        m_services = FeatureBatchServices();
    }
};

} // namespace batchtest
