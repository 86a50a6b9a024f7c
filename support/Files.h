// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace bf {

// File tests and changes, and whole-file reads and writes of bytes. Each routine normalises its
// own copy of the path (NormalizePath) unless it says otherwise. Failure is reported by the result
// alone: nothing is thrown or printed. A path holding a NUL byte names no file and always fails.

/// Bits of FileStatus::m_attribute.
enum FileAttribute : std::uint8_t
{
    kAttributeReadOnly = 0x01, ///< nobody has write permission
    kAttributeFolder = 0x10,
};

/// What the folder search needs to know of a file or folder.
struct FileStatus
{
    std::time_t m_ctime = 0;      ///< creation time where the file system keeps one, else the last status change
    std::time_t m_mtime = 0;      ///< last modification
    std::time_t m_atime = 0;      ///< last access
    std::uint64_t m_size = 0;     ///< bytes of a regular file; 0 for a folder or anything else
    std::uint8_t m_attribute = 0; ///< FileAttribute bits
    std::string m_strFullName;    ///< the path as it was asked for
};

/// True when a file or folder is at `path` exactly as given (not normalised) and its status can be
/// read. Follows symbolic links, so a dangling link does not exist.
bool FileExists(std::string_view path);

/// Size in bytes of the regular file at `path`; 0 when it is missing, cannot be opened for reading,
/// is a folder or anything but a regular file.
std::uint64_t GetFileLength(std::string_view path);

/// Fills `created`, `modified` and `accessed` (see FileStatus for `created`). False when the
/// status cannot be read; the outputs then keep their values.
bool GetFileTimes(std::string_view path, std::time_t& created, std::time_t& modified, std::time_t& accessed);

/// Fills `status` for `path` as given (not normalised), following symbolic links. False when the
/// status cannot be read; `status` then keeps its value.
bool GetFileStatusEx(std::string_view path, FileStatus& status);

/// Moves the file or folder `source` to `target`, also into another folder or onto another file
/// system (regular files only there). Never replaces anything: false when `target` exists, and
/// false when the move fails, leaving both names as they were.
bool RenameFile(std::string_view source, std::string_view target);

/// Deletes the file (or symbolic link) at `path`; false if it is missing, is a folder, or cannot
/// be deleted.
bool RemoveFile(std::string_view path);

/// The whole content of the file at `path`, untranslated; nullopt when it cannot be opened or
/// read to its end (a folder, for example).
std::optional<std::string> ReadFileBytes(std::string_view path);

/// How ReadRegularFile ended.
enum class RegularFileRead
{
    kRefused,    ///< not a regular file (a folder, a FIFO, a device), larger than the bound, or unreadable;
                 ///< first, so that running out of memory reads as this
    kCannotOpen, ///< nothing there, or it cannot be opened for reading
    kRead,       ///< the whole file is in the bytes
};

/// Reads the whole regular file at `path` (following symbolic links) into `bytes`, untranslated,
/// if it holds at most `maxBytes` bytes. Never waits for a writer: a FIFO or a device is refused
/// without reading from it, and so is a file that grows past `maxBytes` while it is read.
/// `bytes` is empty unless the result is kRead.
RegularFileRead ReadRegularFile(std::string_view path, std::uint64_t maxBytes, std::string& bytes);

/// Creates the file at `path` (mode 0666 less the umask) or empties an existing one, then writes
/// `bytes`. Empty `bytes` leave an empty file. False if the file cannot be opened or any write or
/// the close fails.
bool WriteFileBytes(std::string_view path, std::string_view bytes);

/// Opens the file at `path`, creating it as WriteFileBytes does when it is missing, and adds
/// `bytes` at its end. False as for WriteFileBytes.
bool AppendFileBytes(std::string_view path, std::string_view bytes);

/// Creates the folder `path` and every missing folder above it, as `mkdir -p` does, each new one
/// with mode 0700 less the umask: they hold one user's files. Folders already there keep their
/// mode. True when `path` is a folder (or a link to one) afterwards.
bool MakeFolderTree(std::string_view path);

} // namespace bf
