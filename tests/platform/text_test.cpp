// CharNextA's Shift-JIS stepping: a lead byte takes the byte after it only when that byte can end
// a double-byte character.
#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {
struct StepCase {
  const char* text;
  int step;
};

TEST(CharNext, StepsOverWholeCharactersOnly) {
  const StepCase cases[] = {
      {"", 0},          {"a", 1},         {"\x81\x40", 2},  {"\x95\x5C", 2},  {"\xFC\xFC", 2},
      {"\x9F\x80", 2},  {"\xE0\x7E", 2},  {"\x95", 1},      {"\x95/", 1},     {"\x82:", 1},
      {"\x95\x3F", 1},  {"\x95\x7F", 1},  {"\x80\x40", 1},  {"\xA0\x40", 1},  {"\xFD\x40", 1},
  };
  for (const StepCase& c : cases) {
    EXPECT_EQ(CharNextA(c.text) - c.text, c.step) << testing::PrintToString(c.text);
  }
}
}  // namespace
