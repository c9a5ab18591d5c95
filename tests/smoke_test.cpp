#include "test_support.h"

TEST_F(Fresh, DemoEndsOnKey) {
    test_host_script_wait_keys({scan_left_shift});
    EXPECT_EQ(run_program([] {
                  set_screen_mode(11);
                  wait_for_key();
                  end_program();
              }),
              0);
}
