// The kept inputs of the open target, opened by the real main window.
#include "FuzzCases.h"

namespace {

using fuzzcases::TCase;

class OpenCase : public ::testing::TestWithParam<TCase>
{
protected:
    void SetUp() override { fuzzcases::FailTests(); }
    static void TearDownTestSuite() { fuzz::ReleaseOpen(); }
};

TEST_P(OpenCase, OpensAndWritesBackStable)
{
    EXPECT_EQ(fuzzcases::Run(&fuzz::Open, fuzzcases::Input(GetParam())), 0);
}

INSTANTIATE_TEST_SUITE_P(Kept, OpenCase, ::testing::ValuesIn(fuzzcases::Cases({"open"})),
                         [](const auto &info) { return info.param.Name(); });

} // namespace
