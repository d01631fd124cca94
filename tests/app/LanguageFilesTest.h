#pragma once
// A test that reads texts from the build's language files, under settings of its own; the built-in
// texts are back after it.

#include <gtest/gtest.h>

class LanguageFilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
