// kelvaro.exe and kelvaro-cli.exe say what they are in their file properties: the version
// resource as Explorer's "Details" shows it, the manifest Windows applies at start, the icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Cuts the test's own path after its last separator and appends the name: C:\out\t.exe has it at
// index 6, so the first 7 characters stay. With no separator, npos + 1 wraps to 0 and the bare
// name is left.
std::wstring ProgramBesideTheTest(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// Each wide character is cut to one char, so only ASCII text comes through unchanged.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class TVersionInfo {
 public:
  explicit TVersionInfo(const std::wstring& path) {
    DWORD ignored = 0;
    // The size is 0 when the file or its version resource can't be read, so an empty FData stands
    // for every failure and Present() needs no flag of its own.
    FData.resize(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    if (FData.empty() ||
        !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(FData.size()), FData.data()))
      FData.clear();
  }
  bool Present() const { return !FData.empty(); }
  // The result points into FData: it lives no longer than this object. Callers check Present()
  // first.
  const VS_FIXEDFILEINFO* Fixed() const {
    void* value = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(FData.data(), L"\\", &value, &size) || size < sizeof(VS_FIXEDFILEINFO))
      return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }
  std::string Text(const wchar_t* name) const {
    void* value = nullptr;
    UINT size = 0;
    // Only this one language and code page block is searched; strings stored under another come
    // back as "".
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(FData.data(), query.c_str(), &value, &size) || size == 0) return "";
    return Narrow(static_cast<const wchar_t*>(value));
  }

 private:
  std::vector<char> FData;
};

// The program's resource of that type and id, as bytes ("" when there is none).
std::string Resource(const std::wstring& path, LPCWSTR type, WORD id) {
  // Mapped as data, the program's code doesn't run.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return "";
  std::string bytes;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type)) {
    // The locked bytes belong to the mapped module, so they are copied before FreeLibrary unmaps
    // it.
    if (HGLOBAL loaded = LoadResource(module, found))
      bytes.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

struct TProgram {
  const wchar_t* file;
  bool window;
};

std::vector<TProgram> Programs() {
  std::vector<TProgram> programs = {{L"kelvaro-cli.exe", false}};
  // An ordinary if, so the build must define the macro with a value, 0 or 1, in either case.
  if (KELVARO_WITH_WINDOW) programs.push_back({L"kelvaro.exe", true});
  return programs;
}

}  // namespace

TEST(WindowsResources, EachProgramCarriesTheProjectsVersionAndNames) {
  for (const TProgram& p : Programs()) {
    SCOPED_TRACE(Narrow(p.file));
    const TVersionInfo info(ProgramBesideTheTest(p.file));
    // Stops the test here, since the queries below need a loaded block.
    ASSERT_TRUE(info.Present());
    const VS_FIXEDFILEINFO* fixed = info.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwFileVersionMS, KELVARO_VERSION_MS);
    EXPECT_EQ(fixed->dwFileVersionLS, KELVARO_VERSION_LS);
    EXPECT_EQ(fixed->dwProductVersionMS, KELVARO_VERSION_MS);
    EXPECT_EQ(fixed->dwProductVersionLS, KELVARO_VERSION_LS);
    EXPECT_EQ(info.Text(L"FileVersion"), KELVARO_VERSION);
    EXPECT_EQ(info.Text(L"ProductVersion"), KELVARO_VERSION);
    EXPECT_EQ(info.Text(L"ProductName"), "Kelvaro");
    EXPECT_EQ(info.Text(L"CompanyName"), "The Kelvaro authors");
    EXPECT_EQ(info.Text(L"OriginalFilename"), Narrow(p.file));
    EXPECT_NE(info.Text(L"FileDescription").find("Kelvaro"), std::string::npos);
  }
}

TEST(WindowsResources, EachProgramHasItsManifestAndTheWindowItsIcon) {
  for (const TProgram& p : Programs()) {
    SCOPED_TRACE(Narrow(p.file));
    const std::wstring path = ProgramBesideTheTest(p.file);
    const std::string manifest = Resource(path, MAKEINTRESOURCEW(24), 1);  // RT_MANIFEST
    for (const char* setting :
         {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2</dpiAwareness>",
          "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "true</longPathAware>",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
          "level=\"asInvoker\""}) {
      // Matched as exact text: other spacing or attribute order in the manifest fails too.
      EXPECT_NE(manifest.find(setting), std::string::npos) << setting;
    }
    const std::string icon = Resource(path, MAKEINTRESOURCEW(14), 1);  // RT_GROUP_ICON
    if (p.window) {
      // The group names its images: 16, 32, 48 and 256 pixels.
      ASSERT_GE(icon.size(), 6u);
      // The header is three 16-bit words, the last being the image count; byte 4 is its low byte.
      EXPECT_EQ(static_cast<unsigned char>(icon[4]), 4u);
    } else {
      // A file that failed to load would also give "", but the manifest checks above catch that.
      EXPECT_TRUE(icon.empty());
    }
  }
}
