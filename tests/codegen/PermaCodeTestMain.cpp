#include "PermaCodeTypeNames.h"

#include <gtest/gtest.h>

namespace {

// The type-keyword registry, as the program makes it at start-up.
class TPermaCodeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { corvix::InitializePermaCode(); }
    void TearDown() override { corvix::FinalizePermaCode(); }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new TPermaCodeEnvironment);

}  // namespace
