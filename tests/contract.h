#ifndef DELSPACE_TESTS_CONTRACT_H
#define DELSPACE_TESTS_CONTRACT_H

#include "del_space/del_space.h"

#include <string>
#include <vector>

struct Case {
    std::string input;
    std::string expected;
};

// The table of cases that every routine must pass: input -> result.
std::vector<Case> contractCases();

// Runs delSpace on the case and checks the result and every byte around it.
void expectCollapses(delSpaceFn delSpace, const Case& c);

// expectCollapses for every case, up to the first that fails.
void expectCases(delSpaceFn delSpace, const std::vector<Case>& cases);

// expectCases for contractCases().
void expectContract(delSpaceFn delSpace);

#endif
