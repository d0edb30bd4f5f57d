// Temporary directory for library files, removed with the fixture.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "temp_dir.h"

namespace kvx {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  std::filesystem::path Write(std::string_view name, std::string_view content) {
    const auto path = dir_ / std::string(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  test::TempDir temp_;
  const std::filesystem::path dir_{temp_.path()};
};

// The data files as the build places them beside the programs.
inline std::filesystem::path ShippedFile(std::string_view name) {
  return std::filesystem::path(KVX_BIN_DIR) / std::string(name);
}

}  // namespace kvx
