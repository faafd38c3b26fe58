// GoogleTest and GoogleMock as every test uses them, with failures that show both sides as
// text: a string_view compared with a literal or a char pointer prints the characters, not
// the pointer (GoogleTest does that for std::string only). Substring checks use HasSubstr.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testing::internal {

template <>
class FormatForComparison<const char*, std::string_view> {
 public:
  static std::string Format(const char* value) { return PrintToString(value); }
};

template <>
class FormatForComparison<char*, std::string_view> {
 public:
  static std::string Format(char* value) { return PrintToString(static_cast<const char*>(value)); }
};

}  // namespace testing::internal
