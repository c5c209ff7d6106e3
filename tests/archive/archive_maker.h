// Archives made at test time with libarchive's own writer, in a scratch
// folder of the test run.
#pragma once
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Type decides which fields MakeArchive reads: Data is written for kFile alone and Link is used by
// the two link kinds, so data given to a folder or a link is ignored.
struct Member {
  enum Kind { kFile, kFolder, kSymlink, kHardlink };
  Member(std::string name, std::string data, Kind type = kFile, std::string link = "")
      : Name(std::move(name)), Data(std::move(data)), Type(type), Link(std::move(link)) {}
  std::string Name;
  std::string Data;
  Kind Type;
  std::string Link;  // target of a link member
};

// "zip", "zip-crypt", "7z", "tar", "tar.gz", "gz" (one member), "bz2" (one member).
inline void MakeArchive(const fs::path& path, const std::string& kind, const std::vector<Member>& members) {
  archive* a = archive_write_new();
  if (kind == "zip" || kind == "zip-crypt") {
    archive_write_set_format_zip(a);
    if (kind == "zip-crypt") {
      // The option is addressed to the zip writer, so the format has to be chosen first, and both
      // settings must be made before the file is opened.
      archive_write_set_options(a, "zip:encryption=zipcrypt");
      archive_write_set_passphrase(a, "secret");
    }
  } else if (kind == "7z") {
    archive_write_set_format_7zip(a);
  } else if (kind == "tar" || kind == "tar.gz") {
    archive_write_set_format_pax_restricted(a);
    if (kind == "tar.gz") archive_write_add_filter_gzip(a);
  } else if (kind == "gz" || kind == "bz2") {
    // The raw format stores nothing but one entry's data, so these two kinds take a single member
    // and its name has no place in the format.
    archive_write_set_format_raw(a);
    if (kind == "gz") archive_write_add_filter_gzip(a);
    else archive_write_add_filter_bzip2(a);
  }
  // A failed ASSERT returns from this helper only, and the calling test goes on; the macro also
  // requires the function to return void.
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK) << archive_error_string(a);
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.Name.c_str());
    archive_entry_set_perm(e, 0644);
    switch (m.Type) {
      case Member::kFile:
        archive_entry_set_filetype(e, AE_IFREG);
        // The size must be known before the header is written, because a tar header carries it
        // ahead of the data.
        archive_entry_set_size(e, static_cast<la_int64_t>(m.Data.size()));
        break;
      case Member::kFolder:
        archive_entry_set_filetype(e, AE_IFDIR);
        archive_entry_set_perm(e, 0755);
        break;
      case Member::kSymlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, m.Link.c_str());
        break;
      case Member::kHardlink:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_hardlink(e, m.Link.c_str());
        break;
    }
    // libarchive's codes fall as they get worse (OK 0, WARN -20, FAILED -25, FATAL -30), so a mere
    // warning passes and a real failure does not.
    ASSERT_GE(archive_write_header(a, e), ARCHIVE_WARN) << archive_error_string(a);
    if (m.Type == Member::kFile && !m.Data.empty())
      archive_write_data(a, m.Data.data(), m.Data.size());
    archive_entry_free(e);
  }
  // Closing writes what ends the archive, such as a zip's central directory, so the file is
  // complete only after this.
  archive_write_close(a);
  archive_write_free(a);
}

inline void WriteFile(const fs::path& path, const std::string& data) {
  // The unnamed stream is destroyed at the end of the statement, so the data is flushed before the
  // caller reads the file; an existing file is replaced.
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, without an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder of its own for each test.
inline fs::path ScratchDir(const std::string& tag) {
  std::string pattern = (fs::path(::testing::TempDir()) / ("kivo_" + tag + "_XXXXXX")).string();
  // mkdtemp replaces the X's in the buffer itself, which is why pattern holds the real path
  // afterwards.
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return fs::path(pattern);
}

// Every regular file or link below a folder.
inline std::vector<fs::path> FilesBelow(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error code a missing folder gives an empty list, and an error during the walk ends
  // it, instead of throwing.
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_directory()) out.push_back(it->path());
  return out;
}
