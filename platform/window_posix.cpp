// PostMessageA: hands the message to the window record's own post entry.
#include "platform/win32.h"

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  NativeWindow* target = static_cast<NativeWindow*>(window);
  if (target == nullptr || target->post == nullptr) return 0;
  return target->post(target, message, wParam, lParam);
}
