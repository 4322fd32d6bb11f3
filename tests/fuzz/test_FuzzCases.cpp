// The kept inputs of the receive, formula and project targets, replayed through their harnesses.
#include "FuzzCases.h"

namespace {

using fuzzcases::TCase;

class FuzzCase : public ::testing::TestWithParam<TCase>
{
protected:
    void SetUp() override { fuzzcases::FailTests(); }
};

TEST_P(FuzzCase, RunsThroughItsHarness)
{
    const TCase &c = GetParam();
    const QByteArray input = fuzzcases::Input(c);
    // A target other than "receive" or "formula" falls through to the project harness, so a name
    // added to the list below needs its own branch here first.
    auto harness = c.Target == "receive" ? &fuzz::Receive
                   : c.Target == "formula" ? &fuzz::Formula
                                           : &fuzz::Project;
    EXPECT_EQ(fuzzcases::Run(harness, input), 0);
}

// gtest accepts only letters, digits and underscores in these names and wants them unique, so
// Name() has to keep to that.
INSTANTIATE_TEST_SUITE_P(Kept, FuzzCase,
                         ::testing::ValuesIn(fuzzcases::Cases({"receive", "formula", "project"})),
                         [](const auto &info) { return info.param.Name(); });

} // namespace
