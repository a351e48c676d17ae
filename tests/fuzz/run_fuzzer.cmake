# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzzing test: makes the seeds from the bad-input corpus, then runs the fuzzer for a bounded
# time. What it learns stays in the build folder (corpus/); a crash, a leak, an input that runs
# past the time-out or takes too much memory fails the test and is kept in artifacts/.
#   cmake -DFUZZER=... -DSEEDER=... -DWORK=<folder> -DSECONDS=<n> -P run_fuzzer.cmake
cmake_minimum_required(VERSION 3.20)

file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
execute_process(COMMAND "${SEEDER}" "${WORK}/seeds" RESULT_VARIABLE seeded)
if(NOT seeded EQUAL 0)
  message(FATAL_ERROR "the seeds could not be made")
endif()
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=30 -rss_limit_mb=3072 -print_final_stats=1
          "-artifact_prefix=${WORK}/artifacts/" "${WORK}/corpus" "${WORK}/seeds"
  RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
  message(FATAL_ERROR "the fuzzer found a fault (exit ${fuzzed}); its input is in ${WORK}/artifacts")
endif()
