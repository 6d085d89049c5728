#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bridge/BridgeProtocol.h"

namespace {

using namespace dor_eved::bridge;

TEST(BridgeProtocolTest, ExtensionTextIsByteExact) {
  const std::string_view text = kExtensionText;
  EXPECT_EQ(text.size(), 581u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, 19);
  EXPECT_EQ(text.front(), '\n');
  EXPECT_EQ(text.substr(text.size() - 2), "\n\t");
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0; }));

  // Each line: leading tabs, then the text that defines the page-facing API.
  struct Line {
    int tabs;
    std::string_view text;
  };
  const Line kLines[] = {
      {0, ""},
      {2, "var DedEreZudAzozudid = {};"},
      {2, "(() => {"},
      {3, "DedEreZudAzozudid.call = (functionName, arg1, arg2) => {"},
      {4, "if (typeof arg1 === 'function') {"},
      {5, "native function call(functionName, arg1);"},
      {5, "return call(functionName, arg1);"},
      {4, "} else {"},
      {5, "const jsonString = JSON.stringify(arg1);"},
      {5, "native function call(functionName, jsonString, arg2);"},
      {5, "return call(functionName, jsonString, arg2);"},
      {4, "}"},
      {3, "};"},
      {3, "DedEreZudAzozudid.register = (functionName, callback) => {"},
      {4, "native function register(functionName, callback);"},
      {4, "return register(functionName, callback);"},
      {3, "};"},
      {2, "})();"},
      {1, ""},
  };
  std::string expected;
  for (size_t i = 0; i < std::size(kLines); ++i) {
    if (i)
      expected += '\n';
    expected += std::string(kLines[i].tabs, '\t');
    expected += kLines[i].text;
  }
  EXPECT_EQ(text, expected);
}

TEST(BridgeProtocolTest, NamesAndTexts) {
  EXPECT_EQ(kExtensionName, "v8/extern");
  EXPECT_EQ(kFunctionDoesNotExist, "{\"message\":\"Function does not exist.\"}");
  EXPECT_EQ(kFunctionDoesNotExist.size(), 38u);
  EXPECT_EQ(kFailedToCallFormat, "Failed to call function %s.");
}

}  // namespace
