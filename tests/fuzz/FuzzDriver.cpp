// A stand-alone driver for the fuzz targets when the compiler has no
// coverage-guided fuzzer: it runs every input file given (or every file of
// every folder given), then feeds the target mutations of them at random
// until the time or the number of runs is up. It takes the fuzzer options it
// needs in their usual spelling:
//
//   fuzz_xyz [-max_total_time=S] [-runs=N] [-seed=K] [-max_len=L] FILE|DIR...
//
// Under AddressSanitizer the input in hand when the program dies is written
// to "crash-input" in the working folder, to be run again as a FILE.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes g_current;

void SaveCurrentInput()
{
  if (std::FILE* f = std::fopen("crash-input", "wb")) {
    std::fwrite(g_current.data(), 1, g_current.size(), f);
    std::fclose(f);
    std::fprintf(stderr, "the input is in crash-input (%zu bytes)\n", g_current.size());
  }
}

// A failed check or a crash outside the sanitizer's reports.
void SaveAndDie(int signal)
{
  SaveCurrentInput();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Run(const Bytes& input)
{
  g_current = input;
  LLVMFuzzerTestOneInput(g_current.data(), g_current.size());
}

Bytes ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that make parsers take their rarer paths.
constexpr char Interesting[] = "0123456789+-.,eE \t\r\n#=:\"'\\\x00\xff\x80";

// One random change: a byte flipped, replaced, inserted or removed, a piece
// repeated or removed, or a piece of another input spliced in.
void Mutate(Bytes& b, const std::vector<Bytes>& pool, std::mt19937_64& random, std::size_t maxLength)
{
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  switch (random() % 7) {
    case 0:
      if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      break;
    case 1:
      if (!b.empty())
        b[pick(b.size())] = static_cast<std::uint8_t>(Interesting[pick(sizeof Interesting - 1)]);
      break;
    case 2:
      b.insert(
          b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)),
          static_cast<std::uint8_t>(random() % 2 ? Interesting[pick(sizeof Interesting - 1)] : random()));
      break;
    case 3:
      if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size())));
      break;
    case 4: {  // a piece repeated
      if (b.empty()) break;
      const std::size_t from = pick(b.size()), length = 1 + pick(std::min<std::size_t>(64, b.size() - from));
      const Bytes piece(b.begin() + static_cast<std::ptrdiff_t>(from),
                        b.begin() + static_cast<std::ptrdiff_t>(from + length));
      b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), piece.begin(), piece.end());
      break;
    }
    case 5: {  // a piece removed
      if (b.empty()) break;
      const std::size_t from = pick(b.size()), length = 1 + pick(std::min<std::size_t>(64, b.size() - from));
      b.erase(b.begin() + static_cast<std::ptrdiff_t>(from),
              b.begin() + static_cast<std::ptrdiff_t>(from + length));
      break;
    }
    default: {  // spliced with another input
      const Bytes& other = pool[pick(pool.size())];
      if (other.empty()) break;
      const std::size_t at = pick(b.size() + 1), from = pick(other.size());
      b.resize(at);
      b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
      break;
    }
  }
  if (b.size() > maxLength) b.resize(maxLength);
}

}  // namespace

int main(int argc, char** argv)
{
  double seconds = 10;
  long long runs = -1;
  std::uint64_t seed = 1;
  std::size_t maxLength = 4096;
  std::vector<Bytes> pool;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) { return arg.substr(std::string(name).size()); };
    if (arg.rfind("-max_total_time=", 0) == 0) {
      seconds = std::atof(value("-max_total_time=").c_str());
    } else if (arg.rfind("-runs=", 0) == 0) {
      runs = std::atoll(value("-runs=").c_str());
    } else if (arg.rfind("-seed=", 0) == 0) {
      seed = std::strtoull(value("-seed=").c_str(), nullptr, 10);
    } else if (arg.rfind("-max_len=", 0) == 0) {
      maxLength = std::strtoull(value("-max_len=").c_str(), nullptr, 10);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      return 1;
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) pool.push_back(ReadFile(entry.path()));
    } else {
      pool.push_back(ReadFile(arg));
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(SaveCurrentInput);
#endif
  for (const int signal : {SIGABRT, SIGSEGV, SIGFPE, SIGILL, SIGBUS}) std::signal(signal, SaveAndDie);
  for (const Bytes& input : pool) Run(input);
  if (pool.empty()) pool.emplace_back();

  std::mt19937_64 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long long done = 0;
  for (; runs < 0 || done < runs; ++done) {
    if (done % 64 == 0 && std::chrono::steady_clock::now() >= end) break;
    Bytes input = pool[random() % pool.size()];
    for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) Mutate(input, pool, random, maxLength);
    Run(input);
    // Inputs that grew stay in the pool now and then, so that changes add up.
    if (random() % 16 == 0 && pool.size() < 4096) pool.push_back(input);
  }
  std::fprintf(stderr, "%lld runs of mutated inputs, no failure\n", done);
  return 0;
}
