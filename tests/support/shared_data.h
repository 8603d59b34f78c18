// Access to the shared reference material beside a checkout (reference renders, music).
// Tests that need it skip with a clear message when it is absent, and fail instead under CI=true.
#pragma once
#include <gtest/gtest.h>

#include <string>

// Full path of a file under the shared folder, e.g. sharedPath("reference/cases/fm_alg0.s98").
std::string sharedPath(const std::string& relative);
bool sharedDataPresent();
bool runningUnderCi();

// Use at the top of a test body that reads the shared folder.
#define REQUIRE_SHARED_DATA()                                                          \
  do {                                                                                 \
    if (!sharedDataPresent()) {                                                        \
      if (runningUnderCi()) FAIL() << "shared folder missing at " << sharedPath("");   \
      GTEST_SKIP() << "shared folder not found beside the checkout (" << sharedPath("") \
                   << "); skipping";                                                   \
    }                                                                                  \
  } while (0)
