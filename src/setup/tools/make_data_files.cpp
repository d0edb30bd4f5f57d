// Writes the shipped data files (KVXSETUP.DAT, KVXALIGN.DPC, SAMPLE.DPC)
// into the directory given: `make_data_files data/`.
#include <cstdio>
#include <string>

#include "setup/tools/shipped_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_data_files DIRECTORY\n");
    return 2;
  }
  std::string directory = argv[1];
  if (directory.back() != '/') directory += '/';
  const kvx::Result r = kvx::shipped::WriteShippedFiles(directory);
  if (r != kvx::ResultOk) {
    std::fprintf(stderr, "make_data_files: failed with code 0x%04X\n", r);
    return 1;
  }
  return 0;
}
