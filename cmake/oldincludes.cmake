# The engine (warp/) and its tests still name the model's headers by the
# folder they were in before ("project/...") and the test helpers by
# "tests/core/testutil.h". These forwarding headers keep them building until
# their include lines name the new folders; then this file goes.
set(ZELTRA_OLD_INCLUDES ${CMAKE_BINARY_DIR}/layers/old)
foreach(h atomicfile bmpimage error memorystream project radavektoru souradnice transform
          vectorfile vektor)
  file(CONFIGURE OUTPUT ${ZELTRA_OLD_INCLUDES}/project/${h}.h
       CONTENT "#pragma once\n#include \"model/${h}.h\"\n")
endforeach()
target_include_directories(zeltra_core PUBLIC ${ZELTRA_OLD_INCLUDES})

set(ZELTRA_OLD_TEST_INCLUDES ${CMAKE_BINARY_DIR}/layers/oldtests)
file(CONFIGURE OUTPUT ${ZELTRA_OLD_TEST_INCLUDES}/tests/core/testutil.h
     CONTENT "#pragma once\n#include \"tests/support/testutil.h\"\n")
