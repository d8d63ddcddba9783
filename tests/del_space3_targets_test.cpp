// delSpace3 on every SIMD target that this CPU supports, not only the best:
// Highway's test helpers run each test once per target.
#include "contract.h"
#include "del_space/del_space.h"
#include "edges.h"
#include "sized_forms.h"
#include "stretch_cases.h"

#include <hwy/tests/hwy_gtest.h>

#include <random>
#include <string>

namespace {

class DelSpace3Targets : public hwy::TestWithParamTarget {};
HWY_TARGET_INSTANTIATE_TEST_SUITE_P(DelSpace3Targets);

TEST_P(DelSpace3Targets, KeepsTheContract)
{
    expectContract(delSpace3);
}

TEST_P(DelSpace3Targets, KeepsTheContractOnStretches)
{
    expectCases(delSpace3, stretchCases(false));
}

// The sized forms on each target. Highway fails a per-target test that never
// dispatches; delSpace3's table on the same target keeps these honest where a
// sized form is built without Highway.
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
