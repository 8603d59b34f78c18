// Environment stand-in: GetEnvironmentVariableA over the C library's environment.
#include <cstdlib>
#include <cstring>

#include "platform/win32.h"

DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  const size_t length = std::strlen(value);
  // A five-character value needs size 6: at size 5 the buffer stays untouched and 6 is returned,
  // counting the terminator, unlike on success.
  if (length >= size) return DWORD(length + 1);
  std::memcpy(buffer, value, length + 1);
  return DWORD(length);
}
