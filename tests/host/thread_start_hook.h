// Thread starts made to fail, for tests of what a start that fails leaves behind: the program's
// pthread_create is wrapped at link time (thread_start_hook in tests/host/CMakeLists.txt).
#pragma once

// While on, every new thread fails to start (EAGAIN, as when the system has no room for one).
void failThreadStarts(bool fail);
