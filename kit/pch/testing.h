// The precompiled header of the test executables (quillane_test): the common one, GoogleTest and
// the fake clock and waits that most tests drive their code with.
#pragma once

#include "kit/pch/base.h"

#include <gtest/gtest.h>

#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
