// Test names from the values a test runs under: "xterm-256color" gives xterm_256color,
// ("xterm-256color", "C.UTF-8") xterm_256color_C_UTF_8, as test names take only
// letters, digits and underscores.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>

using TermAndLocale = std::tuple<const char*, const char*>;

struct ParamName {
  std::string operator()(const ::testing::TestParamInfo<const char*>& info) const {
    return Name(info.param);
  }
  std::string operator()(const ::testing::TestParamInfo<TermAndLocale>& info) const {
    const auto& [term, locale] = info.param;
    return Name(std::string(term) + "_" + locale);
  }

 private:
  static std::string Name(std::string text) {
    for (char& c : text)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
  }
};
