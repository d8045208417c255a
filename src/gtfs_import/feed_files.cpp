#include "gtfs_import/feed_files.h"

#include <csv.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace sb::gtfs {

namespace {

// Rows out of CSV bytes given in pieces: libcsv does the quoting (commas,
// quotes and line breaks inside quotes); this counts the lines.
class CsvStream {
 public:
  CsvStream(std::string file, const std::function<void(const Row&)>& each) : file_(std::move(file)), each_(each) {
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL | CSV_REPALL_NL) != 0)
      throw FeedError(file_ + ": out of memory");
  }
  ~CsvStream() { csv_free(&parser_); }
  CsvStream(const CsvStream&) = delete;
  CsvStream& operator=(const CsvStream&) = delete;

  void feed(const char* bytes, std::size_t size) {
    if (first_) {
      first_ = false;
      // A UTF-8 byte-order mark is no part of the first column's name.
      if (size >= 3 && std::string_view(bytes, 3) == "\xEF\xBB\xBF") bytes += 3, size -= 3;
    }
    if (csv_parse(&parser_, bytes, size, on_field, on_row, this) != size) fail();
    rethrow();
  }
  void finish() {
    if (csv_fini(&parser_, on_field, on_row, this) != 0) fail();
    rethrow();
  }

 private:
  static void on_field(void* s, std::size_t size, void* data) {
    auto* self = static_cast<CsvStream*>(data);
    self->fields_.emplace_back(static_cast<const char*>(s), size);
  }
  // Called at every line end outside quotes, so that blank lines count: a
  // row without fields is a blank line, or the LF of a CR LF.
  static void on_row(int end, void* data) {
    auto* self = static_cast<CsvStream*>(data);
    const bool lf_of_crlf = end == '\n' && self->last_end_ == '\r';
    self->last_end_ = end;
    if (self->error_) return;
    if (self->fields_.empty()) {
      if (!lf_of_crlf && end != -1) self->next_line_ += 1;
      return;
    }
    const long line = self->next_line_;
    self->next_line_ += 1;
    for (const std::string& f : self->fields_) {
      for (char c : f) self->next_line_ += c == '\n';
    }
    try {
      self->each_(Row{self->fields_, line});
    } catch (...) {
      self->error_ = std::current_exception();
    }
    self->fields_.clear();
  }
  [[noreturn]] void fail() {
    throw FeedError(file_ + ":" + std::to_string(next_line_) + ": not CSV as the feed must hold it (" +
                    csv_strerror(csv_error(&parser_)) + "; a quote inside a quoted field is written twice)");
  }
  void rethrow() {
    if (error_) std::rethrow_exception(error_);
  }

  std::string file_;
  const std::function<void(const Row&)>& each_;
  csv_parser parser_{};
  std::vector<std::string> fields_;
  long next_line_ = 1;
  int last_end_ = 0;
  bool first_ = true;
  std::exception_ptr error_;
};

std::string too_large(const std::string& file, std::uint64_t bound) {
  const std::string size = bound >= (1u << 20) ? std::to_string(bound >> 20) + " MB" : std::to_string(bound) + " bytes";
  return file + ": larger than " + size +
         " once unpacked; such an entry is refused (an archive made to fill the memory or the disk?)";
}

class FolderFeed : public FeedRows {
 public:
  explicit FolderFeed(std::filesystem::path dir) : dir_(std::move(dir)) {}
  bool has(const std::string& file) const override { return std::filesystem::is_regular_file(dir_ / file); }
  void rows(const std::string& file, const std::function<void(const Row&)>& each) override {
    std::ifstream in(dir_ / file, std::ios::binary);
    if (!in) throw FeedError(file + ": the feed has no such file");
    CsvStream csv(file, each);
    std::vector<char> buffer(1 << 16);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      if (in.gcount() > 0) csv.feed(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    csv.finish();
  }

 private:
  std::filesystem::path dir_;
};

class ZipFeed : public FeedRows {
 public:
  ZipFeed(const std::string& path, std::uint64_t largest) : largest_(largest) {
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive_ == nullptr) {
      zip_error_t e;
      zip_error_init_with_code(&e, error);
      const std::string why = zip_error_strerror(&e);
      zip_error_fini(&e);
      throw FeedError(path + ": not a readable zip archive (" + why + "); is it complete?");
    }
  }
  ~ZipFeed() override { zip_discard(archive_); }
  ZipFeed(const ZipFeed&) = delete;
  ZipFeed& operator=(const ZipFeed&) = delete;

  bool has(const std::string& file) const override { return find(file) >= 0; }
  void rows(const std::string& file, const std::function<void(const Row&)>& each) override {
    const zip_int64_t index = find(file);
    if (index < 0) throw FeedError(file + ": the feed has no such file");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > largest_) {
      throw FeedError(too_large(file, largest_));
    }
    zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (f == nullptr) throw FeedError(file + ": cannot be unpacked (" + zip_strerror(archive_) + ")");
    struct Closer {
      zip_file_t* f;
      ~Closer() { zip_fclose(f); }
    } closer{f};
    CsvStream csv(file, each);
    std::vector<char> buffer(1 << 16);
    std::uint64_t total = 0;
    for (;;) {
      const zip_int64_t n = zip_fread(f, buffer.data(), buffer.size());
      if (n < 0)
        throw FeedError(file + ": cannot be unpacked (" + zip_file_strerror(f) + "); is the archive complete?");
      if (n == 0) break;
      total += static_cast<std::uint64_t>(n);
      if (total > largest_) throw FeedError(too_large(file, largest_));
      csv.feed(buffer.data(), static_cast<std::size_t>(n));
    }
    csv.finish();
  }

 private:
  // By name at the archive's top, or in one folder (feeds zipped with
  // their folder).
  zip_int64_t find(const std::string& file) const {
    const zip_int64_t at_top = zip_name_locate(archive_, file.c_str(), 0);
    if (at_top >= 0) return at_top;
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
      const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
      if (name == nullptr) continue;
      const std::string_view s(name);
      const std::size_t slash = s.find('/');
      if (slash != std::string_view::npos && s.substr(slash + 1) == file) return i;
    }
    return -1;
  }

  zip_t* archive_ = nullptr;
  std::uint64_t largest_;
};

}  // namespace

std::unique_ptr<FeedRows> open_feed(const std::string& path, std::uint64_t largest_entry) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::make_unique<FolderFeed>(path);
  if (!std::filesystem::is_regular_file(path, ec)) throw FeedError(path + ": no such file or folder");
  return std::make_unique<ZipFeed>(path, largest_entry);
}

}  // namespace sb::gtfs
