// Libraries opened at run time, tried on libraries every Debian system has (zlib, the maths
// library) and on names no system has.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

constexpr const char* kAbsent = "libtess-absent.so.7";
constexpr const char* kAlsoAbsent = "libtess-gone.so.2";

struct TZlib {
  const char* (*zlibVersion)() = nullptr;
  unsigned long (*crc32)(unsigned long, const unsigned char*, unsigned) = nullptr;
};

TZlib OpenZlib() {
  TSharedLibraries library;
  library.Open({"libz.so.1"});
  TZlib api;
  library.Find(api.zlibVersion, "zlibVersion");
  library.Find(api.crc32, "crc32");
  return api;
}

}  // namespace

TEST(SharedLibraries, OpensByTheFirstNameThatLoadsOrNamesEveryNameTried) {
  struct Case {
    std::vector<std::string> names;
    bool opens;
    std::string named;  // what the failure names
  };
  const Case cases[] = {
      {{"libz.so.1"}, true, ""},
      {{kAbsent, "libz.so.1"}, true, ""},
      {{kAbsent}, false, kAbsent},
      {{kAbsent, kAlsoAbsent}, false, std::string(kAbsent) + " or " + kAlsoAbsent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.back());
    TSharedLibraries library;
    try {
      if (c.names.size() == 1)
        library.Open({c.names[0]});
      else
        library.Open({c.names[0], c.names[1]});
      ASSERT_TRUE(c.opens);
      auto version = reinterpret_cast<const char* (*)()>(library.Find("zlibVersion"));
      EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
    } catch (const ESharedLibrary& e) {
      ASSERT_FALSE(c.opens) << e.what();
      EXPECT_EQ(e.What, ESharedLibrary::CannotOpen);
      EXPECT_EQ(e.Name, c.named);
      // The loader's reason is kept for every name, and the message shows name and reason.
      for (const std::string& name : c.names) EXPECT_NE(e.Reason.find(name), std::string::npos) << e.Reason;
      EXPECT_EQ(e.ReasonInBrackets(), " (" + e.Reason + ")");
      EXPECT_NE(std::string(e.what()).find(c.named + " cannot be opened (" + e.Reason + ")"), std::string::npos)
          << e.what();
    }
  }
}

TEST(SharedLibraries, FindsFunctionsAcrossTheLibrariesOpenedAndNamesAMissingOne) {
  TSharedLibraries libraries;
  libraries.Open({"libz.so.1"});
  libraries.Open({"libm.so.6"});
  double (*cosine)(double) = nullptr;
  libraries.Find(cosine, "cos");  // from the second library
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  unsigned long (*crc)(unsigned long, const unsigned char*, unsigned) = nullptr;
  libraries.Find(crc, "crc32");  // from the first
  const unsigned char text[] = "123456789";
  EXPECT_EQ(crc(0, text, 9), 0xCBF43926u);

  try {
    libraries.Find("tess_no_such_function");
    FAIL() << "a missing function was found";
  } catch (const ESharedLibrary& e) {
    EXPECT_EQ(e.What, ESharedLibrary::LacksFunction);
    EXPECT_EQ(e.Name, "tess_no_such_function");
    EXPECT_NE(std::string(e.what()).find("tess_no_such_function"), std::string::npos) << e.what();
  }
  // With nothing opened, nothing is found.
  EXPECT_THROW(TSharedLibraries().Find("cos"), ESharedLibrary);
}

TEST(LoadOnce, ThreadsAskingTogetherMakeTheTableOnceAndAllGetIt) {
  TLoadOnce<TZlib> zlib;
  constexpr int kThreads = 8;
  std::atomic<int> arrived{0}, made{0};
  std::atomic<bool> go{false};
  std::vector<const TZlib*> seen(kThreads, nullptr);
  auto make = [&] {
    ++made;
    // Hold the first maker until every thread has come to ask, so that the others ask while the
    // table is being made (the wait ends in any case long before any test time-out).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (arrived.load() < kThreads && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return OpenZlib();
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      ++arrived;
      seen[i] = &zlib.Get(make);
    });
  EXPECT_FALSE(zlib.Loaded());
  go = true;
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(made.load(), 1);
  EXPECT_TRUE(zlib.Loaded());
  for (const TZlib* table : seen) {
    ASSERT_EQ(table, seen[0]);
    ASSERT_NE(table->zlibVersion, nullptr);
    ASSERT_NE(table->crc32, nullptr);
  }
  EXPECT_EQ(std::string(seen[0]->zlibVersion()).substr(0, 2), "1.");
}

TEST(LoadOnce, AFailedMakingRaisesLeavesNothingAndIsTriedAgain) {
  TLoadOnce<TZlib> zlib;
  int calls = 0;
  auto failing = [&]() -> TZlib {
    ++calls;
    TSharedLibraries library;
    library.Open({"libz.so.1"});
    TZlib api;
    library.Find(api.zlibVersion, "zlibVersion");
    library.Find(api.crc32, "tess_no_such_function");  // half the table made, then a failure
    return api;
  };
  EXPECT_THROW(zlib.Get(failing), ESharedLibrary);
  EXPECT_FALSE(zlib.Loaded());
  EXPECT_THROW(zlib.Get(failing), ESharedLibrary) << "the failure is not remembered as a table";
  EXPECT_EQ(calls, 2);

  const TZlib& table = zlib.Get(OpenZlib);
  EXPECT_TRUE(zlib.Loaded());
  EXPECT_NE(table.crc32, nullptr);
  // Once made, the table is kept: the maker is not called again.
  EXPECT_EQ(&zlib.Get(failing), &table);
  EXPECT_EQ(calls, 2);
}

// A module is looked for beside the running program first, then at the place compiled in, and
// the first file that opens and has the function wins: a file that is no library, or a library
// without the function, is passed over.
TEST(ProgramModules, SearchBesideTheProgramThenTheBuildTreeForTheFirstFileWithTheFunction) {
  const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(ProgramModulePlaces("tess-x.so", nullptr), std::vector<std::string>{folder + "/tess-x.so"});
  EXPECT_EQ(ProgramModulePlaces("tess-x.so", "/build/bin/tess-x.so"),
            (std::vector<std::string>{folder + "/tess-x.so", "/build/bin/tess-x.so"}));

  TempDir dir;
  const std::string notALibrary = dir.File("tess-x.so");
  WriteBytes(notALibrary, std::vector<uint8_t>(64, 'x'));
  struct Case {
    std::vector<std::string> places;
    const char* function;
    bool found;
  };
  const Case cases[] = {
      // Missing beside the program, found at the compiled-in place.
      {ProgramModulePlaces(kAbsent, "libz.so.1"), "zlibVersion", true},
      {{notALibrary, "libz.so.1"}, "zlibVersion", true},
      // The first library opens but lacks the function; the second has it.
      {{"libz.so.1", "libm.so.6"}, "cos", true},
      {ProgramModulePlaces(kAbsent, kAlsoAbsent), "zlibVersion", false},
      {{notALibrary, "libz.so.1"}, "tess_no_such_function", false},
      {{}, "cos", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function + std::string(" in ") + (c.places.empty() ? "nothing" : c.places.back()));
    void* function = FindModuleFunction(c.places, c.function);
    ASSERT_EQ(function != nullptr, c.found);
    if (!c.found) continue;
    if (std::string(c.function) == "cos")
      EXPECT_EQ(reinterpret_cast<double (*)(double)>(function)(0.0), 1.0);
    else
      EXPECT_EQ(std::string(reinterpret_cast<const char* (*)()>(function)()).substr(0, 2), "1.");
  }
}
