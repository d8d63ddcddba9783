#ifndef DELSPACE_TESTS_STRETCH_CASES_H
#define DELSPACE_TESTS_STRETCH_CASES_H

#include "contract.h"

#include <vector>

// Cases built from stretches of varied word bytes and of spaces whose lengths
// lie on and beside every power of two from 16 to 8192, alone and in
// combinations, shifted by 0 to 3 leading spaces; the expected results come
// from the model. nul: NUL is one of the word bytes (for the sized forms).
// Built once per kind.
const std::vector<Case>& stretchCases(bool nul);

// Cases of lines for the per-line stream: spaces around CR and LF, with
// stretches of the same lengths, and clean lines followed by one pair that
// drops a byte. The expected results are for the whole mode.
const std::vector<Case>& lineCases();

#endif
