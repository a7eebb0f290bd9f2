// libdeflate's own single-core speed on a folder's files: each file deflated
// whole at a level, then inflated again with its CRC-32, one after another on
// one thread. The pack benchmark prints it beside its figures, as the floor a
// build that deflates the same files cannot beat on one core.
//
// Usage: deflate-speed FOLDER [LEVEL]   (native path; level 1 by default)
#include <libdeflate.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [LEVEL]\n", argv[0]);
    return 2;
  }
  const int level = argc > 2 ? std::atoi(argv[2]) : 1;
  std::vector<std::string> files;
  std::size_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes += files.back().size();
  }

  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  std::vector<std::string> deflated(files.size());
  std::size_t deflated_bytes = 0;
  auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < files.size(); ++i) {
    deflated[i].resize(libdeflate_deflate_compress_bound(compressor, files[i].size()));
    deflated[i].resize(libdeflate_deflate_compress(compressor, files[i].data(), files[i].size(),
                                                   deflated[i].data(), deflated[i].size()));
    deflated_bytes += deflated[i].size();
  }
  const double deflate_seconds = Seconds(start);

  std::string out;
  std::uint32_t crc_sum = 0;
  start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < files.size(); ++i) {
    out.resize(files[i].size());
    if (libdeflate_deflate_decompress(decompressor, deflated[i].data(), deflated[i].size(),
                                      out.data(), out.size(), nullptr) != LIBDEFLATE_SUCCESS) {
      std::fprintf(stderr, "inflate failed\n");
      return 1;
    }
    crc_sum ^= libdeflate_crc32(0, out.data(), out.size());
  }
  const double inflate_seconds = Seconds(start);
  libdeflate_free_compressor(compressor);
  libdeflate_free_decompressor(decompressor);

  // "files bytes deflated_bytes deflate_s inflate_s crc" for the scripts; the
  // CRCs are printed so that their work cannot be left out.
  std::printf("%zu %zu %zu %.3f %.3f %08x\n", files.size(), bytes, deflated_bytes, deflate_seconds,
              inflate_seconds, static_cast<unsigned>(crc_sum));
  return 0;
}
