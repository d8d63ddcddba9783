/*
 * Runs each routine in allRoutines through two tables of cases, the contract's and the stretches';
 * each table stops at its first failing case.
 */
#include "contract.h"
#include "del_space/del_space.h"
#include "routines.h"
#include "stretch_cases.h"

#include <gtest/gtest.h>

namespace {

class DelSpaceTest : public testing::TestWithParam<Routine> {};

TEST_P(DelSpaceTest, KeepsTheContract)
{
    expectContract(GetParam().delSpace);
}

TEST_P(DelSpaceTest, KeepsTheContractOnStretches)
{
    expectCases(GetParam().delSpace, stretchCases(false));
}

INSTANTIATE_TEST_SUITE_P(Routines, DelSpaceTest, testing::ValuesIn(allRoutines), routineName);

}  // namespace
