#include "platform/directory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_set.h"
#include "platform/file_system.h"
#include "platform/queued_sink.h"

namespace sb {

namespace {

// Why a stream operation failed (the C library sets errno on every platform).
std::string stream_cause() { return std::strerror(errno); }
// Why one of the file-system calls failed.
std::string cause() { return last_error_text(); }

class FileSource : public InputSource {
 public:
  FileSource(std::FILE* f, std::string path) : f_(f), path_(std::move(path)) {}
  ~FileSource() override { std::fclose(f_); }
  std::size_t read(char* buf, std::size_t n) override {
    const std::size_t k = std::fread(buf, 1, n, f_);
    if (k == 0 && std::ferror(f_)) throw FileError(path_, "cannot be read: " + stream_cause());
    return k;
  }

 private:
  std::FILE* f_;
  std::string path_;
};

class FileSink : public OutputSink {
 public:
  FileSink(std::FILE* f, std::string path) : f_(f), path_(std::move(path)) {}
  void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
    if (offset != position_) seek(offset);
    if (std::fwrite(data, 1, n, f_) != n) throw FileError(path_, "cannot be written: " + stream_cause());
    position_ = offset + n;
  }

 private:
  void seek(std::uint64_t offset) {
#ifdef _WIN32
    const int failed = _fseeki64(f_, static_cast<__int64>(offset), SEEK_SET);
#else
    const int failed = fseeko(f_, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (failed != 0) throw FileError(path_, "cannot be written: " + stream_cause());
  }

  std::FILE* f_;
  std::string path_;
  std::uint64_t position_ = 0;
};

std::FILE* create_temporary(const std::string& path, std::string& temporary) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary = temporary_name(path, attempt);
    if (std::FILE* f = create_new_file(temporary)) return f;
    if (errno != EEXIST) break;
  }
  throw FileError(path, "cannot be created: " + cause());
}

// Only a regular file (or nothing) may stand where a file is written: a link
// or a directory there is refused, never followed or replaced.
void check_replaceable(const std::string& path) {
  switch (path_kind(path)) {
    case PathKind::missing:
    case PathKind::file: return;
    case PathKind::directory: throw FileError(path, "is a directory");
    case PathKind::link: throw FileError(path, "is a symbolic link; it is not replaced");
    case PathKind::other: throw FileError(path, "is not a regular file; it is not replaced");
  }
}

}  // namespace

std::unique_ptr<InputSource> open_input_path(const std::string& path) {
  if (path_kind(path) == PathKind::directory) throw FileError(path, "is a directory");
  std::FILE* f = open_for_reading(path);
  if (f == nullptr) throw FileError(path, "cannot be opened: " + cause());
  // Only a file of a size a description or a compiled file can have is
  // read: a device or a pipe may never end, and a huge file would hold the
  // directory lock for minutes before it failed anyway.
  std::uint64_t size = 0;
  if (!regular_file_size(f, size)) {
    std::fclose(f);
    throw FileError(path, "is not a regular file (a device, a pipe or a socket); only files are read");
  }
  if (size > kLargestInput) {
    std::fclose(f);
    throw FileError(path, "is larger than " + std::to_string(kLargestInput >> 20) +
                              " MB, the most a description or a compiled file may be; it is not read");
  }
  return std::make_unique<FileSource>(f, path);
}

void rename_over(const std::string& temporary, const std::string& path) {
  if (!rename_file(temporary, path)) throw FileError(path, "cannot be replaced: " + cause());
}

std::string DirectoryFiles::path_of(const std::string& name) const {
  // "out/" as typed joins "out/name", not "out//name": the path is shown in
  // messages as well as opened.
  const bool ends_in_separator = !directory_.empty() && (directory_.back() == '/' || directory_.back() == separator_);
  return ends_in_separator ? directory_ + name : directory_ + separator_ + name;
}

bool DirectoryFiles::exists(const std::string& name) {
  if (waiting(name) != nullptr) return true;
  const PathKind kind = path_kind(path_of(name));
  return kind != PathKind::missing && kind != PathKind::directory;
}

std::unique_ptr<InputSource> DirectoryFiles::open_input(const std::string& name) {
  if (const Waiting* w = waiting(name)) return open_input_path(w->temporary);
  return open_input_path(path_of(name));
}

void DirectoryFiles::remove(const std::string& name) {
  const std::string path = path_of(name);
  // A file written in the set and deleted again never takes its name; an
  // earlier file at the name is deleted at once, as outside a set.
  if (Waiting* w = waiting(name)) {
    std::fclose(w->file);  // open files cannot be deleted everywhere
    remove_file(w->temporary);
    waiting_.erase(waiting_.begin() + (w - waiting_.data()));
    if (path_kind(path) == PathKind::missing) return;
  }
  if (!remove_file(path)) throw FileError(path, "cannot be deleted: " + cause());
}

void DirectoryFiles::replace(const std::string& name, const std::function<void(OutputSink&)>& fill) {
  const std::string path = path_of(name);
  check_replaceable(path);
  std::string temporary;
  std::FILE* f = create_temporary(path, temporary);
  // The writers hand over large buffers; the stream adds no copy of its own.
  std::setvbuf(f, nullptr, _IONBF, 0);
  try {
    FileSink file(f, path);
    QueuedSink sink(file);
    fill(sink);
    sink.finish();
    if (std::fflush(f) != 0) throw FileError(path, "cannot be written: " + stream_cause());
  } catch (...) {
    std::fclose(f);
    remove_file(temporary);
    throw;
  }
  if (set_depth_ > 0) {
    // Synced with the rest of the set at its commit (a file deleted again
    // before it, as the start-up run's descriptions are, is never synced).
    if (Waiting* earlier = waiting(name)) {
      std::fclose(earlier->file);
      remove_file(earlier->temporary);
      *earlier = {name, temporary, f};
    } else {
      waiting_.push_back({name, temporary, f});
    }
    return;
  }
  // The data is on the disk before the name is: a rename the file system
  // writes first would leave an empty file at the name after a power cut
  // (delayed allocation). A failed write (full disk, size limit, vanished
  // directory) is caught here or at close, before the rename.
  const bool synced = sync_file(f);
  const std::string why = synced ? std::string() : cause();
  if (std::fclose(f) != 0 || !synced) {
    const std::string reason = synced ? stream_cause() : why;
    remove_file(temporary);
    throw FileError(path, "cannot be written: " + reason);
  }
  try {
    check_replaceable(path);  // again: something may have been put there while the file was written
    rename_over(temporary, path);
  } catch (...) {
    remove_file(temporary);
    throw;
  }
  if (!sync_directory(directory_)) throw FileError(path, "cannot be synced: " + cause());
}

DirectoryFiles::~DirectoryFiles() { drop_waiting(); }

DirectoryFiles::Waiting* DirectoryFiles::waiting(const std::string& name) {
  const auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.name == name; });
  return it == waiting_.end() ? nullptr : &*it;
}

void DirectoryFiles::drop_waiting() {
  for (const Waiting& w : waiting_) {
    std::fclose(w.file);
    remove_file(w.temporary);
  }
  waiting_.clear();
}

// Every file of the set on the disk: all are started first, so the disk
// works on them together and the file system commits their allocations
// once, not once a file.
void DirectoryFiles::sync_waiting() {
  for (const Waiting& w : waiting_) start_write_back(w.file);
  for (Waiting& w : waiting_) {
    const bool synced = sync_file(w.file);
    const std::string why = synced ? std::string() : cause();
    const bool closed = std::fclose(w.file) == 0;
    w.file = nullptr;
    if (!synced || !closed) {
      const std::string path = path_of(w.name);
      const std::string reason = synced ? stream_cause() : why;
      for (const Waiting& other : waiting_) {
        if (other.file != nullptr) std::fclose(other.file);
        remove_file(other.temporary);
      }
      waiting_.clear();
      throw FileError(path, "cannot be written: " + reason);
    }
  }
}

void DirectoryFiles::commit_set() {
  if (--set_depth_ > 0) return;
  // Links and directories at the names are refused by the commit, which
  // then puts back what it had put in place.
  sync_waiting();
  std::vector<SetEntry> entries;
  for (const Waiting& w : waiting_) entries.push_back({w.name, w.temporary.substr(path_of("").size()), {}});
  waiting_.clear();
  sb::commit_set(directory_, separator_, std::move(entries));
}

void DirectoryFiles::abandon_set() {
  if (set_depth_ > 0) --set_depth_;
  drop_waiting();
}

}  // namespace sb
