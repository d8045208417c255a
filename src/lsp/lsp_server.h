// The language server: answers the editor's JSON-RPC messages about the line
// and service descriptions it has open. Transport-free: messages come in as
// text and go out through a callback, so tests drive it directly.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/lsp_analysis.h"
#include "lsp/lsp_text.h"

namespace sb {

class LspServer {
 public:
  using Send = std::function<void(const std::string&)>;
  // `read_file` gives the bytes of a file beside an open description (the
  // other description of the pair); nothing when there is none.
  using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;

  LspServer(Send send, ReadFile read_file);
  // The names of the files in a directory: where a line description finds
  // the service description of its route when none is open.
  using ListDirectory = std::function<std::vector<std::string>(const std::string& directory)>;
  void set_directory_lister(ListDirectory list) { list_directory_ = std::move(list); }

  // One framed message's body, or the fault that kept it from being one.
  void receive(const std::string& body);
  void receive_fault(const std::string& fault);

  // Publishes the diagnostics of every document changed since the last call:
  // changes that arrive together are analysed once.
  void flush();
  bool has_pending() const { return !pending_.empty(); }

  // True once `exit` arrived; the status the process then ends with.
  bool exited() const { return exited_; }
  int exit_status() const { return shutdown_ ? 0 : 1; }

 private:
  struct Document {
    std::string uri;
    std::string path;
    std::string text;  // UTF-8 as the editor holds it
    DescriptionKind kind = DescriptionKind::Unknown;
    int version = 0;
    // The latest analysis that covers this document, and its cp1252 text.
    std::shared_ptr<const Analysis> analysis;
    std::string cp1252;
    bool told_alone = false;
    // Where the first letter beyond ASCII stands when the file is saved as
    // UTF-8 and the editor shows it as such: `compile` would read it as
    // two or three letters.
    std::optional<std::size_t> saved_as_utf8;
    // Where partners find it: its directory and route; empty when it names none.
    std::string route_key;
    // Its place among the documents whose model is kept; end() when released.
    std::list<std::string>::iterator recent;
  };
  // So many documents keep the model of their analysis (a track of up to
  // 20,141 cells); the others keep only their findings and are analysed
  // again when asked for more. The document being edited is always among
  // them.
  static constexpr std::size_t kModelsKept = 8;

  void handle(const nlohmann::json& message);
  void request(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
  void notification(const std::string& method, const nlohmann::json& params);
  void reply(const nlohmann::json& id, const nlohmann::json& result);
  void reply_written(const nlohmann::json& id, const std::string& result);
  void reply_error(const nlohmann::json& id, int code, const std::string& message);
  void notify(const std::string& method, const nlohmann::json& params);
  void notify_written(const std::string& method, const std::string& params);

  const std::string& initialize(const nlohmann::json& params);
  void did_open(const nlohmann::json& params);
  void note_saved_encoding(Document& d);
  void did_change(const nlohmann::json& params);
  void did_close(const nlohmann::json& params);
  nlohmann::json hover(const nlohmann::json& params);
  nlohmann::json signature_help(const nlohmann::json& params);
  nlohmann::json inlay_hints(const nlohmann::json& params);
  nlohmann::json code_lenses(const nlohmann::json& params);
  // The fixes offered on lines `from` to `to` whatever the diagnostics: a
  // position snapped to the multiple of 50 of its cell, a line moved into
  // position order, every misspelling of the file at once.
  void line_actions(Document& d, int from, int to, nlohmann::json& actions);
  nlohmann::json definition(const nlohmann::json& params);
  nlohmann::json references(const nlohmann::json& params);
  nlohmann::json folding_ranges(const nlohmann::json& params);
  nlohmann::json workspace_symbols(const nlohmann::json& params);

  // A description as navigation sees it: where it is, and its text as the
  // editor holds it (for positions) and as the readers read it.
  struct Described {
    std::string uri;
    DescriptionKind kind = DescriptionKind::Unknown;
    std::string utf8;
    std::string cp1252;
  };
  // The document itself first, then its partner when there is one.
  std::vector<Described> pair_of(Document& doc);
  std::string stopped_reading_note(const Document& d, int line) const;
  std::string completion(const nlohmann::json& params);
  std::string document_symbols(const nlohmann::json& params);
  nlohmann::json code_actions(const nlohmann::json& params);
  nlohmann::json formatting(const nlohmann::json& params);

  Document* document(const nlohmann::json& params);
  // `quiet`: analysed again for its model only, nothing published.
  void analyse_pair(Document& doc, bool quiet = false);
  // The model of a document's analysis, analysed again when it was released.
  const ScenarioModel* model_of(Document& doc);
  // Marks the document's model as the latest used and releases the oldest
  // beyond kModelsKept.
  void keep_model(Document& doc);
  void forget(Document& doc);
  void index(Document& doc);
  // The service descriptions of a route in a directory on disk, listed once
  // per message received.
  const std::vector<std::string>& services_on_disk(const std::string& directory, const std::string& route);
  void publish(Document& doc);
  std::optional<std::string> partner_text(const Document& doc, Document** open_partner, std::string* disk_partner);

  Send send_;
  ReadFile read_file_;
  ListDirectory list_directory_;
  std::map<std::string, Document> documents_;
  // Directory and route → the open documents that name them: partners are
  // looked up, never searched for among every open document.
  std::map<std::string, std::set<std::string>> by_route_;
  std::list<std::string> recent_;  // most recently used first
  // Directory → route → the service descriptions there; cleared at each message.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> listed_;
  std::set<std::string> pending_;
  PositionUnits units_ = PositionUnits::Utf16;
  bool initialized_ = false;
  bool watch_files_ = false;  // the client registers file watchers for us
  bool shutdown_ = false;
  bool exited_ = false;
};

// `scenario-builder lsp`: serves standard input and output until `exit`.
int run_lsp();

}  // namespace sb
