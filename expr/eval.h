// State of the expression language: evaluation state, variables, ret.
#pragma once

struct Context;

struct EvalState {
};
