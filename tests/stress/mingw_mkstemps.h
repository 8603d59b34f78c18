// mkstemps for the Windows cross build of the stress program, whose C runtime lacks it; the test
// fixtures' temporary-file helper calls it. Defined in stress_system_win32.cpp.
#pragma once
int mkstemps(char* pattern, int suffixLength);
