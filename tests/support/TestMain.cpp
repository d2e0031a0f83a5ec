// The entry point of every test executable: quiet console logging (tests capture the
// log with cw::LogCapture instead); set CUBEWAY_TEST_LOG=1 to see it.
#include "platform/services/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("CUBEWAY_TEST_LOG") == nullptr) {
        cw::SetConsoleLog(false);
    }
    return RUN_ALL_TESTS();
}
