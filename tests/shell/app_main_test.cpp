/*
 * Includes the entry header and succeeds once the program links.
 */
#include <gtest/gtest.h>

#include "shell/app_main.h"

TEST(AppMain, Links) { SUCCEED(); }
