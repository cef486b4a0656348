// The PE resource tree over the DLLs built for the tests, in both bit widths.

#include "formats/pe_resources.h"

#include <gtest/gtest.h>

#include "formats/open_document.h"
#include "formats/pe_headers.h"
#include "platform/messages.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Builds the resource tree of compiled DLLs through TExeImage and checks what it lists, what it
// writes and what it refuses. The tests go down the tree from type to group to single image: Names
// turns a level into comparable text, Find picks an item by name and GetSubList opens the next
// level. The parameterized tests run over a 64-bit and a 32-bit DLL that must give the same
// results. Written images go to PIL and icotool, so that an independent reader judges them. The
// error tests use missing, foreign, damaged and shortened files.
std::vector<std::string> Names(TResourceList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Item(i).GetItemName());
  return names;
}

// Takes the first match in list order and returns a reference into the list, so the TExeImage that
// owns the tree has to outlive it. A missing name throws, which ends the calling test there and
// spares each call a null check.
TResourceItem& Find(TResourceList& list, const std::string& name) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.Item(i).GetItemName() == name) return list.Item(i);
  throw std::runtime_error("no item " + name);
}

class PeResourceTree : public ::testing::TestWithParam<bool> {
 protected:
  // True picks the 64-bit DLL, which is why Is64() can be compared directly with the parameter.
  std::string Dll() const { return GetParam() ? BuiltTestModules().dll64 : BuiltTestModules().dll32; }
};

TEST_P(PeResourceTree, ListsTypesGroupsAndImages) {
  REQUIRE_MODULE_TOOLS();
  TExeImage exe(Dll());
  EXPECT_EQ(exe.Is64(), GetParam());
  TResourceList& root = exe.Resources();
  // Order counts: the types come by rising resource number (bitmap 2, menu 4, string 6, cursor
  // group 12, icon group 14). Single icon and cursor images get no entry at this level; IconImages
  // and CursorImages must be set instead once Resources() has run.
  EXPECT_EQ(Names(root), (std::vector<std::string>{"Bitmap", "Menu", "String", "Cursor", "Icon"}));
  ASSERT_NE(exe.IconImages, nullptr);
  ASSERT_NE(exe.CursorImages, nullptr);
  TResourceList& groups = Find(root, "Icon").GetSubList();
  // As in a PE resource directory, named groups stand before numbered ones.
  EXPECT_EQ(Names(groups), (std::vector<std::string>{"MAINICON", "ZED", "1", "7"}));
  // The images are not sorted by size or depth: 32 X 32 with 256 colours stands before the one
  // with 2. The number is 2 to the power of the bit depth, so 24 bits give 16777216; the 32-bit
  // images of group 7 are worded differently.
  EXPECT_EQ(Names(Find(groups, "1").GetSubList()),
            (std::vector<std::string>{"16 X 16 16 Colors", "32 X 32 256 Colors", "32 X 32 2 Colors",
                                      "48 X 48 16777216 Colors"}));
  EXPECT_EQ(Names(Find(groups, "7").GetSubList()),
            (std::vector<std::string>{"256 X 256 32bit Color", "32 X 32 32bit Color"}));
  TResourceList& cursors = Find(root, "Cursor").GetSubList();
  ASSERT_EQ(cursors.Count(), 1);
  EXPECT_EQ(Names(cursors.Item(0).GetSubList()), (std::vector<std::string>{"32 X 32 2 colors"}));
  // A plain resource is no list.
  TResourceItem& menu = Find(root, "Menu").GetSubList().Item(0);
  EXPECT_FALSE(menu.HasSubList());
  // Ask HasSubList() first, as WalkAll does: on a plain resource this call throws and does not
  // return an empty list.
  EXPECT_THROW(menu.GetSubList(), EExeError);
  EXPECT_GT(menu.RawSize(), 0u);
}

TEST_P(PeResourceTree, StringsAndMenuAsText) {
  REQUIRE_MODULE_TOOLS();
  TExeImage exe(Dll());
  TResourceList& strings = Find(exe.Resources(), "String").GetSubList();
  std::vector<std::string> all, lines;
  for (int i = 0; i < strings.Count(); ++i) {
    // AssignTo must replace what the vector held, since it is reused for each block and leftovers
    // would appear twice in the total. The cast to a reference throws std::bad_cast if the item is
    // of another class.
    dynamic_cast<TStringResource&>(strings.Item(i)).AssignTo(lines);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  // String resources come in blocks of 16, numbered (block - 1) * 16 + index. So 1, 17 and 40 lie
  // in blocks 1, 2 and 3 (40 = 2 * 16 + 8), and the unused slots of a block must give no line.
  EXPECT_EQ(all, (std::vector<std::string>{"1,  \"Hello\"", "17,  \"World\"", "40,  \"Forty\""}));
  dynamic_cast<TMenuResource&>(Find(exe.Resources(), "Menu").GetSubList().Item(0)).AssignTo(lines);
  // The top level gets a closing line too: "E&xit" ends "&File", and "&Help", last at the top,
  // adds the final ENDPOPUP although no POPUP opened that level.
  EXPECT_EQ(lines, (std::vector<std::string>{"POPUP \"&File\"", "  MENUITEM \"&Open\",  101", "  MENUITEM SEPARATOR",
                                             "  MENUITEM \"E&xit\",  102", "ENDPOPUP", "MENUITEM \"&Help\",  200",
                                             "ENDPOPUP"}));
  // A pop-up that is the last of its level closes that level after its own items.
  dynamic_cast<TMenuResource&>(Find(exe.Resources(), "Menu").GetSubList().Item(1)).AssignTo(lines);
  // Three closings follow "z": the indented one ends "&C", the next ends "&B" because "&C" was its
  // last entry, and the third ends the top level because "&B" was the last there.
  EXPECT_EQ(lines, (std::vector<std::string>{"POPUP \"&A\"", "  MENUITEM \"x\",  1", "ENDPOPUP", "POPUP \"&B\"",
                                             "  MENUITEM \"y\",  2", "  POPUP \"&C\"", "    MENUITEM \"z\",  3",
                                             "  ENDPOPUP", "ENDPOPUP", "ENDPOPUP"}));
}

// Every image written out as an icon file decodes in PIL to the pixels of the icon file it
// was built from; the bitmap and the cursor open as well, the cursor with its hot spot.
TEST_P(PeResourceTree, WrittenFilesOpenInOtherTools) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("icotool");
  TExeImage exe(Dll());
  TempDir dir;
  TResourceList& groups = Find(exe.Resources(), "Icon").GetSubList();
  const std::pair<const char*, const char*> sources[] = {
      {"MAINICON", "main.ico"}, {"ZED", "small.ico"}, {"1", "multi.ico"}, {"7", "large.ico"}};
  std::string script = "from PIL import Image\nimport sys\nd, src = sys.argv[1], sys.argv[2]\n";
  for (const auto& [group, file] : sources) {
    TResourceList& images = Find(groups, group).GetSubList();
    for (int i = 0; i < images.Count(); ++i) {
      std::vector<uint8_t> ico;
      // The result is a complete icon file with one image, which is why the script compares its
      // frame 0.
      images.Item(i).WriteData(ico);
      const std::string name = std::string(group) + "_" + std::to_string(i) + ".ico";
      WriteBytes(dir.File(name), ico);
      // PIL reorders the entries of an icon file by size, so image i of the group cannot be taken
      // as frame i of the source. Sorting the entries by data offset restores the stored order,
      // and index() turns the chosen entry back into PIL's frame number. For group "7", i = 1
      // means the second image by offset, the 32 X 32 one.
      script += "a = Image.open(d + '/" + name + "')\nb = Image.open(src + '/" + file +
                "')\nx = a.ico.frame(0).convert('RGBA')\ne = sorted(b.ico.entry, key=lambda e: e['offset'])[" + std::to_string(i) +
                "]\ny = b.ico.frame(b.ico.entry.index(e)).convert('RGBA')\nassert x.size == y.size and list(x.getdata()) == list(y.getdata()), '" + name +
                "'\n";
    }
  }
  std::vector<uint8_t> bmp;
  Find(exe.Resources(), "Bitmap").GetSubList().Item(0).WriteData(bmp);
  WriteBytes(dir.File("green.bmp"), bmp);
  script += "g = Image.open(d + '/green.bmp').convert('RGB')\nassert g.size == (8, 4) and g.getpixel((3, 2)) == (10, 200, 30)\n";
  script += "print('ok')\n";
  WriteText(dir.File("check.py"), script);
  std::string out;
  // With stderr joined to stdout, a failed assertion in the script lands in the text shown here,
  // ending with the name of the image that differs.
  EXPECT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("check.py") + "' '" + dir.Path() + "' '" +
                           BuiltTestModules().folder + "' 2>&1",
                       &out),
            0)
      << out;
  EXPECT_EQ(out, "ok\n");

  std::vector<uint8_t> cur;
  Find(exe.Resources(), "Cursor").GetSubList().Item(0).GetSubList().Item(0).WriteData(cur);
  WriteBytes(dir.File("arrow.cur"), cur);
  // An assertion, because the next check reads the listing this command leaves in the string.
  ASSERT_EQ(RunCommand("icotool -l '" + dir.File("arrow.cur") + "'", &out), 0);
  EXPECT_NE(out.find("--hotspot-x=5 --hotspot-y=9"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Bits, PeResourceTree, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("Pe64") : std::string("Pe32"); });

TEST(PeResourceTreeErrors, Messages) {
  TempDir dir;
  WriteBytes(dir.File("text.exe"), std::vector<uint8_t>(300, 'a'));
  std::vector<uint8_t> dos(300, 0);
  dos[0] = 'M';
  dos[1] = 'Z';
  // The four bytes at offset 60 of an MZ file tell where the next header starts, low byte first.
  // They read 64 here, which lies inside the 300 bytes but holds zeros, so the signature check
  // fails and reports that offset.
  dos[60] = 64;
  WriteBytes(dir.File("dos.exe"), dos);
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("missing.exe"), "Couldn't open: " + dir.File("missing.exe")},
      {dir.File("text.exe"), "unrecognized file format"},
      {dir.File("dos.exe"), "Not a PE (WIN32 Executable) file: no PE signature at offset 64"},
  };
  for (const auto& [file, message] : cases) {
    try {
      TExeImage exe(file);
      ADD_FAILURE() << file;
    } catch (const EExeError& e) {
      // One side is a std::string, so the texts are compared. Where both sides are char pointers,
      // EXPECT_STREQ is needed, as EXPECT_EQ would compare addresses.
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(PeResourceTreeErrors, NoResourceSection) {
  REQUIRE_MODULE_TOOLS();
  TempDir dir;
  WriteText(dir.File("e.c"), "int __stdcall DllMainCRTStartup(void* a, unsigned b, void* c) { return 1; }\n");
  ASSERT_EQ(RunCommand(std::string(kMingwGcc) + " -shared -nostdlib -e DllMainCRTStartup -o '" + dir.File("b.dll") +
                       "' '" + dir.File("e.c") + "'"),
            0);
  // Built outside the try block: a DLL without resources must still open, and only the request for
  // its resources may raise.
  TExeImage exe(dir.File("b.dll"));
  try {
    exe.Resources();
    ADD_FAILURE();
  } catch (const EExeError& e) {
    EXPECT_STREQ(e.what(), "No resources in this file.");
  }
}

// Walks everything a damaged file offers; errors are fine, wild reads are not (the sanitizer
// build checks).
void WalkAll(TResourceList& list, int depth) {
  // The caps on items and depth bound the walk when damaged bytes give huge counts or a directory
  // that leads back to itself. Item() is called outside the try block, so its error ends this
  // level, while an error in an item's content skips just the rest of that item.
  for (int i = 0; i < list.Count() && i < 64; ++i) {
    TResourceItem& item = list.Item(i);
    try {
      item.GetItemName();
      std::vector<uint8_t> out;
      item.WriteData(out);
      std::vector<std::string> lines;
      if (auto* m = dynamic_cast<TMenuResource*>(&item)) m->AssignTo(lines);
      if (auto* s = dynamic_cast<TStringResource*>(&item)) s->AssignTo(lines);
      if (depth < 4 && item.HasSubList()) WalkAll(item.GetSubList(), depth + 1);
    } catch (const EExeError&) {
    }
  }
}

TEST(PeResourceTreeErrors, DamagedTreesAreWalkedSafely) {
  REQUIRE_MODULE_TOOLS();
  const auto original = ReadBytes(BuiltTestModules().dll32);
  TExeImage good(std::make_unique<MemoryByteSource>(original));
  // The intact file is parsed first because ResourceBase is read from it afterwards, to aim the
  // damage at the resource data.
  good.Resources();
  const uint64_t base = good.ResourceBase;
  // A fixed seed gives the same 400 damaged files in each run, so a failure can be repeated. The
  // product wraps modulo 2^32, as unsigned arithmetic does.
  uint32_t seed = 777;
  for (int round = 0; round < 400; ++round) {
    auto bytes = original;
    for (int k = 0; k < 6; ++k) {
      seed = seed * 1664525 + 1013904223;
      // Hits one of the first 768 bytes of the resource data, so the file must reach at least that
      // far beyond the base. Each round starts from a fresh copy and takes at most six changed
      // bytes.
      bytes[base + (seed >> 8) % 0x300] = static_cast<uint8_t>(seed >> 24);
    }
    try {
      TExeImage exe(std::make_unique<MemoryByteSource>(bytes));
      WalkAll(exe.Resources(), 0);
    } catch (const EExeError&) {
    }
  }
}

// A file that ends before its resource section is cut short, not a file without icons: so say
// the resource tree (Acquire icon from Resource), File > Open and tess-roundtrip.
TEST(PeResourceTreeErrors, AFileCutBeforeItsResourcesIsCutShort) {
  REQUIRE_MODULE_TOOLS();
  ASSERT_TRUE(BuiltTestModules().ok) << BuiltTestModules().error;
  TempDir dir;
  const std::vector<uint8_t> whole = ReadBytes(BuiltTestModules().dll32);
  const MemoryByteSource source(whole);
  const std::optional<PeHeaders> headers = ReadPeHeaders(source);
  ASSERT_TRUE(headers.has_value());
  const PeSection* rsrc = headers->FindSection(".rsrc");
  ASSERT_NE(rsrc, nullptr);
  // Cut where the section starts, and between the section table and it.
  const uint64_t tableEnd = headers->headerPosition + 24 + headers->optionalHeaderSize + 40 * headers->sections.size();
  // The table ends after the 4-byte signature, the 20-byte file header, the optional header and 40
  // bytes for each section. A gap must follow, or the midpoint below would not fall between table
  // and section. With a table end of 496 and a section at 1024, the cuts are at 1024 and 760.
  ASSERT_LT(tableEnd, rsrc->rawOffset);
  for (const uint64_t end : {uint64_t{rsrc->rawOffset}, (tableEnd + rsrc->rawOffset) / 2}) {
    SCOPED_TRACE(end);
    const std::string cut = dir.File("cut.dll");
    WriteBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + end));
    try {
      TExeImage exe(cut);
      exe.Resources();
      ADD_FAILURE() << "resources listed";
    } catch (const EExeError& e) {
      EXPECT_STREQ(e.what(), "The file is cut short before its resources.");
    }
    ScriptedMessages messages;
    TImageDocument doc;
    TOpenRequest request;
    // The request keeps a pointer, so the messages object has to outlive it.
    request.Messages = &messages;
    try {
      OpenDocumentFile(doc, cut, request);
      ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("the file is cut short before its resources"), std::string::npos)
          << e.what();
    }
    // The same cut file is listed by the command-line tool, which must report the cause and exit
    // with 1.
    const auto [code, said] = RunCommandJoined(QuotedCommand(TESS_ROUNDTRIP, {"--list", cut}));
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find("the file is cut short before its resources"), std::string::npos) << said;
  }
}

}  // namespace
