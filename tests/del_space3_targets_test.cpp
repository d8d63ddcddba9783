// delSpace3 on every SIMD target that this CPU supports, not only the best:
// each test runs once per target, with the dispatch held to that target.
#include "contract.h"
#include "del_space/cpu_targets.h"
#include "del_space/del_space.h"
#include "edges.h"
#include "sized_forms.h"
#include "stretch_cases.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

class DelSpace3Targets : public testing::TestWithParam<std::int64_t> {
  protected:
    void SetUp() override
    {
        delspace::useTargetsForTest(GetParam());
    }

    void TearDown() override
    {
        delspace::useTargetsForTest(0);
    }
};

INSTANTIATE_TEST_SUITE_P(DelSpace3TargetsGroup, DelSpace3Targets,
                         testing::ValuesIn(delspace::builtTargets()),
                         [](const testing::TestParamInfo<std::int64_t>& info) {
                             return std::string(hwy::TargetName(info.param));
                         });

// The library reads the CPU itself, so that programs need not load
// Highway's library; the tests alone link it, to see that both readings agree.
TEST(DelSpace3Dispatch, ReadsTheCpuAsHighwayDoes)
{
    EXPECT_EQ(delspace::builtTargetBits(), hwy::SupportedTargets() & HWY_TARGETS);
}

// The targets that the tests walk: one bit each, none twice, each one that
// the CPU runs.
TEST(DelSpace3Dispatch, ListsEachBuiltTargetOnce)
{
    const std::vector<std::int64_t> targets = delspace::builtTargets();
    ASSERT_FALSE(targets.empty());
    std::int64_t seen = 0;
    for (const std::int64_t target : targets) {
        EXPECT_EQ(target & (target - 1), 0) << "one bit each";
        EXPECT_EQ(seen & target, 0) << hwy::TargetName(target);
        EXPECT_EQ(target & delspace::cpuTargets(), target) << hwy::TargetName(target);
        seen |= target;
    }
}

// A plain call runs on the best target that is built and that the CPU runs,
// and a forced one on the target it was held to: the dispatch's choice needs
// no clock to be seen.
TEST(DelSpace3Dispatch, RunsOnTheBestBuiltTarget)
{
    EXPECT_EQ(hwy::TargetName(delspace::dispatchedTarget()),
              std::string(hwy::TargetName(delspace::builtTargets().front())));
}

TEST_P(DelSpace3Targets, RunsOnTheTargetItIsHeldTo)
{
    EXPECT_EQ(hwy::TargetName(delspace::dispatchedTarget()),
              std::string(hwy::TargetName(GetParam())));
}

TEST_P(DelSpace3Targets, KeepsTheContract)
{
    expectContract(delSpace3);
}

TEST_P(DelSpace3Targets, KeepsTheContractOnStretches)
{
    expectCases(delSpace3, stretchCases(false));
}

// The sized forms on each target; delSpace3's table on the same target keeps
// these honest where a sized form is built without Highway.
TEST_P(DelSpace3Targets, BufferKeepsTheContract)
{
    expectContract(delSpace3);
    expectBufferContract();
}

TEST_P(DelSpace3Targets, WholeStreamSplitAnywhereEqualsTheWhole)
{
    expectContract(delSpace3);
    expectStreamContract(0);
}

TEST_P(DelSpace3Targets, StreamPerLineSplitAnywhereEqualsTheWhole)
{
    expectContract(delSpace3);
    expectStreamContract(1);
}

// Each class of separators, whole and per line where it has that mode.
TEST_P(DelSpace3Targets, EveryClassKeepsItsContract)
{
    for (const int flags : std::initializer_list<int>{DELSPACE_BLANKS, DELSPACE_WHITESPACE,
                                                      DELSPACE_PER_LINE | DELSPACE_BLANKS,
                                                      DELSPACE_WHOLE, DELSPACE_PER_LINE}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        expectClassContract(flags);
    }
}

// Every length across several vectors, at several densities of spaces, so
// that runs start, end and cross every vector and block boundary; the byte
// loop of delSpace2 gives the expected result.
TEST_P(DelSpace3Targets, AgreesWithTheByteLoopAtEveryLength)
{
    std::mt19937 rng(3);  // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable cases
    for (const unsigned percentSpaces : {10U, 50U, 90U}) {
        for (std::size_t length = 0; length <= 300; ++length) {
            Case c;
            for (std::size_t k = 0; k < length; ++k) {
                c.input += rng() % 100 < percentSpaces ? ' ' : static_cast<char>('!' + rng() % 94);
            }
            c.expected = c.input;
            delSpace2(&c.expected[0]);
            c.expected.resize(std::char_traits<char>::length(c.expected.c_str()));
            SCOPED_TRACE("input [" + c.input + "]");
            expectCollapses(delSpace3, c);
        }
    }
}

// Each form goes on after another fails, so that one fault shows in all of
// the forms that share its path.
TEST_P(DelSpace3Targets, EveryFormKeepsGuardBytesAtEveryOffset)
{
    for (const Form form : allForms) {
        expectGuardBytesKept(form);
    }
}

#ifndef _WIN32
TEST_P(DelSpace3Targets, EveryFormStaysWithinInaccessiblePages)
{
    for (const Form form : allForms) {
        expectPageEdgesKept(form);
    }
}
#endif

}  // namespace
