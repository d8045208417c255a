#include "lsp/lsp_server.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <filesystem>

#include "decode/cell_description.h"
#include "documents/cp1252.h"
#include "lsp/json_nesting.h"
#include "lsp/json_text.h"
#include "lsp/lsp_format.h"
#include "lsp/lsp_framing.h"
#include "lsp/lsp_hover.h"
#include "lsp/lsp_knowledge.h"
#include "lsp/lsp_params.h"
#include "platform/directory_files.h"
#include "platform/file_system.h"
#include "platform/utf8_paths.h"
#include "reading/encoding_watch.h"
#include "reading/plan.h"

namespace sb {

using nlohmann::json;

namespace {

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

constexpr int kMaxNesting = 64;

constexpr const char* kOpenedAsUtf8 = "this file was opened as UTF-8; reopen with Windows-1252";
constexpr const char* kSavedAsUtf8 =
    "this file is saved as UTF-8, and compile reads each letter beyond plain ASCII as two or three others; save it "
    "with the Windows-1252 encoding, or compile with --encoding utf-8";
constexpr const char* kReopenCommand = "scenario-builder.reopenWithWindows1252";
struct TooDeep {};

std::string percent_decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The local path of a file: URI ("file:///c%3A/x" on Windows gives "c:/x").
std::string path_of_uri(const std::string& uri) {
  if (uri.rfind("file://", 0) != 0) return uri;
  std::string path = percent_decoded(std::string_view(uri).substr(7));
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
  return path;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::vector<std::string> split_fields(std::string_view line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    out.push_back(trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// The symbol kind (as the protocol numbers them) of a line whose lowered
// first field is `k`; 0 for a line that is no symbol.
constexpr int kStationSymbol = 5;
int symbol_kind(const std::string& k) {
  const auto has = [&k](const char* word) { return k.find(word) != std::string::npos; };
  if (has("stazione")) return kStationSymbol;
  if (has("curva")) return 23;
  if (has("cartello") || has("indicatori_v")) return 14;
  if (has("segnale") && !has("ripetizione")) return 24;
  return 0;
}

// The section a line lies in: the latest "[...]" line above it.
std::string section_at(std::string_view text, const std::vector<std::size_t>& starts, std::size_t line) {
  for (std::size_t n = line + 1; n-- > 0;) {
    const std::string t = trim(line_at(text, starts, n));
    if (!t.empty() && t.front() == '[') {
      const auto close = t.find(']');
      return lower(close == std::string::npos ? t : t.substr(0, close + 1));
    }
  }
  return {};
}

}  // namespace

LspServer::LspServer(Send send, ReadFile read_file) : send_(std::move(send)), read_file_(std::move(read_file)) {}

void LspServer::receive_fault(const std::string& fault) { reply_error(nullptr, kParseError, fault); }

void LspServer::receive(const std::string& body) {
  // What is on disk is listed again for every message: files come and go
  // between them, and within one the listing serves every document.
  listed_.clear();
  json message;
  try {
    // No message of the protocol nests deeply; a value nested without end
    // would take the stack with it when copied or written out. Counted
    // before parsing: the parser then builds the value without a callback
    // at every step.
    if (json_nesting(body) > kMaxNesting) throw TooDeep();
    message = json::parse(body);
  } catch (const json::exception& e) {
    reply_error(nullptr, kParseError, std::string("the message is not JSON: ") + e.what());
    return;
  } catch (const TooDeep&) {
    reply_error(nullptr, kInvalidRequest, "the message nests deeper than " + std::to_string(kMaxNesting) + " levels");
    return;
  }
  try {
    handle(message);
  } catch (const json::exception& e) {
    // A field of the wrong type deep in the parameters.
    if (message.is_object() && message.contains("id")) {
      reply_error(message["id"], kInvalidParams, e.what());
    }
  } catch (const BadParams& e) {
    if (message.is_object() && message.contains("id")) {
      reply_error(message["id"], kInvalidParams, e.what());
    } else {
      // A notification gets no answer: the author is told instead.
      notify("window/showMessage",
             {{"type", 1}, {"message", std::string("scenario-builder refused a change: ") + e.what()}});
    }
  } catch (const std::exception& e) {
    if (message.is_object() && message.contains("id")) reply_error(message["id"], kInternalError, e.what());
  }
}

void LspServer::handle(const json& message) {
  if (!message.is_object() || message.value("jsonrpc", "") != "2.0") {
    reply_error(message.is_object() && message.contains("id") ? message["id"] : json(nullptr), kInvalidRequest,
                "not a JSON-RPC 2.0 message");
    return;
  }
  const bool has_id = message.contains("id");
  if (has_id && !message["id"].is_number_integer() && !message["id"].is_string()) {
    reply_error(nullptr, kInvalidRequest, "the id must be a number or a string");
    return;
  }
  if (!message.contains("method")) return;  // an answer to a request of ours: we send none that need one
  if (!message["method"].is_string()) {
    if (has_id) reply_error(message["id"], kInvalidRequest, "the method must be a string");
    return;
  }
  const std::string method = message["method"];
  static const json no_params = json::object();
  const json& params = message.contains("params") ? message["params"] : no_params;
  if (has_id) {
    request(message["id"], method, params);
  } else {
    notification(method, params);
  }
}

void LspServer::request(const json& id, const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) return reply_error(id, kInvalidRequest, "initialize was already received");
    initialized_ = true;
    return reply_written(id, initialize(params));
  }
  if (!initialized_) return reply_error(id, kServerNotInitialized, "the server was not initialized");
  if (shutdown_) return reply_error(id, kInvalidRequest, "the server is shut down");
  if (method == "shutdown") {
    shutdown_ = true;
    return reply(id, nullptr);
  }
  if (method == "textDocument/hover") return reply(id, hover(params));
  if (method == "textDocument/signatureHelp") return reply(id, signature_help(params));
  if (method == "textDocument/inlayHint") return reply(id, inlay_hints(params));
  if (method == "textDocument/codeLens") return reply(id, code_lenses(params));
  if (method == "textDocument/definition") return reply(id, definition(params));
  if (method == "textDocument/references") return reply(id, references(params));
  if (method == "textDocument/foldingRange") return reply(id, folding_ranges(params));
  if (method == "workspace/symbol") return reply(id, workspace_symbols(params));
  if (method == "textDocument/completion") return reply_written(id, completion(params));
  if (method == "textDocument/documentSymbol") return reply_written(id, document_symbols(params));
  if (method == "textDocument/codeAction") return reply(id, code_actions(params));
  if (method == "textDocument/formatting") return reply(id, formatting(params));
  reply_error(id, kMethodNotFound, "unknown method " + method);
}

void LspServer::notification(const std::string& method, const json& params) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Notifications before initialize are dropped, as the protocol says.
  if (!initialized_ || shutdown_) return;
  if (method == "initialized" && watch_files_) {
    watch_files_ = false;
    json watchers = json::array({{{"globPattern", "**/*_linea.txt"}}, {{"globPattern", "**/*-.txt"}}});
    send_(json({{"jsonrpc", "2.0"},
                {"id", "watch-descriptions"},
                {"method", "client/registerCapability"},
                {"params",
                 {{"registrations", json::array({{{"id", "watch-descriptions"},
                                                  {"method", "workspace/didChangeWatchedFiles"},
                                                  {"registerOptions", {{"watchers", watchers}}}}})}}}})
              .dump());
  }
  if (method == "textDocument/didOpen") did_open(params);
  if (method == "textDocument/didChange") did_change(params);
  if (method == "textDocument/didClose") did_close(params);
  // A description changed on disk: the open ones are read again, with the
  // partner each takes from beside it.
  if (method == "workspace/didChangeWatchedFiles") {
    for (auto& [uri, doc] : documents_) {
      note_saved_encoding(doc);
      pending_.insert(uri);
    }
  }
}

namespace {

// A value as the server writes it: compact, invalid UTF-8 replaced.
std::string written(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// The envelopes are written around their written parts, in the order the
// members of a JSON object are written (by name): the same bytes as the whole
// message built as one value, without copying the parts into it.
void LspServer::reply(const json& id, const json& result) { reply_written(id, written(result)); }

void LspServer::reply_written(const json& id, const std::string& result) {
  send_("{\"id\":" + written(id) + ",\"jsonrpc\":\"2.0\",\"result\":" + result + "}");
}

void LspServer::reply_error(const json& id, int code, const std::string& message) {
  send_("{\"error\":" + written(json{{"code", code}, {"message", message}}) + ",\"id\":" + written(id) +
        ",\"jsonrpc\":\"2.0\"}");
}

void LspServer::notify(const std::string& method, const json& params) { notify_written(method, written(params)); }

void LspServer::notify_written(const std::string& method, const std::string& params) {
  std::string message = "{\"jsonrpc\":\"2.0\",\"method\":";
  append_json_string(message, method);
  send_(message + ",\"params\":" + params + "}");
}

const std::string& LspServer::initialize(const json& params) {
  // UTF-8 positions when the client offers them; UTF-16 otherwise.
  bool utf8 = false;
  if (params.is_object() && params.contains("capabilities")) {
    const json& caps = params["capabilities"];
    if (caps.contains("general") && caps["general"].contains("positionEncodings")) {
      for (const json& e : caps["general"]["positionEncodings"]) {
        if (e == "utf-8") utf8 = true;
      }
    }
  }
  units_ = utf8 ? PositionUnits::Utf8 : PositionUnits::Utf16;
  // A client that watches files for its servers is asked to watch the
  // descriptions once it is initialized.
  const json* watched = params.is_object() ? &params : nullptr;
  for (const char* key : {"capabilities", "workspace", "didChangeWatchedFiles"}) {
    watched = watched != nullptr && watched->is_object() && watched->contains(key) ? &(*watched)[key] : nullptr;
  }
  watch_files_ = watched != nullptr && watched->is_object() && watched->value("dynamicRegistration", false) == true;
  // What the server offers never changes: written once for each encoding.
  const auto offer = [](const char* encoding) {
    return written(json{{"capabilities",
                         {{"positionEncoding", encoding},
                          {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                          {"hoverProvider", true},
                          {"signatureHelpProvider", {{"triggerCharacters", json::array({","})}}},
                          {"inlayHintProvider", true},
                          {"codeLensProvider", {{"resolveProvider", false}}},
                          {"definitionProvider", true},
                          {"referencesProvider", true},
                          {"foldingRangeProvider", true},
                          {"workspaceSymbolProvider", true},
                          {"completionProvider", {{"triggerCharacters", json::array({"["})}}},
                          {"documentSymbolProvider", true},
                          {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
                          {"documentFormattingProvider", true}}},
                        {"serverInfo", {{"name", "scenario-builder"}}}});
  };
  static const std::string utf8_offer = offer("utf-8");
  static const std::string utf16_offer = offer("utf-16");
  return utf8 ? utf8_offer : utf16_offer;
}

LspServer::Document* LspServer::document(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : &it->second;
}

void LspServer::did_open(const json& params) {
  const json& td = params.at("textDocument");
  Document d;
  d.uri = td.at("uri").get<std::string>();
  d.path = path_of_uri(d.uri);
  d.text = td.at("text").get<std::string>();
  d.version = td.value("version", 0);
  d.kind = description_kind(d.path, d.text);
  d.recent = recent_.end();
  if (auto old = documents_.find(d.uri); old != documents_.end()) {
    forget(old->second);
    documents_.erase(old);
  }
  Document& placed = documents_[d.uri] = std::move(d);
  note_saved_encoding(placed);
  index(placed);
  pending_.insert(placed.uri);
}

// The editor holds the file's very bytes, and they are UTF-8 beyond ASCII.
void LspServer::note_saved_encoding(Document& d) {
  d.saved_as_utf8.reset();
  if (d.kind == DescriptionKind::Unknown) return;
  const auto bytes = read_file_(d.path);
  if (!bytes) return;
  std::string_view disk = *bytes;
  const bool mark = disk.substr(0, 3) == "\xEF\xBB\xBF";
  if (mark) disk.remove_prefix(3);
  if (disk != d.text) return;
  const auto at = first_utf8_sequence(disk);
  if (at || mark) d.saved_as_utf8 = at.value_or(0);
}

void LspServer::did_change(const json& params) {
  Document* d = document(params);
  if (d == nullptr) return;
  // Every range is checked before any is applied: a refused change leaves
  // the text as it was.
  for (const json& change : params.at("contentChanges")) {
    if (change.contains("range")) {
      position_of(change.at("range").at("start"));
      position_of(change.at("range").at("end"));
    }
  }
  for (const json& change : params.at("contentChanges")) {
    if (change.contains("range")) {
      // at(), never [] on a const value: a range without its members is an
      // error of the parameters (-32602 where an answer is due), not a read
      // past the object.
      const json& r = change.at("range");
      apply_edit(d->text, position_of(r.at("start")), position_of(r.at("end")), change.at("text").get<std::string>(),
                 units_);
    } else {
      d->text = change.at("text").get<std::string>();
    }
  }
  if (params["textDocument"].contains("version") && params["textDocument"]["version"].is_number_integer()) {
    d->version = params["textDocument"]["version"].get<int>();
  }
  if (d->kind == DescriptionKind::Unknown) {
    d->kind = description_kind(d->path, d->text);
    index(*d);
  }
  pending_.insert(d->uri);
}

void LspServer::did_close(const json& params) {
  Document* d = document(params);
  if (d == nullptr) return;
  const std::string uri = d->uri;
  notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
  forget(*d);
  documents_.erase(uri);
  pending_.erase(uri);
}

// The other description of the pair: open in the editor, else on disk beside.
std::optional<std::string> LspServer::partner_text(const Document& doc, Document** open_partner,
                                                   std::string* disk_partner) {
  *open_partner = nullptr;
  const ScenarioNames names = scenario_names(doc.path, doc.kind);
  const std::string dir = directory_of(doc.path);
  if (names.route.empty()) return std::nullopt;
  static const std::set<std::string> none;
  const auto named = by_route_.find(doc.route_key);
  const std::set<std::string>& same_route = named == by_route_.end() ? none : named->second;
  if (doc.kind == DescriptionKind::Service) {
    const std::string line_path = dir + names.route + "_linea.txt";
    for (const std::string& uri : same_route) {
      Document& other = documents_.at(uri);
      if (other.path == line_path) {
        *open_partner = &other;
        return to_cp1252_lenient(other.text);
      }
    }
    *disk_partner = line_path;
    return read_file_(line_path);
  }
  // A line description pairs with a service description of its route open
  // in the editor from the same directory.
  for (const std::string& uri : same_route) {
    Document& other = documents_.at(uri);
    if (other.kind == DescriptionKind::Service) {
      *open_partner = &other;
      return to_cp1252_lenient(other.text);
    }
  }
  // Else the one service description of the route on disk beside it; with
  // several, none is taken (which one the author means is not known).
  const std::vector<std::string>& found = services_on_disk(dir, names.route);
  if (found.size() != 1) return std::nullopt;
  *disk_partner = dir + found.front();
  return read_file_(*disk_partner);
}

const std::vector<std::string>& LspServer::services_on_disk(const std::string& directory, const std::string& route) {
  auto [listing, fresh] = listed_.try_emplace(directory);
  if (fresh && list_directory_) {
    for (const std::string& name : list_directory_(directory)) {
      if (kind_by_name(name) != DescriptionKind::Service) continue;
      const std::string r = scenario_names(name, DescriptionKind::Service).route;
      if (!r.empty()) listing->second[r].push_back(name);
    }
  }
  static const std::vector<std::string> none;
  const auto it = listing->second.find(route);
  return it == listing->second.end() ? none : it->second;
}

void LspServer::index(Document& doc) {
  if (const auto it = by_route_.find(doc.route_key); !doc.route_key.empty() && it != by_route_.end()) {
    it->second.erase(doc.uri);
    if (it->second.empty()) by_route_.erase(it);
  }
  const std::string route = scenario_names(doc.path, doc.kind).route;
  doc.route_key = route.empty() ? std::string() : directory_of(doc.path) + '\n' + route;
  if (!doc.route_key.empty()) by_route_[doc.route_key].insert(doc.uri);
}

void LspServer::forget(Document& doc) {
  doc.kind = DescriptionKind::Unknown;
  index(doc);
  if (doc.recent != recent_.end()) recent_.erase(doc.recent);
  doc.recent = recent_.end();
}

void LspServer::keep_model(Document& doc) {
  if (doc.recent != recent_.end()) recent_.erase(doc.recent);
  recent_.push_front(doc.uri);
  doc.recent = recent_.begin();
  while (recent_.size() > kModelsKept) {
    Document& old = documents_.at(recent_.back());
    recent_.pop_back();
    old.recent = recent_.end();
    // The findings stay for the diagnostics and quick fixes; the track goes
    // (a partner still among the kept ones keeps the shared one).
    if (old.analysis && old.analysis->model) {
      old.analysis = std::make_shared<const Analysis>(Analysis{old.analysis->line, old.analysis->service, nullptr});
    }
  }
}

const ScenarioModel* LspServer::model_of(Document& doc) {
  if (!doc.analysis) return nullptr;  // not analysed yet, or no description
  if (doc.analysis->model) {
    keep_model(doc);
  } else {
    analyse_pair(doc, true);
  }
  return doc.analysis ? doc.analysis->model.get() : nullptr;
}

void LspServer::analyse_pair(Document& doc, bool quiet) {
  if (doc.kind == DescriptionKind::Unknown) {
    doc.cp1252 = to_cp1252_lenient(doc.text);
    doc.analysis.reset();
    return;
  }
  Document* partner = nullptr;
  std::string disk_partner;
  const std::optional<std::string> other = partner_text(doc, &partner, &disk_partner);
  doc.cp1252 = to_cp1252_lenient(doc.text);
  ScenarioNames names = scenario_names(doc.path, doc.kind);
  if (doc.kind == DescriptionKind::Line && partner != nullptr) {
    names.train = scenario_names(partner->path, partner->kind).train;
  } else if (doc.kind == DescriptionKind::Line && !disk_partner.empty()) {
    names.train = scenario_names(disk_partner, DescriptionKind::Service).train;
  }
  const bool line = doc.kind == DescriptionKind::Line;
  const std::string* line_text = line ? &doc.cp1252 : (other ? &*other : nullptr);
  const std::string* service_text = line ? (other ? &*other : nullptr) : &doc.cp1252;
  auto analysis = std::make_shared<const Analysis>(analyse(line_text, service_text, names));
  doc.analysis = analysis;
  if (partner != nullptr) {
    partner->cp1252 = *other;
    partner->analysis = analysis;
    keep_model(*partner);
    if (!quiet) publish(*partner);
  }
  keep_model(doc);
  if (quiet) return;
  if (doc.kind == DescriptionKind::Service && !other && !doc.told_alone) {
    doc.told_alone = true;
    notify("window/showMessage",
           {{"type", 3},
            {"message", "No line description beside " + doc.path +
                            " (ROUTE_linea.txt of the same route): the service description is checked alone, "
                            "positions against a route of the greatest length."}});
  }
}

namespace {

// A range as the protocol writes it, members in name order.
std::string range_text(std::int64_t start_line, int start_character, std::int64_t end_line, int end_character) {
  return "{\"end\":{\"character\":" + std::to_string(end_character) + ",\"line\":" + std::to_string(end_line) +
         "},\"start\":{\"character\":" + std::to_string(start_character) + ",\"line\":" + std::to_string(start_line) +
         "}}";
}

}  // namespace

// Written straight as text: at every change of every description, building
// the list as JSON values first took a heap block per member and per string.
// The members are in name order, as nlohmann::json writes an object.
void LspServer::publish(Document& doc) {
  std::string params = "{\"diagnostics\":[";
  bool first = true;
  // U+FFFD stands where bytes were not UTF-8: the editor read a cp1252 file
  // as UTF-8, and saving would write the replacement over the letters.
  if (const auto bad = doc.text.find("\xEF\xBF\xBD"); bad != std::string::npos) {
    const auto starts = line_starts(doc.text);
    const std::size_t n =
        static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), bad) - starts.begin()) - 1;
    const std::string_view l = line_at(doc.text, starts, n);
    const int character =
        character_in_units(l, character_index(l, static_cast<int>(bad - starts[n]), PositionUnits::Utf8), units_);
    params += "{\"code\":\"opened-as-utf8\",\"data\":{\"reopen\":\"windows1252\"},\"message\":";
    append_json_string(params, kOpenedAsUtf8);
    params += ",\"range\":" +
              range_text(static_cast<std::int64_t>(n), character, static_cast<std::int64_t>(n), character + 1) +
              ",\"severity\":1,\"source\":\"scenario-builder\"}";
    first = false;
  }
  if (doc.saved_as_utf8 && *doc.saved_as_utf8 <= doc.text.size()) {
    const std::size_t at = *doc.saved_as_utf8;
    const auto starts = line_starts(doc.text);
    const std::size_t n =
        static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    const std::string_view l = line_at(doc.text, starts, n);
    const int character =
        character_in_units(l, character_index(l, static_cast<int>(at - starts[n]), PositionUnits::Utf8), units_);
    if (!first) params += ',';
    params += "{\"code\":\"saved-as-utf8\",\"message\":";
    append_json_string(params, kSavedAsUtf8);
    params += ",\"range\":" +
              range_text(static_cast<std::int64_t>(n), character, static_cast<std::int64_t>(n), character + 1) +
              ",\"severity\":2,\"source\":\"scenario-builder\"}";
    first = false;
  }
  if (doc.analysis) {
    const auto& findings = doc.kind == DescriptionKind::Line ? doc.analysis->line : doc.analysis->service;
    // Lines are located once for all findings.
    const auto starts = line_starts(doc.text);
    for (const EditorFinding& f : findings) {
      const std::string_view l =
          static_cast<std::size_t>(f.line) < starts.size() ? line_at(doc.text, starts, f.line) : std::string_view();
      if (!first) params += ',';
      first = false;
      params += '{';
      if (f.code != 0) params += "\"code\":" + std::to_string(f.code) + ',';
      if (!f.suggestions.empty()) {
        // What each quick fix writes.
        const auto& written = f.repairs.empty() ? f.suggestions : f.repairs;
        params += "\"data\":{\"replacements\":[";
        for (std::size_t i = 0; i < written.size(); ++i) {
          if (i > 0) params += ',';
          append_json_string(params, written[i]);
        }
        params += "]},";
      }
      params += "\"message\":";
      append_json_string(params, f.message);
      params += ",\"range\":" +
                range_text(f.line, character_in_units(l, f.column, units_), f.line,
                           character_in_units(l, f.column + f.length, units_)) +
                ",\"severity\":";
      params += f.error ? '1' : '2';
      params += ",\"source\":\"scenario-builder\"}";
    }
  }
  params += "],\"uri\":";
  append_json_string(params, doc.uri);
  params += ",\"version\":" + std::to_string(doc.version) + '}';
  notify_written("textDocument/publishDiagnostics", params);
}

void LspServer::flush() {
  const std::set<std::string> pending = std::move(pending_);
  pending_.clear();
  for (const std::string& uri : pending) {
    auto it = documents_.find(uri);
    if (it == documents_.end()) continue;
    analyse_pair(it->second);
    publish(it->second);
  }
}

namespace {

// A range as the client sent it, rebuilt from its four numbers: nothing of
// the client's own JSON is echoed back, however it is nested.
json clean_range(const json& r) {
  auto at = [&r](const char* end, const char* what) { return position_number(r.at(end).at(what)); };
  return {{"start", {{"line", at("start", "line")}, {"character", at("start", "character")}}},
          {"end", {{"line", at("end", "line")}, {"character", at("end", "character")}}}};
}

}  // namespace

json LspServer::code_actions(const json& params) {
  json actions = json::array();
  Document* d = document(params);
  if (d == nullptr || !params.contains("context")) return actions;
  for (const json& diag : params["context"].value("diagnostics", json::array())) {
    if (diag.contains("data") && diag["data"].contains("reopen")) {
      actions.push_back({{"title", "Reopen with Windows-1252"},
                         {"kind", "quickfix"},
                         {"isPreferred", true},
                         {"command",
                          {{"title", "Reopen with Windows-1252"},
                           {"command", kReopenCommand},
                           {"arguments", json::array({d->uri})}}}});
      continue;
    }
    if (!diag.contains("data") || !diag["data"].contains("replacements")) continue;
    const json& replacements = diag["data"]["replacements"];
    const json range = clean_range(diag.at("range"));
    json fixed{
        {"range", range}, {"message", diag.value("message", "")}, {"severity", 2}, {"source", "scenario-builder"}};
    // Equally close keywords are offered side by side: none is preferred.
    for (const json& r : replacements) {
      const std::string replacement = r.get<std::string>();
      actions.push_back(
          {{"title", "Write '" + replacement + "'"},
           {"kind", "quickfix"},
           {"diagnostics", json::array({fixed})},
           {"isPreferred", replacements.size() == 1},
           {"edit", {{"changes", {{d->uri, json::array({{{"range", range}, {"newText", replacement}}})}}}}}});
    }
  }
  if (params.contains("range")) {
    line_actions(*d, position_of(params["range"].at("start")).line, position_of(params["range"].at("end")).line,
                 actions);
  }
  return actions;
}

json LspServer::hover(const json& params) {
  Document* d = document(params);
  const TextPosition at = position_of(params.at("position"));
  if (d == nullptr) return nullptr;
  if (!pending_.empty()) flush();
  // First: analysing a document whose track was let go makes its text anew,
  // so views into the text are taken only after it.
  const ScenarioModel* m = model_of(*d);
  const auto starts = line_starts(d->cp1252);
  if (static_cast<std::size_t>(at.line) >= starts.size()) return nullptr;
  const std::string_view line = line_at(d->cp1252, starts, static_cast<std::size_t>(at.line));
  const std::string_view utf8_line = line_at(d->text, line_starts(d->text), static_cast<std::size_t>(at.line));
  const int index = character_index(utf8_line, at.character, units_);
  auto field = describe_field(line, index, d->kind, m);
  if (!field) return nullptr;
  std::string text = std::move(field->markdown);
  if (const std::string stopped = stopped_reading_note(*d, at.line); !stopped.empty()) text += "\n\n" + stopped;
  const int start = character_in_units(utf8_line, field->start, units_);
  const int end = character_in_units(utf8_line, field->end, units_);
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range",
           {{"start", {{"line", at.line}, {"character", start}}}, {"end", {{"line", at.line}, {"character", end}}}}}};
}

// The entry being typed: its fields, the one the cursor is in active.
json LspServer::signature_help(const json& params) {
  Document* d = document(params);
  const TextPosition at = position_of(params.at("position"));
  if (d == nullptr) return nullptr;
  const auto starts = line_starts(d->text);
  if (static_cast<std::size_t>(at.line) >= starts.size()) return nullptr;
  const std::string_view utf8_line = line_at(d->text, starts, static_cast<std::size_t>(at.line));
  const std::string line = to_cp1252_lenient(utf8_line);
  const int index = character_index(utf8_line, at.character, units_);
  const auto spans = field_spans(std::string_view(line).substr(0, static_cast<std::size_t>(index)));
  if (spans.size() < 2) return nullptr;  // still on the keyword
  const DescriptionKind kind = d->kind == DescriptionKind::Unknown ? DescriptionKind::Line : d->kind;
  const EntryShape* entry = entry_for(kind, lower(spans[0].text));
  if (entry == nullptr) return nullptr;
  // The label is ASCII: its parameters are given by their offsets in it.
  std::string label(entry->keyword);
  json parameters = json::array();
  for (const FieldHelp& f : entry->fields) {
    label += ", ";
    const auto from = label.size();
    label += f.name;
    parameters.push_back({{"label", json::array({from, label.size()})},
                          {"documentation", {{"kind", "markdown"}, {"value", field_help_text(f)}}}});
  }
  const std::size_t active = spans.size() - 2;
  json signature{{"label", label},
                 {"documentation", {{"kind", "markdown"}, {"value", std::string(entry->meaning)}}},
                 {"parameters", parameters}};
  // Past the entry's last value no parameter is active.
  return {{"signatures", json::array({signature})},
          {"activeSignature", 0},
          {"activeParameter", active < entry->fields.size() ? active : entry->fields.size()}};
}

// Readers stop at their first error: what lies below it was never read, and
// the compiled track knows nothing of it.
std::string LspServer::stopped_reading_note(const Document& d, int line) const {
  if (!d.analysis) return {};
  const auto first_error = [](const std::vector<EditorFinding>& findings) -> const EditorFinding* {
    for (const EditorFinding& f : findings) {
      if (f.error && f.code != 0) return &f;
    }
    return nullptr;
  };
  const bool service = d.kind == DescriptionKind::Service;
  if (const EditorFinding* own = first_error(service ? d.analysis->service : d.analysis->line);
      own != nullptr && own->line < line) {
    return "**Reading stopped at line " + std::to_string(own->line + 1) + "** (error " + std::to_string(own->code) +
           "): this line was not read, and nothing of it is in the compiled track.";
  }
  if (service) {
    if (const EditorFinding* before = first_error(d.analysis->line)) {
      return "**The line description stopped at its line " + std::to_string(before->line + 1) + "** (error " +
             std::to_string(before->code) + "): the service description was not read after it.";
    }
  }
  return {};
}

// The completion list and the outline are written as text, as the
// diagnostics are: built as JSON values, a list of some sixty entries took a
// heap block per member and per string.
std::string LspServer::completion(const json& params) {
  std::string items = "[";
  const auto add = [&items](std::string_view label, int kind, std::string_view detail, const std::string* insert,
                            bool snippet) {
    if (items.size() > 1) items += ',';
    items += '{';
    if (!detail.empty() || snippet) {
      items += "\"detail\":";
      append_json_string(items, detail);
      items += ',';
    }
    if (insert != nullptr) {
      items += "\"insertText\":";
      append_json_string(items, *insert);
      items += snippet ? ",\"insertTextFormat\":2," : ",";
    }
    items += "\"kind\":" + std::to_string(kind) + ",\"label\":";
    append_json_string(items, label);
    items += '}';
  };
  Document* d = document(params);
  if (d == nullptr) return "[]";
  const auto [line, character] = position_of(params.at("position"));
  const auto starts = line_starts(d->text);
  if (line < 0 || static_cast<std::size_t>(line) >= starts.size()) return "[]";
  const std::size_t cursor = offset_of(d->text, {line, character}, units_);
  const std::string before(std::string_view(d->text).substr(starts[line], cursor - starts[line]));
  const DescriptionKind kind = d->kind == DescriptionKind::Unknown ? DescriptionKind::Line : d->kind;
  // After the keyword come values: nothing to complete.
  if (before.find(',') != std::string::npos) return "[]";
  // Typed after a "[", the bracket is already there.
  const bool bracket = !trim(before).empty() && trim(before).front() == '[';
  if (!bracket) {
    const std::string section = line > 0 ? section_at(d->text, starts, static_cast<std::size_t>(line - 1)) : "";
    for (const EntryShape& e : entries_of(kind, section)) {
      const std::string snippet = entry_snippet(e);
      add(e.keyword, 14, e.meaning, &snippet, true);
    }
  }
  for (std::string_view s : section_names(kind)) {
    const std::string rest(s.substr(bracket ? 1 : 0));
    add(s, 9, {}, bracket ? &rest : nullptr, false);
  }
  return items + ']';
}

std::string LspServer::document_symbols(const json& params) {
  Document* d = document(params);
  if (d == nullptr) return "[]";
  const std::string& text = d->text;
  const auto starts = line_starts(text);
  // Lines `from` to `to`, from the first's start to the last's end.
  const auto range = [&](std::size_t from, std::size_t to) {
    const std::string_view last = line_at(text, starts, to);
    return range_text(static_cast<std::int64_t>(from), 0, static_cast<std::int64_t>(to),
                      character_in_units(last, static_cast<int>(last.size()), units_));
  };
  std::string sections = "[";
  // The open section: its line, its name and its symbols so far.
  std::optional<std::size_t> header;
  std::string name;
  std::string children;
  const auto close = [&](std::size_t last) {
    if (!header) return;
    if (sections.size() > 1) sections += ',';
    sections += "{\"children\":[" + children + "],\"kind\":3,\"name\":";
    append_json_string(sections, name);
    sections += ",\"range\":" + range(*header, last) + ",\"selectionRange\":" + range(*header, *header) + '}';
  };
  for (std::size_t n = 0; n < starts.size(); ++n) {
    const std::string_view l = line_at(text, starts, n);
    std::string t = trim(l);
    if (!t.empty() && t.front() == '[') {
      if (n > 0) close(n - 1);
      header = n;
      name = std::move(t);
      children.clear();
      continue;
    }
    if (!header) continue;
    // Only a line whose first field names a symbol is split into its fields.
    const std::size_t comma = l.find(',');
    if (comma == std::string_view::npos) continue;
    const int kind = symbol_kind(lower(trim(l.substr(0, comma))));
    if (kind == 0) continue;
    const auto fields = split_fields(l);
    const auto p = whole_number(fields[1]);
    std::string symbol = kind == kStationSymbol ? fields.back() : std::string();
    if (symbol.empty()) symbol = fields[0] + (p ? " " + kilometres(*p) : "");
    if (symbol.empty()) continue;
    if (!children.empty()) children += ',';
    children += '{';
    if (p) children += "\"detail\":\"" + kilometres(*p) + "\",";
    children += "\"kind\":" + std::to_string(kind) + ",\"name\":";
    append_json_string(children, symbol);
    const std::string whole = range(n, n);
    children += ",\"range\":" + whole + ",\"selectionRange\":" + whole + '}';
  }
  if (!starts.empty()) close(starts.size() - 1);
  return sections + ']';
}

json LspServer::formatting(const json& params) {
  Document* d = document(params);
  if (d == nullptr) return json::array();
  std::string formatted = format_description(d->text);
  if (formatted == d->text) return json::array();
  const auto starts = line_starts(d->text);
  const std::size_t last = starts.size() - 1;
  const std::string_view l = line_at(d->text, starts, last);
  json end{{"line", last}, {"character", character_in_units(l, static_cast<int>(l.size()), units_)}};
  return json::array({{{"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", std::move(end)}}},
                       {"newText", std::move(formatted)}}});
}

int run_lsp() {
#ifdef _WIN32
  // Content-Length counts bytes: no CR LF translation on the wire.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);
  std::istream& in = std::cin;
  LspServer server([](const std::string& body) { write_message(std::cout, body); },
                   [](const std::string& path) -> std::optional<std::string> {
                     std::FILE* f = open_for_reading(path);
                     if (f == nullptr) return std::nullopt;
                     // Only a regular file of a description's size: a pipe
                     // or a device beside the open file is no partner.
                     std::uint64_t size = 0;
                     if (!regular_file_size(f, size) || size > kLargestInput) {
                       std::fclose(f);
                       return std::nullopt;
                     }
                     std::string bytes;
                     char buf[65536];
                     for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
                     std::fclose(f);
                     return bytes;
                   });
  server.set_directory_lister([](const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(utf8_path(dir.empty() ? "." : dir), ec), end; !ec && it != end;
         it.increment(ec)) {
      names.push_back(path_utf8(it->path().filename()));
    }
    return names;
  });
  MessageReader reader(in);
  while (!server.exited()) {
    // Changes already waiting are taken together before anything is analysed.
    if (server.has_pending() && !reader.has_buffered() && in.rdbuf()->in_avail() <= 0) server.flush();
    auto message = reader.next();
    if (!message) break;
    if (!message->fault.empty()) {
      server.receive_fault(message->fault);
    } else {
      server.receive(message->body);
    }
  }
  return server.exited() ? server.exit_status() : 1;
}

}  // namespace sb
