// SPDX-License-Identifier: MIT
// A parameterised test whose rows are the sockets layer's failures, for the tests of each layer.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/sockets_failures.h"

namespace krt40::test {

// On the given fixture, one test a failure of the sockets layer.
template <typename TFixture>
class TSocketsFailureTest : public TFixture,
                            public ::testing::WithParamInterface<TSocketsFailure> {};

}  // namespace krt40::test
