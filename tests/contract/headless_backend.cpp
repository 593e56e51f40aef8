// The contract tests on the headless backend.
#include "backend.h"
#include "tests/support/headless_test.h"

const BackendTraits kBackend = {"headless", false, true, true, true};

void resetBackend() { headless::reset(); }
