// Files as handles: creation modes, reading and writing, seeking, and the errors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ce/files.h"

namespace fs = std::filesystem;

// Each test gets an empty temporary folder as CE_ROOT, so \name opens root_/name. Put and Contents
// work on the host files directly, so setup and checks never go through the calls under test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/files-io-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("CE_ROOT", root_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary ofstream truncates the file and closes within the statement, so the file holds
  // exactly content.
  void Put(const std::string& name, const std::string& content) { std::ofstream(root_ / name) << content; }
  std::string Contents(const std::string& name) {
    std::ifstream in(root_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path root_;
};

TEST_F(FilesTest, WriteSeekReadRoundTrip) {
  // CREATE_NEW succeeds because the fixture's root starts empty.
  HANDLE file = CreateFileW(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The test writes nine bytes: \xFF, \xFE, \r, \n, \0 and "tail". sizeof is 10 because of the
  // literal's terminator, which sizeof bytes - 1 drops. The embedded \0 and \r\n check that no
  // byte is cut or translated.
  const char bytes[] = "\xFF\xFE\r\n\0tail";
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, bytes, sizeof bytes - 1, &done, nullptr));
  EXPECT_EQ(done, sizeof bytes - 1);
  // high starts at 7 so the check can see GetFileSize overwrite it with 0.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), sizeof bytes - 1);
  EXPECT_EQ(high, 0u);
  EXPECT_TRUE(FlushFileBuffers(file));

  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  char back[16] = {};
  // After the seek to 2, the read asks for 16 bytes but gets the 7 that remain, offsets 2 to 8,
  // which is sizeof bytes - 3.
  ASSERT_TRUE(ReadFile(file, back, sizeof back, &done, nullptr));
  EXPECT_EQ(std::string(back, done), std::string(bytes + 2, sizeof bytes - 3));
  ASSERT_TRUE(ReadFile(file, back, sizeof back, &done, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(done, 0u);
  // Counting from the end gives 9 - 4 = 5, which is sizeof bytes - 5; one more step from there
  // gives 6, which is sizeof bytes - 4.
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), sizeof bytes - 5);
  EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_CURRENT), sizeof bytes - 4);
  // A position before the start is refused with INVALID_SET_FILE_POINTER and ERROR_NEGATIVE_SEEK.
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_TRUE(CloseHandle(file));
}

// Each creation disposition is tried against a missing file and against one holding "old". Opening
// an existing file with CREATE_ALWAYS or OPEN_ALWAYS succeeds but reports ERROR_ALREADY_EXISTS;
// CREATE_ALWAYS and TRUNCATE_EXISTING leave the file empty.
TEST_F(FilesTest, CreationModes) {
  const struct {
    DWORD creation;
    bool exists;
    DWORD error;  // ERROR_SUCCESS or ERROR_ALREADY_EXISTS on success, else the failure
    // The host file's content after the handle closes; it is checked only when the file exists.
    std::string contentAfter;
  } cases[] = {
      {CREATE_NEW, false, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, ""},
      {OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, ""},
      {TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "creation " << c.creation << (c.exists ? " existing" : " missing"));
    // Each case starts from a known state, because the previous case may have created or emptied
    // f.
    fs::remove(root_ / "f");
    if (c.exists) Put("f", "old");
    // No case expects this value, so a call that leaves the last error untouched cannot pass as
    // ERROR_SUCCESS.
    SetLastError(12345);
    HANDLE file = CreateFileW(u"\\f", GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.creation, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    const bool opened = file != INVALID_HANDLE_VALUE;
    // The handle is valid exactly when the error is one of the two success values.
    EXPECT_EQ(opened, c.error == ERROR_SUCCESS || c.error == ERROR_ALREADY_EXISTS);
    if (opened) CloseHandle(file);
    // A failed open never creates the file: after OPEN_EXISTING or TRUNCATE_EXISTING on a missing
    // file, f must still be absent.
    EXPECT_EQ(fs::exists(root_ / "f"), opened || c.exists);
    if (fs::exists(root_ / "f")) {
      EXPECT_EQ(Contents("f"), c.contentAfter);
    }
  }
}

// A missing parent folder fails for both reading and creating, and a folder cannot be opened as a
// file. A ".." above the root and a name without a leading separator are path errors.
// TRUNCATE_EXISTING without write access, and creation value 9, are invalid parameters.
TEST_F(FilesTest, OpenFailures) {
  fs::create_directory(root_ / "folder");
  Put("read-only", "x");
  const struct {
    const char16_t* name;
    DWORD access;
    DWORD creation;
    DWORD error;
  } cases[] = {
      {u"\\missing\\f", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {u"\\missing\\f", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {u"\\folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {u"\\..\\escape", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {u"relative", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {u"\\read-only", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
      {u"\\read-only", GENERIC_READ, 9, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CreateFileW(c.name, c.access, 0, nullptr, c.creation, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << c.creation;
  }
  // Checked on the host: the refused "\..\escape" wrote nothing beside the root.
  EXPECT_FALSE(fs::exists(root_.parent_path() / "escape"));

  // A file opened for reading refuses writes.
  HANDLE file = CreateFileW(u"\\read-only", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // done starts at 5 so the check can see WriteFile set it to 0 when it refuses.
  DWORD done = 5;
  EXPECT_FALSE(WriteFile(file, "y", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(done, 0u);
  CloseHandle(file);
}

// A closed handle, INVALID_HANDLE_VALUE and nullptr are each refused by every call. The last error
// is read after CloseHandle, so only that call's ERROR_INVALID_HANDLE is checked.
TEST_F(FilesTest, ClosedHandlesAreRefused) {
  HANDLE file = CreateFileW(u"\\f", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_TRUE(CloseHandle(file));
  DWORD done;
  char byte;
  for (HANDLE stale : {file, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    EXPECT_FALSE(ReadFile(stale, &byte, 1, &done, nullptr));
    EXPECT_FALSE(WriteFile(stale, "x", 1, &done, nullptr));
    EXPECT_EQ(GetFileSize(stale, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(SetFilePointer(stale, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_FALSE(CloseHandle(stale));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

TEST_F(FilesTest, PathOperations) {
  Put("a", "A");
  Put("b", "B");
  EXPECT_FALSE(MoveFileW(u"\\a", u"\\b"));  // never replaces
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Contents("b"), "B");
  // A move to a free name succeeds; a is then gone, so moving it again fails with
  // ERROR_FILE_NOT_FOUND.
  EXPECT_TRUE(MoveFileW(u"\\a", u"\\c"));
  EXPECT_EQ(Contents("c"), "A");
  EXPECT_FALSE(MoveFileW(u"\\a", u"\\d"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // CreateDirectoryW makes one level only: creating the same folder twice fails, and so does
  // creating one under a missing parent.
  EXPECT_TRUE(CreateDirectoryW(u"\\dir", nullptr));
  EXPECT_FALSE(CreateDirectoryW(u"\\dir", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(u"\\no\\dir", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  EXPECT_EQ(GetFileAttributesW(u"\\dir"), FILE_ATTRIBUTE_DIRECTORY);
  // The device root "\" itself reports as a folder.
  EXPECT_EQ(GetFileAttributesW(u"\\"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(u"\\c"), FILE_ATTRIBUTE_NORMAL);
  // With the write bits removed, the attribute becomes exactly READONLY, with NORMAL dropped.
  chmod((root_ / "c").c_str(), 0444);
  EXPECT_EQ(GetFileAttributesW(u"\\c"), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesW(u"\\gone"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // DeleteFileW refuses a folder. The read-only file c still deletes, and a second delete finds
  // nothing.
  EXPECT_FALSE(DeleteFileW(u"\\dir"));
  EXPECT_TRUE(DeleteFileW(u"\\c"));
  EXPECT_FALSE(DeleteFileW(u"\\c"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
