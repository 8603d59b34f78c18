// The Win32 calls the module makes. On Windows they are the system's own; elsewhere this folder
// supplies stand-ins with the same names and the behaviour the module relies on, so that the
// module's code is one source for both targets.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cstddef>
#include <cstdint>

#define WINAPI
typedef void* HANDLE;
typedef void* HWND;
typedef void* HINSTANCE;
typedef void* LPVOID;
typedef uint32_t DWORD;
typedef int BOOL;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef char16_t WCHAR;  // a UTF-16 code unit, as on Windows
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr UINT MB_OK = 0;
constexpr UINT WM_USER = 0x0400;
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Threads and events (platform/threads_posix.cpp).
HANDLE CreateThread(LPVOID security, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* threadId);
HANDLE GetCurrentThread();
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
HANDLE CreateEventA(LPVOID security, BOOL manualReset, BOOL initialState, const char* name);
// Wakes the threads waiting on the event now and leaves it unsignalled.
BOOL PulseEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);
void Sleep(DWORD milliseconds);
LONG InterlockedExchange(volatile LONG* target, LONG value);

// Text (platform/text_posix.cpp). The stand-in ANSI code page is Shift-JIS (code page 932),
// the code page of the PC-98 world the S98 files come from: CharNextA steps over a lead byte
// (0x81-0x9F, 0xE0-0xFC) and its trail byte together, where the next byte can be one (0x40 and
// above, but not 0x7F); otherwise the lead byte is a character of its own.
char* CharNextA(const char* text);
char* lstrcpyA(char* destination, const char* source);
void OutputDebugStringA(const char* text);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// Code-page conversion as far as the module uses it: UTF-8 (CP_UTF8) to UTF-16, where a byte
// that starts no valid sequence gives U+FFFD; and UTF-16 to the ANSI code page (CP_ACP,
// Shift-JIS here), where a character it cannot show gives `defaultChar`. `length` -1: up to and
// including the zero; a destination length of 0 asks for the size. Other code pages give 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* wide,
                        int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int wideLength, char* text,
                        int length, const char* defaultChar, BOOL* usedDefault);

// Windows (platform/window_posix.cpp). A window here is a record of whoever owns it: its post
// entry takes each message posted to it, on the posting thread, and queues it for its owner as a
// window's message queue would. An HWND is the address of such a record.
struct NativeWindow {
  BOOL (*post)(NativeWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
};
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The module's own file and its settings (platform/module_posix.cpp, platform/profile_posix.cpp),
// and the process's environment (platform/environment_posix.cpp).
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);
DWORD GetModuleFileNameA(HINSTANCE module, char* fileName, DWORD size);
DWORD GetFullPathNameA(const char* fileName, DWORD size, char* buffer, char** filePart);
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* returned, DWORD size, const char* fileName);
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
// The value of an environment variable into `buffer`: its length, 0 when it is not set, or the
// size needed (zero byte included) when it does not fit.
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);
#endif

// The C calling convention of the host's entry points, on the 32-bit DLL target.
#if defined(_WIN32) && !defined(_WIN64)
#define OMBRIX_CDECL __cdecl
#else
#define OMBRIX_CDECL
#endif
