# cmake -DTOOL= -DWORK_DIR= [-DEMULATOR=] -P table_check.cmake
#
# The tool itself on small tables of lines, each with its whole expected
# output and status: the same check on every system the tool is built for
# (under Wine, EMULATOR starts the Windows program). Inputs have CR LF line
# ends; the output's are LF everywhere.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
string(REPLACE " " ";" emulator "${EMULATOR}")

set(failures 0)
# check(NAME STATUS EXPECTED ARGS...): runs the tool in WORK_DIR; the files it
# names were written there before.
function(check name status expected)
  execute_process(COMMAND ${emulator} ${TOOL} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL status OR NOT out STREQUAL expected)
    message(SEND_ERROR "${name}: status ${rc} (expected ${status}), output:\n[${out}]\n"
                       "expected:\n[${expected}]\nstandard error:\n${err}")
  else()
    message(STATUS "${name}: as expected")
  endif()
endfunction()

# Lines from the conformance vectors (the x87 unit's values), a text that is
# no number, and one whose store into a double overflows.
file(WRITE ${WORK_DIR}/read.txt "820.9\r\n3450.\r\n-0.e+292\r\nx1\r\n604770484.52437917E4922\r\n")
check(read 1
  "line\tdouble\tbits\textended\tulps\ttext
1\t820.9\t4089A73333333333\t4008:CD3999999999999A\t0\t820.9
2\t3450\t40AAF40000000000\t400A:D7A0000000000000\t0\t3450.
3\t-0\t8000000000000000\t8000:0000000000000000\t0\t-0.e+292
4\tEInOutError\t\t\t\tx1
5\tEOverflow\t\t7FFA:D035C25450716EE8\t\t604770484.52437917E4922
"
  read read.txt)

file(WRITE ${WORK_DIR}/write.txt
  "5\r\n  +2.5 \r\n0x3FF8000000000000\r\n-1e400\r\n0.0015\r\nabc\r\n1e-400\r\n")
check(write 1 "   5.000\n   2.500\n   1.500\n    -Inf\n   0.002\n\n   0.000\n" write write.txt)
check(write_scientific 1
  " 5.00000E+0000\n 2.50000E+0000\n 1.50000E+0000\n          -Inf\n 1.50000E-0003\n\n 0.00000E+0000\n"
  write --width 14 --decimals -1 write.txt)

file(WRITE ${WORK_DIR}/legacy.txt "   1.000\r\n   2.500\r\n   7.000\r\n  12.000\r\n")
file(WRITE ${WORK_DIR}/new.csv "a,1\r\nb,2.5\r\nc,7.25\r\nd,\"x\"\r\n")
foreach(jobs 1 2)
  check(compare_jobs_${jobs} 1
    "3: legacy '   7.000' new '   7.250' (value 7.25, -281474976710656 ulps)
4: legacy '  12.000' new 'x' (unreadable)
4 lines: 2 same, 1 differ, 1 unreadable
"
    compare --jobs ${jobs} --column-new 2 legacy.txt new.csv)
endforeach()
